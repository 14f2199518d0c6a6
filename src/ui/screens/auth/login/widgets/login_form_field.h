#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "ui/helper/rebuild.h"

class QLineEdit;
class AppText;
class LoginCubit;

// A labelled text field of the sign-in form with its validation message
// under it (shown after validate() found the text wanting).
class LoginFormField : public BuildableWidget
{
    Q_OBJECT
public:
    using Validator = std::function<std::optional<QString>(const QString &)>;

    LoginFormField(const QString &labelKey, bool obscure, Validator validator, QWidget *parent = nullptr);

    QLineEdit *edit() const { return _edit; }
    // Runs the validator: shows its message and gives false, or hides the
    // message and gives true.
    bool validate();
    // The message shown, empty when none.
    QString errorText() const;

protected:
    void build() override;

private:
    AppText *_label;
    QLineEdit *_edit;
    AppText *_error;
    Validator _validator;
    QString _errorKey;
};

// The e-mail field: "email", the e-mail syntax rule ("email_wrong"); every
// change reports the rule's verdict to the holder.
LoginFormField *emailFormField(LoginCubit *cubit, QWidget *parent);
// The password field: "password", hidden, at least 8 characters
// ("min_8_characters"); every change reports the rule's verdict.
LoginFormField *passwordFormField(LoginCubit *cubit, QWidget *parent);
