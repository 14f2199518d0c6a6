#pragma once

#include "ui/helper/rebuild.h"

class ApiClient;
class ChangePassCubit;
class Password;
class Temp;

// The password change body screen of the home screen: three password
// fields in the back-office frame. It owns its state holder (a new one each
// time the screen is made). After an accepted change, and on cancel, it
// asks to return to the sales view (returnToSales).
class ChangePassword : public BuildableWidget
{
    Q_OBJECT
public:
    // The change goes through `api`.
    explicit ChangePassword(ApiClient &api, QWidget *parent = nullptr);
    ~ChangePassword() override;

    ChangePassCubit *cubit() const { return _cubit; }
    Password *oldPassword() const { return _old; }
    Password *newPassword() const { return _new; }
    Password *confPassword() const { return _conf; }
    Temp *frame() const { return _frame; }

    // The save button's action.
    void save();

Q_SIGNALS:
    void returnToSales();

private:
    ChangePassCubit *_cubit;
    Password *_old;
    Password *_new;
    Password *_conf;
    Temp *_frame;
};
