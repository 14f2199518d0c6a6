#pragma once

#include "core/session/session.h"
#include <QFuture>
#include <QPointer>
#include <QString>
#include <functional>

#include "core/cubit/cubit.h"
#include "core/dto/login_dto.h"
#include "core/model/user_model.h"

class QWidget;

// The pop-ups signing in needs. A pop-up that is not provided counts as
// dismissed at once.
struct LoginPrompts
{
    // The open-shift dialog over the context's window; completes when it has
    // closed. With allowLogout its "logout" button may close it too.
    std::function<QFuture<void>(QWidget *context, bool allowLogout)> openShift;
};

// The sign-in state holder, provided app-wide. It keeps what the cashier
// typed on the sign-in screen and the two validity flags, signs in (states
// "LoginLoading", then "LoginFailed", or "SetLoginToDone" and
// "LoginSuccess") and signs out (no state). Typing emits "ChangeValidEmail"
// or "ChangeValidPass" on every change.
class LoginCubit : public Cubit
{
    Q_OBJECT
public:
    explicit LoginCubit(Session &session, QObject *parent = nullptr);
    ~LoginCubit() override;

    // The texts of the sign-in fields (the screen writes them as typed).
    const QString &email() const { return _email; }
    const QString &password() const { return _password; }
    void setEmail(const QString &text) { _email = text; }
    void setPassword(const QString &text) { _password = text; }

    bool validEmail() const { return _validEmail; }
    bool validPass() const { return _validPass; }
    void setValidEmail(bool valid);
    void setValidPass(bool valid);

    // Restores the stored session into the session's user (none when
    // nothing is stored or the stored record cannot be read).
    static void onAppStart(Session &session);
    // The back office no longer takes the session's token (a 401 after
    // sign-in): the cashier is told in the screen's language and taken to
    // sign-in; the token and rights go, sales waiting for upload and parked
    // carts stay. Nothing happens when no session is in force.
    static void sessionEnded(Session &session);

    // Signs in: posts the credentials, stores the session and its token,
    // then (only then) makes it the current session and notes whether it
    // belongs to the same site as the one before; when the user has no open
    // shift, waits for the open-shift dialog. Gives true when a session was
    // opened. Refusals show the bar with the back office's "message" (else
    // "login_fail"), a 5xx the "server_trouble" bar, failures the error
    // dialog; all end in "LoginFailed" and false. The typed password is
    // forgotten when the attempt ends, whatever its outcome.
    QFuture<bool> login(QWidget *context, const LoginDTO &dto);

    // Signs out: clears the invoice bookkeeping (sales of the offline queue
    // are kept, and the cashier is told when some wait), marks the next
    // start as a first run, removes the stored session and the token (also
    // from currentUser), drops the held start-up data (rights fail closed
    // until the next cashier's own data is loaded), empties the sign-in form
    // of every sign-in holder, and replaces the current route with the
    // sign-in screen.
    QFuture<void> logout(QWidget *context);

    // Empties the typed e-mail and password and their validity flags.
    void forgetCredentials();

    // Whether the new session belongs to the same site as the old one: both
    // known and equal. An unknown site is never the same site.
    static bool isSameSite(const std::optional<UserModel> &before, const UserModel &after);

    // The screens install the pop-ups (the holder has none of its own).
    void setPrompts(LoginPrompts prompts) { _prompts = std::move(prompts); }

private:
    Session &_session;
    static QFuture<void> openShift(const QPointer<LoginCubit> &self, QWidget *context);
    void fail(const QWidget *context, const std::optional<QString> &error);

    QString _email;
    QString _password;
    bool _validEmail = false;
    bool _validPass = false;
    LoginPrompts _prompts;
};
