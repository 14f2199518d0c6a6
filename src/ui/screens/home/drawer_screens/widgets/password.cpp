/*
 * Builds a password input with an eye button that switches between hidden and readable text. Typed
 * text is copied into the caller's controller, and the caller's validator, or minLength() when
 * none is given, checks it. The action decides what Enter does with the focus. _obscured is the
 * one record of visibility, and toggleObscured() derives both the echo mode and the icon from it.
 */
#include "ui/screens/home/drawer_screens/widgets/password.h"

#include <QIcon>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/app_settings.h"
#include "core/utils/text_editing_controller.h"
#include "core/utils/app_localizations.h"
#include "ui/widgets/form_field.h"

namespace {
// The icon shows the present state, not what a tap will do: kEyeOff while the text is hidden, kEye
// while it is readable.
const QString kEye = QStringLiteral("assets/icons/eye.svg");
const QString kEyeOff = QStringLiteral("assets/icons/eye_off.svg");
} // namespace

Password::Validator Password::minLength()
{
    return [](const QString &text) -> std::optional<QString> {
        // Seven characters give the message and eight pass. size() counts UTF-16 units, so an
        // emoji outside the basic plane counts as two.
        if (text.size() < 8)
            return LocaleEx::tr(QStringLiteral("min_8_characters"));
        return std::nullopt;
    };
}

Password::Password(const QString &labelKey, FormKey *formKey, TextEditingController *controller, Action action,
                   Validator validator, QWidget *parent)
    : BuildableWidget(parent), _controller(controller)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _eye = new QToolButton;
    _eye->setObjectName(QStringLiteral("passwordEye"));
    _eye->setAutoRaise(true);
    _eye->setCursor(Qt::PointingHandCursor);
    // A click on the eye leaves the focus, and so the cursor, in the text being typed.
    _eye->setFocusPolicy(Qt::NoFocus);
    _eye->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    _eye->setIcon(QIcon(AppSettings::assetPath(kEyeOff)));
    _eye->setIconSize(QSize(18, 18));
    connect(_eye, &QToolButton::clicked, this, &Password::toggleObscured);
    // The controller's text is read once, as the starting value. After that the copying set up
    // here runs only from the field to the controller.
    _field = formField(this, FormFieldOptions{
                                 .border = FieldBorder{.radius = BorderRadius::all(Length::r(5))},
                                 .contentPadding = QMargins(10, 4, 10, 4),
                                 .text = controller ? controller->text() : QString(),
                                 .key = formKey,
                                 .label = labelKey,
                                 .obscureText = true,
                                 .onChanged =
                                     [this](const QString &text) {
                                         // _controller is a QPointer, so typing after the
                                         // controller is gone is simply not stored.
                                         if (_controller)
                                             _controller->setText(text);
                                     },
                                 .onFieldSubmitted =
                                     [this, action](const QString &) {
                                         // Next moves on in the tab order; Done takes the focus
                                         // off the editor and leaves it nowhere else.
                                         if (action == Action::Next)
                                             focusNextChild();
                                         else if (QWidget *w = _field->editor())
                                             w->clearFocus();
                                     },
                                 .size = 12,
                                 .suffixIcon = _eye,
                                 .validate = validator ? validator : minLength(),
                             });
    layout->addWidget(_field);
    build();
}

QWidget *Password::eye() const { return _eye; }

void Password::toggleObscured()
{
    _obscured = !_obscured;
    // The echo mode changes only how the text is drawn; the text itself and the controller stay as
    // they are.
    if (QLineEdit *line = _field->lineEdit())
        line->setEchoMode(_obscured ? QLineEdit::Password : QLineEdit::Normal);
    _eye->setIcon(QIcon(AppSettings::assetPath(_obscured ? kEyeOff : kEye)));
}
