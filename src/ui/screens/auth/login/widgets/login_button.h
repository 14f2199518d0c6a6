#pragma once

#include <QPointer>
#include <functional>

#include "ui/helper/rebuild.h"

class AppButton;
class LoginCubit;

// The sign-in button: a spinner while the holder signs in; the enabled look
// once both fields pass their rules (grey otherwise, yet it still reacts:
// the forms decide, not the look).
class LoginButton : public BuildableWidget
{
    Q_OBJECT
public:
    LoginButton(LoginCubit *cubit, std::function<void()> onTap, QWidget *parent = nullptr);

    AppButton *button() const { return _button; }

protected:
    void build() override;

private:
    QPointer<LoginCubit> _cubit;
    AppButton *_button;
};
