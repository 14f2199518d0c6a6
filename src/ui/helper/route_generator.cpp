/*
 * Turns a route name into a route, and supplies the page shown for an unknown name.
 * generateRoute() picks a builder and wraps it without running it; the screen is created when the
 * navigator attaches the route. The builders keep a pointer to the session, which must therefore
 * outlive the routes that are still to be built and the screens that use it.
 */
#include "ui/helper/route_generator.h"

#include <QVBoxLayout>

#include "base/log.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/auth/login/login_screen.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/splash_screen/splash_screen.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/network_error_screen.h"

std::unique_ptr<Route> RouteGenerator::generateRoute(const RouteSettings &settings, Session &session)
{
    const QString &name = settings.name;
    if (name == QLatin1String("/"))
        return _screenRedirect(settings, [s = &session] { return new SplashScreen(*s); }, QStringLiteral("splash"));
    if (name == QLatin1String("/LoginScreen"))
        return _screenRedirect(settings, [s = &session] { return new LoginScreen(*s); }, QStringLiteral("login"));
    if (name == QLatin1String("/HomeScreen"))
        return _screenRedirect(settings, [s = &session] { return new HomeScreen(*s); }, QStringLiteral("home"));
    if (name == QLatin1String("/networkError"))
        return _screenRedirect(settings, [] { return new NetworkErrorScreen(true); }, QStringLiteral("network error"));
    // For example, "/homescreen" differs in case from the name above and ends here.
    return _errorRoute(settings);
}

std::unique_ptr<Route> RouteGenerator::_errorRoute(const RouteSettings &settings)
{
    // The settings are kept, so the unknown name still appears in the navigator's routeNames().
    return std::make_unique<Route>(settings, [] { return new ErrorPage; });
}

std::unique_ptr<Route> RouteGenerator::_screenRedirect(const RouteSettings &settings, Route::Builder screen,
                                                       const QString &label)
{
    // Logged when the route is made, before its screen is built.
    qCInfo(lcApp).noquote() << "navigating to" << label;
    return std::make_unique<Route>(settings, std::move(screen));
}

namespace {
// The error page's app bar: the theme's bar colour behind the title.
class ErrorAppBar : public BuildableWidget
{
public:
    explicit ErrorAppBar(QWidget *parent) : BuildableWidget(parent)
    {
        // Without this the Window colour that build() puts in the palette would not be painted.
        setAutoFillBackground(true);
        auto *layout = new QHBoxLayout(this);
        layout->addWidget(new AppText(AppTextOptions{.text = QStringLiteral("Error"), .size = Length::sp(14)}, this));
        // The base constructor cannot reach this class's override, so the first build is made
        // here.
        build();
    }

protected:
    // Runs again on each RebuildEvent, so the bar's colour and height follow the theme and the
    // scale.
    void build() override
    {
        QPalette p = palette();
        p.setColor(QPalette::Window, themeOf(this).appBarBackgroundColor);
        setPalette(p);
        setFixedHeight(Length::h(30).rounded());
    }
};
} // namespace

ErrorPage::ErrorPage(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ErrorAppBar(this));
    // Equal stretches above and below keep the text in the middle of the space under the bar.
    layout->addStretch(1);
    layout->addWidget(new AppText(AppTextOptions{.text = QStringLiteral("No Route Found"), .textAlign = Qt::AlignCenter},
                                  this),
                      0, Qt::AlignCenter);
    layout->addStretch(1);
}
