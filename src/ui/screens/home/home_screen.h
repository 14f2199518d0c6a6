#pragma once

#include "ui/helper/rebuild.h"

class AppButton;

// Placeholder of the cashier's selling screen (route "/HomeScreen"): a bar
// with the theme and language switches and the sign-out button over a
// sample of the shared widgets. While the cashier has no open shift it
// shows the open-shift dialog after every build; on opening it runs the
// version check. The selling screen replaces it.
class HomeScreen : public BuildableWidget
{
    Q_OBJECT
public:
    explicit HomeScreen(QWidget *parent = nullptr);

    AppButton *logoutButton() const { return _logout; }
    void signOut();
    static bool userHasShift();

protected:
    void build() override;
    void showEvent(QShowEvent *event) override;

private:
    void askForShift();

    QWidget *_bar = nullptr;
    AppButton *_logout = nullptr;
};
