#include "core/cubit/auth/login/login_cubit.h"

#include "base/future_anchor.h"
#include "core/session/session.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <QWidget>

#include "core/utils/feedback_bridge.h"
#include "core/network/api_exception.h"
#include "core/repository/local_store.h"
#include "core/repository/auth_repository.h"
#include "core/repository/init_data_repository.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/storage_keys.h"
#include "core/repository/user_repository.h"
#include "core/helpers/failure_message.h"
#include "core/repository/site_data.h"
#include "core/utils/app_localizations.h"
#include "core/utils/app_navigation.h"
#include "base/log.h"

namespace {

AuthRepository &authRepository()
{
    static AuthRepository repository;
    return repository;
}

// The session record is kept in the session's store; the token with the one keeper.
UserRepository userRepository(Session &session)
{
    return UserRepository(session.store(), &authRepository());
}

// Every sign-in holder alive: sign-out empties the form of each, whichever
// holder signs out.
QList<LoginCubit *> &liveHolders()
{
    static QList<LoginCubit *> holders;
    return holders;
}

// The text a refused sign-in shows: a 5xx is the back office's trouble, not
// the cashier's credentials; otherwise its own message.
QString refusalText(int status, const QString &refusal)
{
    if (status >= 500)
        return QStringLiteral("server_trouble");
    return refusal.isEmpty() ? QStringLiteral("login_fail") : refusal;
}

} // namespace

LoginCubit::LoginCubit(Session &session, QObject *parent) : Cubit(QStringLiteral("LoginCubit"), QStringLiteral("LoginInitial"), parent), _session(session)
{
    liveHolders().append(this);
}

LoginCubit::~LoginCubit()
{
    liveHolders().removeAll(this);
}

void LoginCubit::forgetCredentials()
{
    _email.clear();
    _password.clear();
    _validEmail = false;
    _validPass = false;
}

void LoginCubit::setValidEmail(bool valid)
{
    _validEmail = valid;
    emitState(QStringLiteral("ChangeValidEmail"));
}

void LoginCubit::setValidPass(bool valid)
{
    _validPass = valid;
    emitState(QStringLiteral("ChangeValidPass"));
}

void LoginCubit::onAppStart(Session &session)
{
    try {
        session.user = userRepository(session).getUser();
        // The kept session's cashier opens on what was stored for their site.
        session.sameSite = SiteData::belongsTo(session.store(), session.user);
    } catch (const std::exception &e) {
        // An unreadable record is no session: the cashier signs in again.
        qCWarning(lcStore) << "the stored session cannot be read:" << e.what();
        session.user.reset();
    }
}

namespace {
// What the cashier is told of a failed sign-in: a 401 there is refused
// credentials, not an ended session.
QString signInFailureText(const std::exception_ptr &error)
{
    const QString text = FailureMessage::of(error, "signing in");
    return text == FailureMessage::key(FailureMessage::Kind::SessionEnded) ? QStringLiteral("login_fail") : text;
}
} // namespace

void LoginCubit::sessionEnded(Session &session)
{
    if (session.runs().ending || !authRepository().getToken())
        return;
    session.runs().ending = true;
    qCWarning(lcNetwork) << "the back office ended the session; sign-in is asked again";
    session.setInit(std::nullopt);
    for (LoginCubit *holder : std::as_const(liveHolders()))
        holder->forgetCredentials();
    userRepository(session).signOut().then(QtFuture::Launch::Sync, [](QFuture<void> signedOut) {
        try {
            signedOut.waitForFinished();
        } catch (const std::exception &e) {
            qCWarning(lcStore) << "the ended session could not be removed:" << e.what();
        }
        AppNavigation::popAllAndPushName(nullptr);
        Feedback::warningDialog(nullptr, LocaleEx::tr(QStringLiteral("sessionEnded")), QStringLiteral("ok"));
    });
}

bool LoginCubit::isSameSite(const std::optional<UserModel> &before, const UserModel &after)
{
    return before && before->siteId && after.siteId && *before->siteId == *after.siteId;
}

QFuture<void> LoginCubit::openShift(const QPointer<LoginCubit> &self, QWidget *context)
{
    // Signing in never lets the cashier leave the dialog by signing out.
    if (self && self->_prompts.openShift)
        return self->_prompts.openShift(context, false);
    return QtFuture::makeReadyFuture();
}

void LoginCubit::fail(const QWidget *context, const std::optional<QString> &error)
{
    if (error)
        Feedback::errorDialog(context, *error);
    emitState(QStringLiteral("LoginFailed"));
}

QFuture<bool> LoginCubit::login(QWidget *context, const LoginDTO &dto)
{
    AppNavigation::dismissKeyboard(context);
    emitState(QStringLiteral("LoginLoading"));

    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QPointer<QWidget> ctx(context);
    QPointer<LoginCubit> self(this);
    // The password lives in the request being sent, not beyond the attempt.
    _password.clear();
    _validPass = false;
    auto done = [promise](bool ok) {
        promise->addResult(ok);
        promise->finish();
    };
    auto failed = [self, ctx, done](const std::optional<QString> &error) {
        if (self)
            self->fail(ctx.data(), error);
        done(false);
    };

    Session *held = &_session; // outlives every holder
    UserRepository::login(_session.api(), dto).then(QtFuture::Launch::Sync, whileAlive(this, [held, self, ctx, done, failed](QFuture<ApiReply> posted) {
        LoginOutcome outcome;
        int status = 0;
        try {
            const ApiReply reply = posted.result();
            status = reply.status;
            outcome = UserRepository::readLoginReply(reply);
        } catch (...) {
            // Also a 2xx reply that is no session: the attempt ends here.
            return failed(signInFailureText(std::current_exception()));
        }
        if (!outcome.accepted()) {
            Feedback::loginFailBar(ctx.data(), refusalText(status, outcome.refusal));
            return failed(std::nullopt);
        }

        UserModel session = *outcome.session;
        // Nothing of the new session is in force before it is stored whole:
        // a sign-in that fails here leaves currentUser and sameSite as they
        // were, so the next attempt compares with the last complete session.
        userRepository(*held).saveSession(session).then(QtFuture::Launch::Sync, whileAlive(self, [held, self, ctx, done, failed, session](QFuture<void> saved) {
            try {
                saved.waitForFinished();
            } catch (...) {
                return failed(signInFailureText(std::current_exception()));
            }
            held->sameSite = isSameSite(held->user, session);
            held->user = session;
            SiteData::takeOver(held->store(), session);
            held->runs().ending = false;

            auto finishSignIn = [held, self, ctx, done] {
                // Only a token the credential store keeps lets the next start
                // skip the sign-in; one kept in memory dies with this run.
                if (authRepository().isTokenStored())
                    AuthRepository::setFirstTime(held->store(), false);
                else
                    qCWarning(lcStore) << "the sign-in token is not kept; the next start asks for sign-in again";
                self->emitState(QStringLiteral("SetLoginToDone"));
                Feedback::toast(QStringLiteral("login_success"), ctx.data());
                self->emitState(QStringLiteral("LoginSuccess"));
                done(true);
            };
            if (session.user && session.user->shiftId)
                return finishSignIn();
            openShift(self, ctx.data()).then(QtFuture::Launch::Sync, whileAlive(self, [held, self, done, finishSignIn](QFuture<void>) {
                // The dialog closes by itself only once a shift is open; gone
                // any other way (the window closed), the attempt did not end.
                const auto &user = held->user;
                if (user && user->user && user->user->shiftId)
                    return finishSignIn();
                self->emitState(QStringLiteral("LoginFailed"));
                done(false);
            }));
        }));
    }));
    return promise->future();
}

QFuture<void> LoginCubit::logout(QWidget *context)
{
    QPointer<QWidget> ctx(context);
    // Sales waiting in the offline queue stay for the next sign-in.
    const std::optional<qsizetype> queued = InvoiceRepository(_session).clearInvoicesData();
    // Nothing of the cashier who leaves stays in force: their rights, their
    // token in the held session, what they typed on the sign-in form.
    _session.setInit(std::nullopt);
    if (_session.user)
        _session.user->token.reset();
    for (LoginCubit *holder : std::as_const(liveHolders()))
        holder->forgetCredentials();
    return userRepository(_session).signOut().then(QtFuture::Launch::Sync, [ctx, queued](QFuture<void> signedOut) {
        try {
            signedOut.waitForFinished();
        } catch (const std::exception &e) {
            qCWarning(lcStore) << "sign-out could not remove the stored session:" << e.what();
        }
        // Every route goes: nothing of the signed-out session stays below.
        AppNavigation::popAllAndPushName(ctx.data());
        if (!queued || *queued > 0) {
            const QString count = queued ? QString::number(*queued) : QStringLiteral("?");
            Feedback::warningDialog(nullptr, LocaleEx::tr(QStringLiteral("offline_invoices_kept")).arg(count),
                                    QStringLiteral("ok"));
        }
    });
}
