/*
 * Handles signing in, the session kept on this machine and the store's logo. A sign-in reply is
 * first judged by readLoginReply; saveSession then writes the user data to the local store and
 * hands the token to the AuthRepository, and signOut undoes both, token first. _user mirrors the
 * stored session in memory. The logo is downloaded apart from this, checked, and stored as Base64
 * text.
 */
#include "core/repository/user_repository.h"

#include "core/repository/local_store.h"
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QSslConfiguration>
#include <QUrl>

#include "core/network/api_service.h"
#include "core/repository/auth_repository.h"
#include "base/app_settings.h"
#include "base/future_anchor.h"
#include "core/utils/bounded_picture.h"
#include "base/log.h"

namespace {

QFuture<void> failed(const std::exception_ptr &error)
{
    return QtFuture::makeExceptionalFuture(error);
}

// An absent, empty or non-text message gives the fallback: {"message": ""} yields "login_fail".
QString messageOf(const Json &body)
{
    if (body.is_object()) {
        const auto it = body.find("message");
        if (it != body.end() && it->is_string() && !it->get<std::string>().empty())
            return toQString(*it);
    }
    return QStringLiteral("login_fail");
}

} // namespace

UserRepository::UserRepository(LocalStore &store, AuthRepository *auth) : _store(&store), _auth(auth)
{
    // A given AuthRepository is borrowed and must outlive this object; without one, an own
    // instance is created and _auth points into it.
    if (!_auth) {
        _ownAuth = std::make_unique<AuthRepository>();
        _auth = _ownAuth.get();
    }
}

UserRepository::~UserRepository() = default;

QFuture<ApiReply> UserRepository::login(ApiClient &api, const LoginDTO &dto)
{
    return api.post(QStringLiteral("/app/login"), dto.toJson());
}

QFuture<ApiReply> UserRepository::changePass(ApiClient &api, const ChangePassDTO &dto)
{
    return api.put(QStringLiteral("/api/update-password"), dto.toJson());
}

LoginOutcome UserRepository::readLoginReply(const ApiReply &reply)
{
    // The order of the checks matters: a refusal by HTTP status needs no readable session, so it
    // is settled before the body's form can raise an error.
    if (reply.status >= 300)
        return LoginOutcome{std::nullopt, messageOf(reply.body)};
    if (!reply.body->is_object())
        throw DataFormatError("data format error: the sign-in reply is not a session");
    // Only the number 0 refuses; any other value goes on to be read.
    const auto status = reply.body->find("status");
    // This is the body's own field, not the HTTP status. Both 0 and 0.0 refuse, while the text
    // "0", false or an absent field do not.
    if (status != reply.body->end() && status->is_number() && status->get<double>() == 0)
        return LoginOutcome{std::nullopt, messageOf(reply.body)};
    UserModel session = UserModel::fromJson(reply.body);
    if (!session.token || session.token->isEmpty() || !session.user)
        throw DataFormatError("data format error: the sign-in reply carries no token or no user");
    return LoginOutcome{std::move(session), {}};
}

std::optional<UserModel> UserRepository::getUser()
{
    std::optional<Json> stored;
    try {
        // Both ways the stored text can be unreadable become DataFormatError, so callers handle
        // one type. The throw comes before the assignment below, which leaves _user as it was.
        stored = _store->getMap();
    } catch (const Json::exception &) {
        throw DataFormatError("data format error: the stored session is not JSON");
    } catch (const StorageError &) {
        throw DataFormatError("data format error: the stored session is not a JSON map");
    }
    _user = stored ? std::optional<UserModel>(UserModel::fromJson(*stored)) : std::nullopt;
    return _user;
}

void UserRepository::setUser(const UserModel &model)
{
    // Set before the write, so the session is in force in memory even when storing it fails and
    // this throws.
    _user = model;
    if (!_store->saveMap(model.toJson()))
        throw StorageError("the session could not be stored");
}

void UserRepository::removeUser()
{
    _user.reset();
    if (!_store->removeData(userKey))
        throw StorageError("the stored session could not be removed");
}

QFuture<void> UserRepository::saveSession(const UserModel &model)
{
    if (!model.token || model.token->isEmpty())
        return failed(std::make_exception_ptr(DataFormatError("data format error: the session has no token")));
    try {
        // The token follows only once the user data is stored; a failure here returns early and
        // leaves the token store untouched.
        setUser(model);
    } catch (...) {
        return failed(std::current_exception());
    }
    return _auth->setToken(*model.token);
}

QFuture<void> UserRepository::signOut()
{
    // The token goes first: whatever else fails, the session cannot be reused.
    QFuture<void> tokenRemoved = _auth->removeToken();
    try {
        AuthRepository::setFirstTime(*_store, true);
        removeUser();
    } catch (...) {
        // Waits for the token removal before reporting the local error. If the removal failed as
        // well, the continuation is skipped and the removal's own error reaches the caller.
        return tokenRemoved.then([error = std::current_exception()] { std::rethrow_exception(error); });
    }
    return tokenRemoved;
}

std::optional<QString> UserRepository::getUserLogo() const
{
    const QVariant v = _store->getData(logoKey);
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

QFuture<void> UserRepository::saveUserLogo(const std::optional<QString> &address, const TrustAnchor &trust, QObject *owner)
{
    // No address is not an error: the future is already finished and a logo stored earlier stays.
    if (!address || address->trimmed().isEmpty())
        return QtFuture::makeReadyFuture();
    const QUrl url(address->trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return failed(std::make_exception_ptr(LogoDownloadError("the store logo address is not an https address")));

    QNetworkRequest request(url);
    // The back office's own host through its anchor, any other https host
    // through the system's roots and a host-name check.
    request.setSslConfiguration(trust.sslConfigurationFor(url));
    // Redirects are followed, but not from https down to http, so the scheme check above also
    // holds for where the download ends up.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setTransferTimeout(AppSettings::current().replyTimeoutMs);

    // One manager per download, without a parent: the finished handler deletes it, and the reply,
    // its child, goes with it.
    auto *manager = new QNetworkAccessManager;
    QNetworkReply *reply = manager->get(request);
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto oversize = std::make_shared<bool>(false);

    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, oversize](qint64 received, qint64 total) {
        // Stops as soon as either the bytes received or the announced size exceed the limit. A
        // server that announces no size gives total -1, so then only the received bytes count. The
        // flag must be set before abort(), which itself leads to the finished handler.
        if (received > maxLogoBytes || total > maxLogoBytes) {
            *oversize = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, manager, [reply, manager, promise, oversize, store = _store, storeAlive = _store->lifetime(),
                                                                      asker = QPointer<QObject>(owner ? owner : futureAnchor())] {
        manager->deleteLater();
        auto fail = [&](const QString &why) {
            qCWarning(lcNetwork) << "store logo not taken:" << why;
            promise->setException(std::make_exception_ptr(LogoDownloadError(why.toStdString())));
            promise->finish();
        };
        // Asked first, since an aborted reply also carries a network error and would otherwise be
        // reported as a failed download.
        if (*oversize)
            return fail(QStringLiteral("the store logo is larger than %1 MB").arg(maxLogoBytes / (1024 * 1024)));
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Without an HTTP answer, as after a timeout or a failed TLS handshake, the attribute is
        // empty and reads as 0; only then does errorString() tell the reason.
        if (status <= 0)
            return fail(QStringLiteral("the store logo could not be downloaded: ") + reply->errorString());
        if (status < 200 || status >= 300)
            return fail(QStringLiteral("the store logo could not be downloaded (HTTP %1)").arg(status));
        const QByteArray bytes = reply->readAll();
        if (bytes.size() > maxLogoBytes)
            return fail(QStringLiteral("the store logo is larger than %1 MB").arg(maxLogoBytes / (1024 * 1024)));
        // Checked from its header only (no pixel is decoded here, on the
        // UI thread): a picture within the bounds printouts take.
        QString why;
        if (!BoundedPicture::check(bytes, logoBounds(), &why))
            return fail(QStringLiteral("the store logo address did not give a picture we can print: ") + why);
        // The store is held as a plain pointer, so its lifetime token must be checked before
        // saveData touches it.
        if (storeAlive.expired())
            return fail(QStringLiteral("the store closed before the store logo arrived"));
        // Null once the owner has been destroyed, so a logo asked for by an ended session is not
        // stored.
        if (!asker)
            return fail(QStringLiteral("the till signed out before the store logo arrived"));
        try {
            if (!store->saveData(logoKey, QString::fromLatin1(bytes.toBase64())))
                return fail(QStringLiteral("the store logo could not be stored"));
        } catch (const std::exception &e) {
            return fail(QString::fromUtf8(e.what()));
        }
        promise->finish();
    });
    return promise->future();
}

// The limits work together: a picture of 4096 by 4096 keeps to the side limit but has 16,777,216
// pixels, twice the 8,388,608 set here.
PictureBounds UserRepository::logoBounds()
{
    PictureBounds b;
    b.maxBytes = maxLogoBytes;
    b.maxSide = 4096;
    b.maxPixels = 8LL * 1024 * 1024;
    b.maxTall = 2.5;
    b.maxWide = 16.0;
    return b;
}
