#pragma once

#include <QPointer>

#include "ui/helper/rebuild.h"

class Session;
class AppText;
class Language;
class LoginButton;
class LoginCubit;
class LoginFormField;
class Media;

// The sign-in form: logo, greeting, the e-mail and password fields, the
// forgotten-password link, the sign-in button, the copyright line and the
// social-media row, with the language switch at the top of the start side.
class LoginFields : public BuildableWidget
{
    Q_OBJECT
public:
    // `screen` is the sign-in screen (window size, sign-in and navigation).
    LoginFields(const Session &session, LoginCubit *cubit, QWidget *screen, QWidget *parent = nullptr);

    LoginFormField *emailField() const { return _email; }
    LoginFormField *passwordField() const { return _password; }
    LoginButton *loginButton() const { return _button; }
    Language *language() const { return _language; }

    // The sign-in button's action: e-mail form, password form, the online
    // test, then the sign-in; the home screen replaces the sign-in screen
    // when it succeeds.
    void submit();
    void launchForgetPass() const;

protected:
    void build() override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const Session &_session;
    // Puts the language switch at the top of the start side, at its own size.
    void placeLanguage();
    // Gives the keyboard to the first empty field (the e-mail when both are
    // filled) unless one of its fields already has it.
    void takeKeyboard();

    QPointer<LoginCubit> _cubit;
    QPointer<QWidget> _screen;
    QWidget *_column = nullptr;
    LoginFormField *_email = nullptr;
    LoginFormField *_password = nullptr;
    LoginButton *_button = nullptr;
    AppText *_forget = nullptr;
    Language *_language = nullptr;
};
