/*
 * Joins three password fields, a cubit and a frame into one page. The fields work on the cubit's
 * own keys and controllers, so save passes no text along. State changes from the cubit drive the
 * loading look, while the result of changePassword decides whether the page asks to leave.
 */
#include "ui/screens/auth/change_password.h"
#include "base/future_anchor.h"

#include <QCoreApplication>

#include <QPointer>

#include "core/cubit/auth/change_pass/change_pass_cubit.h"
#include "core/cubit/auth/change_pass/change_pass_state.h"
#include "core/utils/app_localizations.h"
#include "ui/resources/size_extension.h"
#include "ui/screens/home/drawer_screens/widgets/password.h"
#include "ui/screens/home/drawer_screens/widgets/tmp.h"

ChangePassword::ChangePassword(ApiClient &api, QWidget *parent) : BuildableWidget(parent), _cubit(new ChangePassCubit(api, this))
{
    _old = new Password(QStringLiteral("old_password"), &_cubit->oldPasswordKey, _cubit->oldPasswordController());
    _new = new Password(QStringLiteral("new_password"), &_cubit->newPasswordKey, _cubit->newPasswordController());
    TextEditingController *newText = _cubit->newPasswordController();
    // The rule reads the new password's controller at the time it runs, so it compares with the
    // text as it is then. Length comes first: "abc" gives the length message even when both fields
    // hold "abc".
    _conf = new Password(QStringLiteral("conf_password"), &_cubit->confPasswordKey, _cubit->confPasswordController(),
                         Password::Action::Done, [newText](const QString &text) -> std::optional<QString> {
                             if (text.size() < 8)
                                 return LocaleEx::tr(QStringLiteral("min_8_characters"));
                             if (text != newText->text())
                                 return LocaleEx::tr(QStringLiteral("must_match"));
                             return std::nullopt;
                         });
    _frame = Temp::fill(this, nullptr,
                        Temp::Options{.title = QStringLiteral("change_password"),
                                      .body = {_old, SizeExtensionBox::heightBox(2), _new,
                                               SizeExtensionBox::heightBox(2), _conf},
                                      .onSave = [this] { save(); },
                                      .saveText = QStringLiteral("change_password"),
                                      .onCancel = [this] { Q_EMIT returnToSales(); }});
    // Every state other than loading turns the loading look off, so success and failure both end
    // it.
    connect(_cubit, &Cubit::stateChanged, this,
            [this](const QString &state) { _frame->setLoading(state == ChangePassState::loading); });
    build();
}

// The cubit is a child of this page and is deleted by the base destructor, so it can still be
// closed here.
ChangePassword::~ChangePassword() { _cubit->close(); }

void ChangePassword::save()
{
    // This page may be gone by the time the reply comes.
    _cubit->changePassword(this).then(futureAnchor(), whileAlive(this, [this](bool changed) {
        // After a refused change the page stays open for another try.
        if (changed)
            Q_EMIT returnToSales();
    }));
}
