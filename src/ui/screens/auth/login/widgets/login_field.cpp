/*
 * Builds the sign-in form and takes it from typed text to the next screen. Enter in the password
 * field and the button both lead to submit, which checks the fields, then the connection, and only
 * then calls the cubit. The language switch lies outside the layout, so placeLanguage positions it
 * by hand after a build, a resize or a change of its own size. Showing the form gives the keyboard
 * to the field that needs typing next.
 */
#include "ui/screens/auth/login/widgets/login_field.h"
#include "base/future_anchor.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "core/utils/feedback_bridge.h"
#include "core/cubit/auth/login/login_cubit.h"
#include "core/utils/link_launcher.h"
#include "ui/helper/navigator.h"
#include "ui/resources/app_images.h"
#include "ui/resources/size_extension.h"
#include "ui/screens/auth/login/widgets/language.h"
#include "ui/screens/auth/login/widgets/login_button.h"
#include "ui/screens/auth/login/widgets/login_form_field.h"
#include "ui/screens/auth/login/widgets/media.h"
#include "ui/widgets/app_image.h"
#include "ui/widgets/app_text.h"
#include "core/session/session.h"

LoginFields::LoginFields(const Session &session, LoginCubit *cubit, QWidget *screen, QWidget *parent)
    : BuildableWidget(parent), _session(session), _cubit(cubit), _screen(screen)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // This stretch and the equal one below the column keep it centred vertically.
    outer->addStretch(1);
    _column = new QWidget(this);
    auto *column = new QVBoxLayout(_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(new AppImage(AppImageOptions{.imagePath = AppImages::splashAnimated(_session.language),
                                                   .width = 140,
                                                   .height = 50,
                                                   .boxFit = BoxFit::Contain},
                                   _column),
                      0, Qt::AlignHCenter);
    column->addWidget(new AppText(AppTextOptions{.translation = QStringLiteral("welcome_back"),
                                                 .size = Length::sp(15),
                                                 .fontWeight = 700,
                                                 .textAlign = Qt::AlignCenter},
                                  _column),
                      0, Qt::AlignHCenter);
    column->addWidget(SizeExtensionBox::heightBox(5, _column));
    column->addWidget(new AppText(AppTextOptions{.translation = QStringLiteral("login_msg"),
                                                 .size = Length::sp(10),
                                                 .textAlign = Qt::AlignCenter,
                                                 .maxLines = 3,
                                                 .height = Length(1.5)},
                                  _column),
                      0, Qt::AlignHCenter);
    column->addWidget(SizeExtensionBox::heightBox(10, _column));
    _email = emailFormField(cubit, _column);
    column->addWidget(_email);
    column->addWidget(SizeExtensionBox::heightBox(10, _column));
    _password = passwordFormField(cubit, _column);
    column->addWidget(_password);
    connect(_password->edit(), &QLineEdit::returnPressed, this, &LoginFields::submit);
    // Enter in the email field only moves on to the password; it does not submit. The overload
    // without arguments is picked because setFocus also has one that takes a reason.
    connect(_email->edit(), &QLineEdit::returnPressed, _password->edit(), qOverload<>(&QWidget::setFocus));
    column->addWidget(SizeExtensionBox::heightBox(2.5, _column));
    _forget = new AppText(AppTextOptions{.translation = QStringLiteral("forget_password"),
                                         .size = Length::sp(8),
                                         .onTap = [this] { launchForgetPass(); }},
                          _column);
    _forget->setObjectName(QStringLiteral("forgetPassword"));
    _forget->setCursor(Qt::PointingHandCursor);
    column->addWidget(_forget, 0, Qt::AlignTrailing);
    column->addWidget(SizeExtensionBox::heightBox(15, _column));
    _button = new LoginButton(cubit, [this] { submit(); }, _column);
    column->addWidget(_button);
    column->addWidget(SizeExtensionBox::heightBox(20, _column));
    column->addWidget(new AppText(AppTextOptions{.translation = QStringLiteral("copy_rights"),
                                                 .size = Length::sp(6),
                                                 .textAlign = Qt::AlignCenter},
                                  _column),
                      0, Qt::AlignHCenter);
    column->addWidget(SizeExtensionBox::heightBox(5, _column));
    column->addWidget(new Media(_column));
    outer->addWidget(_column);
    outer->addStretch(1);

    // Laid over the column, at the top of the start side. It is placed again
    // whenever its size changes: its label is set after this form's rebuild.
    _language = new Language(_session, this);
    // The filter lets this form see the switch's own layout and resize events.
    _language->installEventFilter(this);
    build();
}

void LoginFields::submit()
{
    // The checks stop at the first failure, so the password is not validated until the email
    // passes.
    if (!_email->validate())
        return;
    if (!_password->validate())
        return;
    // Being offline is handled before the cubit is called, so no sign-in starts and the typed
    // password stays in its field.
    if (!Feedback::isOnline()) {
        pushName(_screen ? _screen.data() : this);
        return;
    }
    if (!_cubit)
        return;
    // The reply is tied to the screen rather than to this form, and the password field is held by
    // a pointer that turns null if the field is deleted first.
    QPointer<QWidget> screen(_screen ? _screen.data() : this);
    QPointer<LoginFormField> password(_password);
    // The texts go as typed, without trimming.
    _cubit->login(screen.data(), LoginDTO{_email->edit()->text(), _password->edit()->text()})
        .then(QtFuture::Launch::Sync, whileAlive(screen.data(), [screen, password](bool signedIn) {
            // The form keeps no password once the attempt has ended.
            if (password)
                password->edit()->clear();
            // A refused sign-in leaves the screen open with the email kept and the password empty.
            if (signedIn)
                pushNameReplacement(screen.data(), QStringLiteral("/HomeScreen"));
        }));
}

void LoginFields::launchForgetPass() const
{
    LinkLauncher::launchForgetPass(_session.language);
}

void LoginFields::build()
{
    // The margin is scaled, so it is worked out again on each build; placeLanguage uses the same
    // value to line the switch up with the column.
    const int side = Length::w(25).rounded();
    setContentsMargins(side, 0, side, 0);
    placeLanguage();
}

void LoginFields::placeLanguage()
{
    if (!_language)
        return;
    const int side = Length::w(25).rounded();
    // The size must be settled before the width is used: right to left, a form 500 wide with a
    // side of 25 and a switch 60 wide gives x = 500 - 25 - 60 = 415.
    _language->adjustSize();
    const int x = layoutDirection() == Qt::RightToLeft ? width() - side - _language->width() : side;
    _language->move(x, 0);
    // Kept on top, or the column could cover the switch and take its taps.
    _language->raise();
}

bool LoginFields::eventFilter(QObject *watched, QEvent *event)
{
    // Placing adjusts the size and may cause another resize event; this ends once the size no
    // longer changes.
    if (watched == _language && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        placeLanguage();
    // The event is passed on, so the switch still handles it itself.
    return BuildableWidget::eventFilter(watched, event);
}

void LoginFields::showEvent(QShowEvent *event)
{
    BuildableWidget::showEvent(event);
    // After the screen has joined the window: the cashier types at once.
    QTimer::singleShot(0, this, &LoginFields::takeKeyboard);
}

void LoginFields::takeKeyboard()
{
    // The call comes through the event loop, and the form may have been hidden again by then.
    if (!isVisible() || !_email || !_password)
        return;
    // A visible text field of this form that already has the focus keeps it, so the cursor does
    // not jump away from someone typing.
    const QWidget *focused = window()->focusWidget();
    if (qobject_cast<const QLineEdit *>(focused) && focused->isVisible() && isAncestorOf(focused))
        return;
    QLineEdit *field = _email->edit();
    // An email kept from before with an empty password sends the cursor to the password; with both
    // empty or both filled it goes to the email.
    if (!field->text().isEmpty() && _password->edit()->text().isEmpty())
        field = _password->edit();
    field->setFocus(Qt::OtherFocusReason);
}

void LoginFields::resizeEvent(QResizeEvent *event)
{
    BuildableWidget::resizeEvent(event);
    // The side margins and, right to left, the switch's position depend on the size, so both are
    // set again.
    build();
}
