/*
 * Carries a password change from validation to its outcome. changePassword() checks the forms and
 * either stops with false or goes on to changePass(), which emits loading and sends the request. A
 * single continuation handles acceptance, refusal and failure alike: it informs the cashier, emits
 * the final state and finishes the promise.
 */
#include "core/cubit/auth/change_pass/change_pass_cubit.h"

#include <QPointer>
#include <QPromise>
#include <QWidget>

#include "core/cubit/auth/change_pass/change_pass_state.h"
#include "core/utils/feedback_bridge.h"
#include "core/network/api_exception.h"
#include "core/repository/user_repository.h"
#include "core/utils/app_navigation.h"
#include "base/log.h"

namespace {

std::optional<QString> messageOf(const ApiReply &reply)
{
    if (!reply.body->is_object())
        return std::nullopt;
    const auto it = reply.body->find("message");
    // An empty or non-text message counts as none, so the caller's fallback key is used.
    if (it == reply.body->end() || !it->is_string() || it->get<std::string>().empty())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

ChangePassCubit::ChangePassCubit(ApiClient &api, QObject *parent)
    : Cubit(QStringLiteral("ChangePassCubit"), ChangePassState::initial, parent), _api(api),
      _old(new TextEditingController(this)), _new(new TextEditingController(this)),
      _conf(new TextEditingController(this))
{
}

std::pair<bool, QString> ChangePassCubit::readReply(const ApiReply &reply)
{
    const QString failed = QStringLiteral("changePasswordFailed");
    if (reply.status >= 300 || !reply.body->is_object())
        return {false, messageOf(reply).value_or(failed)};
    const auto status = reply.body->find("status");
    // Only a numeric zero refuses: {"status": 0} does, while {"status": "0"} or a body without the
    // key is accepted.
    if (status != reply.body->end() && status->is_number() && status->get<double>() == 0)
        return {false, messageOf(reply).value_or(failed)};
    return {true, messageOf(reply).value_or(QStringLiteral("changePasswordSucceed"))};
}

QFuture<bool> ChangePassCubit::changePassword(QWidget *context)
{
    bool valid = true;
    for (FormKey *key : {&oldPasswordKey, &newPasswordKey, &confPasswordKey}) {
        const bool onScreen = key->currentState() != nullptr;
        // validate() stands left of "&& valid" so that it still runs after an earlier field has
        // failed.
        valid = (onScreen && key->validate()) && valid;
    }
    if (!valid)
        return QtFuture::makeReadyFuture(false);
    return changePass(context);
}

QFuture<bool> ChangePassCubit::changePass(QWidget *context)
{
    AppNavigation::dismissKeyboard(context);
    emitState(ChangePassState::loading);

    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    // Either object may be gone before the reply arrives; the guarded pointers then read null.
    QPointer<QWidget> ctx(context);
    QPointer<ChangePassCubit> self(this);
    const ChangePassDTO dto{_new->text(), _conf->text()};
    QFuture<ApiReply> sent;
    try {
        // A throw before any future exists is turned into a failed future, so it reaches the same
        // catch block below.
        sent = UserRepository::changePass(_api, dto);
    } catch (...) {
        sent = QtFuture::makeExceptionalFuture<ApiReply>(std::current_exception());
    }
    // Taking the future instead of the reply makes this run on failure too; result() then rethrows
    // inside the try.
    sent.then(QtFuture::Launch::Sync, [self, ctx, promise](QFuture<ApiReply> done) {
        bool accepted = false;
        try {
            const auto [ok, notice] = readReply(done.result());
            accepted = ok;
            if (!ok)
                qCInfo(lcApp) << "password change refused";
            Feedback::toast(notice, ctx.data());
        } catch (...) {
            qCWarning(lcApp) << "password change failed";
            Feedback::errorDialog(ctx.data(), errorText(std::current_exception()));
        }
        // Without the cubit the state is skipped, but the promise still finishes. The state goes
        // out first, so whoever waits on the future finds it already final.
        if (self)
            self->emitState(accepted ? ChangePassState::success : ChangePassState::failed);
        promise->addResult(accepted);
        promise->finish();
    });
    return promise->future();
}
