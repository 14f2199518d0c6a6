/*
 * Builds a sign-in text field as a column of label, line edit and error line, and makes the e-mail
 * and password variants of it. Typing and validating are separate paths: a change of the text goes
 * straight to the cubit with the rule's verdict, while the error line waits for validate(). A
 * validator returns nothing for good text and a translation key for bad text, and that key is what
 * the error line translates.
 */
#include "ui/screens/auth/login/widgets/login_form_field.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "core/cubit/auth/login/login_cubit.h"
#include "core/utils/validation_functions.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_text_styles.h"
#include "ui/resources/app_theme.h"
#include "ui/widgets/app_text.h"

LoginFormField::LoginFormField(const QString &labelKey, bool obscure, Validator validator, QWidget *parent)
    : BuildableWidget(parent), _validator(std::move(validator))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    _label = new AppText(AppTextOptions{.translation = labelKey, .style = AppTextStyles::semiBold_12()}, this);
    column->addWidget(_label);
    _edit = new QLineEdit(this);
    _edit->setObjectName(labelKey);
    if (obscure)
        _edit->setEchoMode(QLineEdit::Password);
    column->addWidget(_edit);
    _error = new AppText(AppTextOptions{.color = AppColors::red(), .size = Length::sp(7)}, this);
    _error->hide();
    column->addWidget(_error);
    // Last, since build() styles _edit and reads _error.
    build();
}

bool LoginFormField::validate()
{
    // Without a validator any text passes.
    const std::optional<QString> message = _validator ? _validator(_edit->text()) : std::nullopt;
    _errorKey = message.value_or(QString());
    _error->setTranslation(_errorKey);
    // Visibility is set before build(), which picks the border colour from it: red while the error
    // line shows, the theme's dark primary colour otherwise.
    _error->setVisible(message.has_value());
    build();
    return !message;
}

QString LoginFormField::errorText() const
{
    return _error->isVisible() ? _error->displayedText() : QString();
}

void LoginFormField::build()
{
    const int padH = Length::w(10).rounded();
    // Halved in whole pixels, so a scaled 11 gives 5.
    const int padV = Length::h(10).rounded() / 2;
    const QString border = _error->isVisible() ? AppColors::red().name() : themeOf(this).primaryColorDark.name();
    _edit->setStyleSheet(QStringLiteral("QLineEdit { padding: %1px %2px; border-radius: %3px; border: 1px solid %4; }")
                             .arg(padV)
                             .arg(padH)
                             .arg(Length::r(10).rounded())
                             .arg(border));
}

LoginFormField *emailFormField(LoginCubit *cubit, QWidget *parent)
{
    auto *field = new LoginFormField(QStringLiteral("email"), false, [](const QString &text) -> std::optional<QString> {
        if (Validation::isEmail(text))
            return std::nullopt;
        return QStringLiteral("email_wrong");
    }, parent);
    field->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    if (cubit) {
        field->edit()->setText(cubit->email());
        // Connected after setText(), so filling in the stored address is not reported back to the
        // cubit. The cubit is also the context object: the connection ends with it, and the
        // captured pointer is not used after that.
        QObject::connect(field->edit(), &QLineEdit::textChanged, cubit, [cubit](const QString &text) {
            cubit->setEmail(text);
            cubit->setValidEmail(Validation::isEmail(text));
        });
    }
    return field;
}

LoginFormField *passwordFormField(LoginCubit *cubit, QWidget *parent)
{
    auto *field = new LoginFormField(QStringLiteral("password"), true, [](const QString &text) -> std::optional<QString> {
        if (Validation::isPassword(text))
            return std::nullopt;
        return QStringLiteral("min_8_characters");
    }, parent);
    if (cubit) {
        field->edit()->setText(cubit->password());
        QObject::connect(field->edit(), &QLineEdit::textChanged, cubit, [cubit](const QString &text) {
            cubit->setPassword(text);
            cubit->setValidPass(Validation::isPassword(text));
        });
    }
    return field;
}
