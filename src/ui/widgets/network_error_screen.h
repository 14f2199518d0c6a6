#pragma once

#include <QWidget>

// The page shown while the machine is offline: "networkError" and a
// "tryAgain" button. Shown as the route "/networkError" its button returns
// to the screen below; pushed as a plain page it leaves only the sign-in
// screen. (A plain placeholder look until the shared widgets issue draws it.)
class NetworkErrorScreen : public QWidget
{
    Q_OBJECT
public:
    explicit NetworkErrorScreen(bool shownAsRoute = false, QWidget *parent = nullptr);

    bool shownAsRoute() const { return _shownAsRoute; }
    void tryAgain();

private:
    bool _shownAsRoute;
};
