/*
 * Keeps a stack of routes and shows the topmost page with the pop-ups above it. A change runs
 * through attach(), which builds and places a new route's widget, detach(), which retires the
 * widget of a removed one, and then showRoutes(), which matches the display to the stack. The free
 * functions that move the stack get their navigator from navigatorFor(), which refuses a widget
 * whose route was closed. A navigator registers itself in navigatorKey when constructed, as the
 * fallback for callers with none above them.
 */
#include "ui/helper/navigator.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include "base/log.h"

NavigatorKey navigatorKey;

Route::Route(RouteSettings settings, Builder builder, Kind kind)
    : _settings(std::move(settings)), _builder(std::move(builder)), _kind(kind)
{
}

Navigator::Navigator(RouteFactory onGenerateRoute, const QString &initialRoute, QWidget *parent)
    : QWidget(parent), _onGenerateRoute(std::move(onGenerateRoute)), _pages(new QStackedWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_pages);
    // Registered before the first push, so a screen built by it can already reach this navigator
    // through the key.
    navigatorKey._navigator = this;
    pushNamed(initialRoute);
}

Navigator::~Navigator()
{
    // A newer navigator may have registered since; its entry is kept.
    if (navigatorKey._navigator == this)
        navigatorKey._navigator = nullptr;
}

std::unique_ptr<Route> Navigator::generate(const QString &name, const QVariant &arguments) const
{
    return _onGenerateRoute ? _onGenerateRoute(RouteSettings{name, arguments}) : nullptr;
}

void Navigator::pushPageOfAndRemoveAll(const QString &name)
{
    // Only the builder is taken out of the named route; its name and arguments are dropped. When
    // the factory returns null, the stack stays as it is.
    if (std::unique_ptr<Route> named = generate(name, {}))
        pushAndRemoveAll(std::make_unique<Route>(RouteSettings{}, std::move(named->_builder)));
}

void Navigator::attach(Route &route)
{
    QWidget *widget = route._builder ? route._builder() : nullptr;
    // An empty widget stands in when there is no builder or it returns null, so the later steps
    // have something to place and show.
    if (!widget)
        widget = new QWidget;
    route._widget = widget;
    if (route.kind() == Route::Kind::Page) {
        _pages->addWidget(widget);
    } else {
        // A pop-up is a direct child of the navigator, beside the page stack and not in it, so
        // that it can cover the page.
        widget->setParent(this);
        widget->setGeometry(rect());
    }
}

void Navigator::detach(Route &route)
{
    // The route holds a guarded pointer, so this is also null when something else has deleted the
    // widget.
    if (!route._widget)
        return;
    QWidget *widget = route._widget;
    widget->hide();
    // Removal leaves the widget a child of the page stack, so a search through its parents would
    // still find this navigator; the property set below is what tells it apart.
    if (route.kind() == Route::Kind::Page)
        _pages->removeWidget(widget);
    // Until it is deleted, what it started may still fire (the splash's timer):
    // it no longer navigates.
    widget->setProperty(closedRouteProperty, true);
    // Later: the route may be closed from a button of its own widget.
    widget->deleteLater();
    route._widget = nullptr;
}

// With page, pop-up, page, pop-up in the stack, topPage is 2: the pop-up at index 1 is hidden and
// the one at 3 is shown. Raising from the bottom up leaves the highest pop-up in front. With no
// page at all topPage stays -1 and every pop-up shows.
void Navigator::showRoutes()
{
    int topPage = -1;
    for (int i = int(_routes.size()) - 1; i >= 0; --i) {
        if (_routes[i]->kind() == Route::Kind::Page) {
            topPage = i;
            break;
        }
    }
    if (topPage >= 0 && _routes[topPage]->widget())
        _pages->setCurrentWidget(_routes[topPage]->widget());
    for (int i = 0; i < int(_routes.size()); ++i) {
        Route &route = *_routes[i];
        if (route.kind() != Route::Kind::Popup || !route.widget())
            continue;
        // A pop-up shows only while no page lies above it.
        if (i > topPage) {
            route.widget()->setGeometry(rect());
            route.widget()->show();
            route.widget()->raise();
        } else {
            route.widget()->hide();
        }
    }
}

void Navigator::push(std::unique_ptr<Route> route)
{
    if (!route)
        return;
    attach(*route);
    _routes.push_back(std::move(route));
    showRoutes();
}

void Navigator::pushNamed(const QString &name, const QVariant &arguments) { push(generate(name, arguments)); }

void Navigator::pushReplacement(std::unique_ptr<Route> route)
{
    if (!route)
        return;
    // The old route is off the stack while attach() runs the new builder, but its widget lives on
    // until the new route is in place. On an empty stack this is a plain push.
    std::unique_ptr<Route> old;
    if (!_routes.empty()) {
        old = std::move(_routes.back());
        _routes.pop_back();
    }
    attach(*route);
    _routes.push_back(std::move(route));
    if (old)
        detach(*old);
    showRoutes();
}

void Navigator::pushReplacementNamed(const QString &name, const QVariant &arguments)
{
    pushReplacement(generate(name, arguments));
}

void Navigator::pushAndRemoveAll(std::unique_ptr<Route> route)
{
    if (!route)
        return;
    // Swapped out, not cleared: the old routes must survive until the new one is attached, and are
    // then detached from the top down.
    std::vector<std::unique_ptr<Route>> old;
    old.swap(_routes);
    attach(*route);
    _routes.push_back(std::move(route));
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        detach(**it);
    showRoutes();
}

void Navigator::pushNamedAndRemoveAll(const QString &name, const QVariant &arguments)
{
    pushAndRemoveAll(generate(name, arguments));
}

bool Navigator::pop()
{
    if (_routes.size() <= 1) {
        qCDebug(lcApp) << "pop on the last route ignored";
        return false;
    }
    std::unique_ptr<Route> top = std::move(_routes.back());
    _routes.pop_back();
    detach(*top);
    showRoutes();
    return true;
}

bool Navigator::removeRoute(const Route *route)
{
    // The pointer is compared and never read, so a route that is not in the stack simply gives
    // false.
    if (!route || _routes.size() <= 1)
        return false;
    for (auto it = _routes.begin(); it != _routes.end(); ++it) {
        if (it->get() != route)
            continue;
        std::unique_ptr<Route> removed = std::move(*it);
        // This invalidates the iterator, so the function has to return without going round the
        // loop again.
        _routes.erase(it);
        detach(*removed);
        showRoutes();
        return true;
    }
    return false;
}

Route *Navigator::topRoute() const { return _routes.empty() ? nullptr : _routes.back().get(); }

// Tests each ancestor in turn against all routes, so the nearest enclosing route wins. A widget in
// a closed route gives null, because that route has left the stack.
Route *Navigator::routeOf(const QWidget *context) const
{
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        for (const auto &route : _routes) {
            if (route->widget() == w)
                return route.get();
        }
    }
    return nullptr;
}

QStringList Navigator::routeNames() const
{
    QStringList names;
    for (const auto &route : _routes)
        names << route->settings().name;
    return names;
}

QWidget *Navigator::currentPage() const { return _pages->currentWidget(); }

bool Navigator::inClosedRoute(const QWidget *context)
{
    for (const QWidget *w = context; w; w = w->parentWidget())
        if (w->property(closedRouteProperty).toBool())
            return true;
    return false;
}

Navigator *Navigator::of(const QWidget *context)
{
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *navigator = qobject_cast<Navigator *>(const_cast<QWidget *>(w)))
            return navigator;
    }
    // Reached for a null context or a widget outside any navigator; the result is null when none
    // is registered.
    return navigatorKey.currentState();
}

void Navigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layout resizes the pages; pop-ups lie outside it and have to be fitted here.
    for (const auto &route : _routes) {
        if (route->kind() == Route::Kind::Popup && route->widget())
            route->widget()->setGeometry(rect());
    }
}

namespace {
// The navigator that a screen may move: none for a screen whose route is
// closed (a second sign-in screen would replace the one in use).
Navigator *navigatorFor(const QWidget *context)
{
    // A null context has no ancestors to check, so it passes and gets the registered navigator.
    if (Navigator::inClosedRoute(context)) {
        qCInfo(lcApp) << "a closed screen asked to navigate; ignored";
        return nullptr;
    }
    return Navigator::of(context);
}
} // namespace

void pop(const QWidget *context)
{
    Navigator *navigator = navigatorFor(context ? context : navigatorKey.currentContext());
    if (!navigator)
        return;
    if (context) {
        Route *enclosing = navigator->routeOf(context);
        // Asked from a page under a dialog, enclosing is the page and the top is the dialog, so
        // the dialog closes. Asked from inside that dialog, both are the same route and nothing
        // moves.
        if (enclosing && enclosing == navigator->topRoute())
            return;
    }
    navigator->pop();
}

void pushPage(const QWidget *context, QWidget *screen)
{
    // The screen exists already, so the builder only hands it over. Without a navigator nobody
    // would take it, so it is deleted here.
    if (Navigator *navigator = navigatorFor(context))
        navigator->push(std::make_unique<Route>(RouteSettings{}, [screen] { return screen; }));
    else if (screen)
        screen->deleteLater();
}

void popAllAndPushName(const QWidget *context)
{
    if (Navigator *navigator = navigatorFor(context))
        navigator->pushNamedAndRemoveAll(QStringLiteral("/LoginScreen"));
}

void pushNameReplacement(const QWidget *context, const QString &routeName)
{
    if (Navigator *navigator = navigatorFor(context))
        navigator->pushReplacementNamed(routeName);
}

void pushName(const QWidget *context)
{
    if (Navigator *navigator = navigatorFor(context))
        navigator->pushNamed(QStringLiteral("/networkError"));
}

void popALlAndPushPage(const QWidget *context)
{
    // The sign-in page as the navigator's own routes make it: they know the
    // session it signs in to.
    if (Navigator *navigator = navigatorFor(context))
        navigator->pushPageOfAndRemoveAll(QStringLiteral("/LoginScreen"));
}

void dismissKeyboard(const QWidget *context)
{
    const QWidget *window = context ? context->window() : navigatorKey.currentContext();
    if (!window)
        return;
    // Unlike the application's focus widget, this one is known even while another window is
    // active.
    if (QWidget *focused = window->focusWidget())
        focused->clearFocus();
}

void openDrawer(const QWidget *context)
{
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        // DrawerHost is not a QObject, so qobject_cast cannot find it. With no host among the
        // ancestors nothing happens.
        if (auto *host = dynamic_cast<DrawerHost *>(const_cast<QWidget *>(w))) {
            host->openDrawer();
            return;
        }
    }
}
