#pragma once

#include <memory>

#include "ui/helper/navigator.h"

class Session;

// The route table of the main window:
//   "/"              SplashScreen        (trace "splash")
//   "/LoginScreen"   LoginScreen         (trace "login")
//   "/HomeScreen"    HomeScreen          (trace "home")
//   "/networkError"  NetworkErrorScreen  (trace "network error")
// Names are compared exactly; any other name gives the error page. Route
// arguments are ignored: screens are always built without them, for `session`.
class RouteGenerator
{
public:
    static std::unique_ptr<Route> generateRoute(const RouteSettings &settings, Session &session);

private:
    static std::unique_ptr<Route> _errorRoute(const RouteSettings &settings);
    static std::unique_ptr<Route> _screenRedirect(const RouteSettings &settings, Route::Builder screen,
                                                  const QString &label);
};

// The page of an unknown route: an app bar titled "Error" over "No Route Found".
class ErrorPage : public QWidget
{
    Q_OBJECT
public:
    explicit ErrorPage(QWidget *parent = nullptr);
};
