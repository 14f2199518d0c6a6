#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QStackedWidget;

// What a route was asked for: its name (empty for a plain page) and arguments.
struct RouteSettings
{
    QString name;
    QVariant arguments;
};

// One entry of the navigator's stack: a full-window page, or a pop-up (a
// dialog) laid over whatever lies below it. Its widget is built when pushed.
class Route
{
public:
    enum class Kind { Page, Popup };
    using Builder = std::function<QWidget *()>;

    Route(RouteSettings settings, Builder builder, Kind kind = Kind::Page);

    const RouteSettings &settings() const { return _settings; }
    Kind kind() const { return _kind; }
    QWidget *widget() const { return _widget; }

private:
    friend class Navigator;
    RouteSettings _settings;
    Builder _builder;
    Kind _kind;
    QPointer<QWidget> _widget;
};

// The main window's one navigator: a stack of routes of which the top page
// (and any pop-ups above it) is shown.
class Navigator : public QWidget
{
    Q_OBJECT
public:
    using RouteFactory = std::function<std::unique_ptr<Route>(const RouteSettings &)>;

    // Registers itself with `navigatorKey` and pushes the initial route.
    Navigator(RouteFactory onGenerateRoute, const QString &initialRoute, QWidget *parent = nullptr);
    ~Navigator() override;

    void push(std::unique_ptr<Route> route);
    void pushNamed(const QString &name, const QVariant &arguments = {});
    void pushReplacement(std::unique_ptr<Route> route);
    void pushReplacementNamed(const QString &name, const QVariant &arguments = {});
    // Pushes the route and removes every route below it.
    void pushAndRemoveAll(std::unique_ptr<Route> route);
    void pushNamedAndRemoveAll(const QString &name, const QVariant &arguments = {});
    // The named route's page pushed as a plain page (no name), every route
    // below it removed.
    void pushPageOfAndRemoveAll(const QString &name);
    // Closes the top route. The last route is never closed (the window would
    // be left blank); returns whether a route was closed.
    bool pop();
    // Closes the given route wherever it lies in the stack (a dialog under
    // another one); the last route is never closed. Returns whether it was.
    bool removeRoute(const Route *route);

    int routeCount() const { return int(_routes.size()); }
    Route *topRoute() const;
    // The route whose widget holds the context, or null.
    Route *routeOf(const QWidget *context) const;
    // The names of the routes from the bottom up ("" for plain pages).
    QStringList routeNames() const;
    // The widget of the top page route.
    QWidget *currentPage() const;

    // The navigator that holds the context (or the registered one).
    static Navigator *of(const QWidget *context);
    // Whether the context lies in a route that was closed and waits for deletion.
    static bool inClosedRoute(const QWidget *context);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<Route> generate(const QString &name, const QVariant &arguments) const;
    void attach(Route &route);
    void detach(Route &route);
    void showRoutes();

    static constexpr const char *closedRouteProperty = "zorviClosedRoute";
    RouteFactory _onGenerateRoute;
    QStackedWidget *_pages;
    std::vector<std::unique_ptr<Route>> _routes;
};

// The process-wide handle on the main window's navigator, through which code
// without a widget at hand navigates and translates.
class NavigatorKey
{
public:
    Navigator *currentState() const { return _navigator; }
    // The navigator's own widget: it lies outside every route.
    QWidget *currentContext() const { return _navigator; }

private:
    friend class Navigator;
    QPointer<Navigator> _navigator;
};
extern NavigatorKey navigatorKey;

// A screen frame that has a side drawer (the home screen).
class DrawerHost
{
public:
    virtual ~DrawerHost() = default;
    virtual void openDrawer() = 0;
};

// Navigation helpers. A context is any widget inside the window (or null).
// A context inside a closed route (its screen not yet deleted) moves nothing.

// Closes the top route, unless the route that holds the context is itself the
// top route (then nothing happens). Without a context the navigator's own
// context is used, which lies outside every route, so the top route closes.
void pop(const QWidget *context = nullptr);
// Pushes a full-window page that shows the screen (the navigator takes it over).
void pushPage(const QWidget *context, QWidget *screen);
// Pushes "/LoginScreen" and removes every route below it.
void popAllAndPushName(const QWidget *context);
// Replaces the current route with the named route.
void pushNameReplacement(const QWidget *context, const QString &routeName);
// Pushes "/networkError".
void pushName(const QWidget *context);
// Pushes the sign-in screen as a plain page and removes every route below it.
void popALlAndPushPage(const QWidget *context);
// Ends text editing in every field of the context's window.
void dismissKeyboard(const QWidget *context);
// Opens the side drawer of the nearest screen frame that has one.
void openDrawer(const QWidget *context);
