#pragma once

#include <QFuture>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/dto/change_pass_dto.h"
#include "core/dto/login_dto.h"
#include "core/model/user_model.h"
#include "core/network/api_reply.h"
#include "core/utils/bounded_picture.h"

class ApiClient;
class AuthRepository;
class TrustAnchor;
class LocalStore;

// The store logo could not be taken; the earlier logo stays.
class LogoDownloadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What a sign-in reply means: a session, or a refusal with the text to show
// (the back office's "message", else the message key "login_fail").
struct LoginOutcome
{
    std::optional<UserModel> session;
    QString refusal;
    bool accepted() const { return session.has_value(); }
};

// Keeps the signed-in session: the sign-in and password calls, the session
// record under "user" (never with its token, which goes to the credential
// store), sign-out, and the store logo used by the receipts.
class UserRepository
{
public:
    static inline const QString userKey = QStringLiteral("user");
    static inline const QString logoKey = QStringLiteral("user_logo");
    // Logos are small pictures; a larger download is refused.
    static constexpr qint64 maxLogoBytes = 5 * 1024 * 1024;
    // What a logo may be for printouts to take it: at most maxLogoBytes, and
    // a shape no taller than 2.5 times its width (at the third of the paper,
    // or 200 of the page's 576 pixels, it never stands taller than the paper
    // is wide). A download is refused, and a stored logo left out, over it.
    static PictureBounds logoBounds();

    // Keeps the session in `store`; uses the given credential keeper, or one of its own.
    explicit UserRepository(LocalStore &store, AuthRepository *auth = nullptr);
    ~UserRepository();

    // POST "/app/login"; the caller judges the reply (readLoginReply).
    static QFuture<ApiReply> login(ApiClient &api, const LoginDTO &dto);
    // Update call "/api/update-password"; the caller judges the reply.
    static QFuture<ApiReply> changePass(ApiClient &api, const ChangePassDTO &dto);

    // Status 300 or more, or a body "status" equal to the number 0, is a
    // refusal. A 2xx body that is not a session with a token and a user
    // throws DataFormatError, as does a value of the wrong kind.
    static LoginOutcome readLoginReply(const ApiReply &reply);

    // The stored session, or none; remembered. A stored record that cannot
    // be read throws DataFormatError and stays stored.
    std::optional<UserModel> getUser();
    // Remembers and stores the session without its token. Throws
    // StorageError when the write did not reach the disk.
    void setUser(const UserModel &model);
    // Forgets and removes the stored session.
    void removeUser();
    const std::optional<UserModel> &user() const { return _user; }

    // After an accepted sign-in: the session under "user" and its token in
    // the credential store.
    QFuture<void> saveSession(const UserModel &model);
    // Sign-out: the next start is a first run, the session record and the
    // token are removed. Sales of the offline queue are not touched.
    QFuture<void> signOut();

    // Downloads the logo (https only: on the back office's host through its
    // trust anchor, on any other host through the system's roots; at most
    // maxLogoBytes) and stores its Base64 under "user_logo"
    // only when a 2xx reply carries a picture; otherwise fails with
    // LogoDownloadError and the earlier logo stays. No address: nothing changes.
    // With an owner, a logo arriving once it is gone (a sign-out: another
    // site may hold the store by then) is not stored either.
    QFuture<void> saveUserLogo(const std::optional<QString> &address, const TrustAnchor &trust, QObject *owner = nullptr);
    std::optional<QString> getUserLogo() const;

private:
    LocalStore *_store;
    AuthRepository *_auth;
    std::unique_ptr<AuthRepository> _ownAuth;
    std::optional<UserModel> _user;
};
