#include "core/network/api_service.h"
#include "base/future_anchor.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QSslConfiguration>
#include <QTimer>
#include <QHash>
#include <QSet>
#include <QUrl>
#include <QThreadPool>
#include <cstring>
#include <memory>

#include "core/model/safe_json.h"
#include "core/session/session.h"

#include <QPointer>
#include "base/app_settings.h"
#include "base/log.h"

namespace {

using State = ApiClient::State;

} // namespace

struct ApiClient::State
{
    // The manager new calls go through. After a transport failure it is
    // retired: calls still running on it finish there, and it is deleted
    // once the last of them has.
    QNetworkAccessManager *manager = nullptr;
    QHash<QNetworkAccessManager *, int> running;
    QSet<QNetworkAccessManager *> retired;
    TrustAnchor trust;                       // none until start: nothing trusted
    QString server;                          // the back office's address, from start
    ApiClient::TokenProvider tokens;
    Session *session = nullptr;              // the "lang" header's language
    QMetaObject::Connection sessionGone;     // forgets `session` when it goes
    std::function<void()> sessionRefused;

    // Calls still open end as failures before their replies go.
    void closeAll()
    {
        QList<QNetworkAccessManager *> managers(retired.cbegin(), retired.cend());
        if (manager)
            managers << manager;
        for (QNetworkAccessManager *m : managers)
            for (QNetworkReply *reply : m->findChildren<QNetworkReply *>())
                reply->abort();
        for (QNetworkAccessManager *m : std::as_const(retired))
            delete m;
        retired.clear();
        running.clear();
        delete manager;
        manager = nullptr;
        QObject::disconnect(sessionGone);
    }
};

namespace {

void sessionRefused(const std::weak_ptr<State> &weak)
{
    const auto state = weak.lock();
    // After the call's own continuations: the caller's failure comes first.
    if (state && state->sessionRefused)
        QTimer::singleShot(0, QCoreApplication::instance(), [weak] {
            if (const auto s = weak.lock(); s && s->sessionRefused)
                s->sessionRefused();
        });
}

void retire(State &c, QNetworkAccessManager *manager)
{
    if (!manager)
        return;
    if (c.running.value(manager) > 0) {
        c.retired.insert(manager);
        return;
    }
    c.running.remove(manager);
    manager->deleteLater();
}

void newManager(State &c)
{
    retire(c, c.manager);
    c.manager = new QNetworkAccessManager;
    c.manager->setAutoDeleteReplies(false);
}

void callStarted(State &c, QNetworkAccessManager *manager)
{
    ++c.running[manager];
}

void callEnded(State &c, QNetworkAccessManager *manager)
{
    if (--c.running[manager] > 0)
        return;
    c.running.remove(manager);
    if (c.retired.remove(manager))
        manager->deleteLater();
}

// A request body that can be read once and never rewound. Qt re-sends a
// request by itself when a kept connection closes before the reply; it
// must rewind the body for that, so with this body it reports an error
// instead, and a post that may have reached the back office is never
// repeated behind the program's back.
class OneShotBody : public QIODevice
{
public:
    OneShotBody(QByteArray data, QObject *parent) : QIODevice(parent), _data(std::move(data))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return _data.size() - _pos; }
    qint64 size() const override { return _data.size(); }

protected:
    qint64 readData(char *out, qint64 max) override
    {
        if (_pos >= _data.size())
            return -1;
        const qint64 n = std::min<qint64>(max, _data.size() - _pos);
        std::memcpy(out, _data.constData() + _pos, size_t(n));
        _pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray _data;
    qint64 _pos = 0;
};

enum class Timeout { None, Connect, Receive };

// Bodies above this size are parsed on a worker thread, so the window keeps
// drawing while a big catalogue is read.
constexpr qsizetype kParseOffThreadBytes = 256 * 1024;

CallFailure callFailureOf(TransportException::Kind kind, int status)
{
    if (status > 0)
        return CallFailure::Status;
    switch (kind) {
    case TransportException::Kind::ConnectTimeout: return CallFailure::ConnectTimeout;
    case TransportException::Kind::ReceiveTimeout: return CallFailure::ReceiveTimeout;
    case TransportException::Kind::BadCertificate: return CallFailure::BadCertificate;
    case TransportException::Kind::BadResponse: return CallFailure::BadResponse;
    case TransportException::Kind::Cancelled: return CallFailure::Cancelled;
    case TransportException::Kind::Connection: break;
    }
    return CallFailure::Connection;
}

// One call in flight. Its future always completes: when the call is dropped
// without an answer (the client torn down at exit, an abandoned parse) it
// fails with "Cancelled" rather than being cancelled, because Qt 6.4's
// .then()/.onFailed() chains read a result from a cancelled future.
struct PendingCall
{
    QPromise<ApiReply> promise;
    bool convert = true; // GET/POST give ApiException, update/delete TransportException
    bool done = false;
    // The session the call was made for, when there was one.
    bool forSession = false;
    QPointer<QObject> session;

    // A reply that arrives after its session is gone (a test's, torn down
    // with the call in flight) is nobody's: the call ends with OwnerGone, so
    // no continuation that takes the reply runs. (Not cancelled: Qt 6.4's
    // failure handlers read a result from a cancelled future.)
    bool endedWithSession()
    {
        if (!forSession || session)
            return false;
        promise.setException(std::make_exception_ptr(OwnerGone()));
        promise.finish();
        return true;
    }
    void succeed(ApiReply reply)
    {
        if (done)
            return;
        done = true;
        if (endedWithSession())
            return;
        promise.addResult(std::move(reply));
        promise.finish();
    }
    void fail(TransportException::Kind kind, QNetworkReply::NetworkError code, const QString &message, int status = 0)
    {
        if (done)
            return;
        done = true;
        if (endedWithSession())
            return;
        if (convert)
            promise.setException(std::make_exception_ptr(ApiException(message, callFailureOf(kind, status), status)));
        else
            promise.setException(std::make_exception_ptr(TransportException(kind, code, message)));
        promise.finish();
    }
    ~PendingCall()
    {
        fail(TransportException::Kind::Cancelled, QNetworkReply::OperationCanceledError, QStringLiteral("Cancelled"));
    }
};

// Parsed on the worker and handed over as it is: copies share it.
struct ParsedBody
{
    SharedJson body;
    bool isJson = false;
    bool tooDeep = false;
    bool tooManyKeys = false;
};

ParsedBody parseBody(const QByteArray &raw)
{
    ParsedBody out;
    if (raw.trimmed().isEmpty())
        return out;
    out.tooDeep = SafeJson::tooDeep(raw.constBegin(), raw.constEnd());
    if (out.tooDeep)
        return out;
    SafeJson::Refusal refusal = SafeJson::Refusal::None;
    auto *body = new Json(SafeJson::parseChecked(raw.constBegin(), raw.constEnd(), &refusal));
    out.tooManyKeys = refusal == SafeJson::Refusal::TooManyKeys;
    out.isJson = !body->is_discarded();
    if (!out.isJson) {
        delete body;
        return out;
    }
    if (raw.size() <= kParseOffThreadBytes) {
        out.body = SharedJson(std::shared_ptr<const Json>(body));
        return out;
    }
    // A big value is let go of on a worker too: freeing hundreds of
    // thousands of values holds a thread up for seconds.
    out.body = SharedJson(std::shared_ptr<const Json>(body, [](const Json *value) {
        QThreadPool::globalInstance()->start([value] { delete value; });
    }));
    return out;
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024 * 1024), 'g', 3);
}

bool accepts(int verbIndex, int status)
{
    // 0 = GET, 1 = POST, 2/3 = update and delete
    if (verbIndex == 0)
        return status != 401 && status != 403;
    if (verbIndex == 1)
        return status != 401;
    return true;
}

// A call refused before anything goes out.
QFuture<ApiReply> refusedCall(bool started, bool convert)
{
    // Nothing goes out in the clear, not even the token; nor before the
    // client knows whom to trust and whose token to send.
    const QString message = started ? QStringLiteral("Only https addresses are called")
                                    : QStringLiteral("The REST client is not started");
    qCWarning(lcNetwork) << message;
    const auto error = convert ? std::make_exception_ptr(ApiException(message))
                               : std::make_exception_ptr(TransportException(
                                     TransportException::Kind::Connection, QNetworkReply::ProtocolUnknownError, message));
    return QtFuture::makeExceptionalFuture<ApiReply>(error);
}

void addQuery(QUrl &url, const QUrlQuery &params)
{
    if (params.isEmpty())
        return;
    QUrlQuery merged(url);
    for (const auto &item : params.queryItems(QUrl::FullyEncoded))
        merged.addQueryItem(item.first, item.second);
    url.setQuery(merged);
}

// Trusts the back office's anchor only, follows no redirect, and carries the
// bearer token and the session's language.
QNetworkRequest backOfficeRequest(const State &c, const QUrl &url, const std::optional<QString> &token, bool withBody)
{
    QNetworkRequest request(url);
    request.setSslConfiguration(c.trust.backOffice());
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Authorization", "Bearer " + (token ? token->toUtf8() : QByteArray("null")));
    request.setRawHeader("lang", ApiService::headerLanguage(c.session ? c.session->language : QString()).toUtf8());
    request.setRawHeader("Accept", "application/json");
    if (withBody)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return request;
}

QNetworkReply *sendBody(QNetworkAccessManager &manager, QNetworkRequest &request, const QByteArray &body, bool asDelete)
{
    // Streamed from a body that cannot be rewound (see OneShotBody); the
    // length is given so Qt does not copy it into a buffer it could replay.
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto *upload = new OneShotBody(body, nullptr);
    QNetworkReply *reply = asDelete ? manager.sendCustomRequest(request, "DELETE", upload) : manager.post(request, upload);
    upload->setParent(reply);
    return reply;
}

// What the watchers of a call in flight saw before it ended.
struct ReplyWatch
{
    Timeout timeout = Timeout::None;
    bool connected = false;
    bool oversize = false;
};

void watchTime(QNetworkReply *reply, const std::shared_ptr<ReplyWatch> &watch)
{
    // Connect time-out: no TLS session and no request on the wire in time.
    auto *connectTimer = new QTimer(reply);
    connectTimer->setSingleShot(true);
    QObject::connect(connectTimer, &QTimer::timeout, reply, [reply, watch] {
        if (!watch->connected) {
            watch->timeout = Timeout::Connect;
            reply->abort();
        }
    });
    connectTimer->start(AppSettings::current().connectTimeoutMs);

    // Reply time-out: connected, but the back office stalls.
    auto *replyTimer = new QTimer(reply);
    replyTimer->setSingleShot(true);
    QObject::connect(replyTimer, &QTimer::timeout, reply, [reply, watch] {
        watch->timeout = Timeout::Receive;
        reply->abort();
    });
    auto markConnected = [connectTimer, replyTimer, watch] {
        if (watch->connected)
            return;
        watch->connected = true;
        connectTimer->stop();
        replyTimer->start(AppSettings::current().replyTimeoutMs);
    };
    QObject::connect(reply, &QNetworkReply::encrypted, reply, markConnected);
    QObject::connect(reply, &QNetworkReply::requestSent, reply, markConnected);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, markConnected);
}

// The size cap is checked as the bytes arrive (and against the announced
// length), so an oversized body is dropped early, never kept half-read.
void capSize(QNetworkReply *reply, const std::shared_ptr<ReplyWatch> &watch, qint64 cap)
{
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, watch, cap](qint64 received, qint64 total) {
        if (!watch->oversize && (received > cap || total > cap)) {
            watch->oversize = true;
            reply->abort();
        }
    });
}

// A body read (on the UI thread or a worker) ends its call: refused when
// its JSON is too deep or too wide, else the reply.
void completeCall(PendingCall &call, int status, QNetworkReply::NetworkError code, QByteArray raw, ParsedBody parsed)
{
    if (parsed.tooDeep) {
        qCWarning(lcNetwork) << "reply refused: JSON nested deeper than" << SafeJson::maxDepth << "levels";
        call.fail(TransportException::Kind::BadResponse, code,
                  QStringLiteral("The reply is not readable: its JSON is nested deeper than %1 levels.").arg(SafeJson::maxDepth));
        return;
    }
    if (parsed.tooManyKeys) {
        qCWarning(lcNetwork) << "reply refused: a JSON object of more than" << SafeJson::maxKeys << "members";
        call.fail(TransportException::Kind::BadResponse, code,
                  QStringLiteral("The reply is not readable: an object in it has more than %1 members.").arg(SafeJson::maxKeys));
        return;
    }
    ApiReply r;
    r.status = status;
    r.bytes = raw.size();
    // A JSON body is held once, as its value: its bytes go before the
    // continuations run.
    if (parsed.isJson)
        raw = QByteArray();
    else
        r.raw = std::move(raw);
    r.body = std::move(parsed.body);
    r.bodyIsJson = parsed.isJson;
    call.succeed(std::move(r));
}

// Ends a call when its reply has finished, however it finished.
struct CallEnd
{
    QNetworkReply *reply;
    std::shared_ptr<PendingCall> call;
    std::shared_ptr<ReplyWatch> watch;
    qint64 cap;
    int verbIndex;
    QNetworkAccessManager *manager;
    bool sentToken;
    std::weak_ptr<State> client;

    void operator()() const
    {
        reply->deleteLater();
        const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const bool gotStatus = statusAttr.isValid() && statusAttr.toInt() > 0 && watch->timeout == Timeout::None;
        const QNetworkReply::NetworkError code = reply->error();
        // A stalled handshake, a time-out or a dropped connection can leave
        // a dead connection in the manager's pool, where the next call would
        // wait on it: the next call starts on a fresh manager instead.
        if (const auto state = client.lock()) {
            if (!gotStatus && manager == state->manager)
                newManager(*state);
            callEnded(*state, manager);
        }
        if (watch->oversize) {
            qCWarning(lcNetwork) << "reply refused: larger than the limit of" << cap << "bytes";
            call->fail(TransportException::Kind::BadResponse, code,
                       QStringLiteral("The reply is larger than the limit of %1 MB.").arg(megabytes(cap)));
            return;
        }
        if (gotStatus)
            answered(statusAttr.toInt(), code);
        else
            notAnswered(code);
    }

    void answered(int status, QNetworkReply::NetworkError code) const
    {
        QByteArray raw = reply->readAll();
        if (status == 401 && sentToken)
            sessionRefused(client);
        if (!accepts(verbIndex, status)) {
            call->fail(TransportException::Kind::BadResponse, code,
                       QStringLiteral("The request returned an invalid status code of %1.").arg(status), status);
            return;
        }
        auto complete = [call = call, status, code](QByteArray raw, ParsedBody parsed) {
            completeCall(*call, status, code, std::move(raw), std::move(parsed));
        };
        if (raw.size() <= kParseOffThreadBytes) {
            ParsedBody parsed = parseBody(raw);
            complete(std::move(raw), std::move(parsed));
            return;
        }
        // A big body is parsed on a worker; the result is handed over on
        // the UI loop, where every continuation of the call expects it.
        runOffUiThread([raw] { return parseBody(raw); })
            .then(futureAnchor(), [complete, raw = std::move(raw)](ParsedBody parsed) mutable {
                complete(std::move(raw), std::move(parsed));
            });
    }

    // No status: a time-out, a refused certificate, a dropped connection.
    void notAnswered(QNetworkReply::NetworkError code) const
    {
        switch (watch->timeout) {
        case Timeout::Connect:
            call->fail(TransportException::Kind::ConnectTimeout, code, QStringLiteral("Connection TimeOut"));
            return;
        case Timeout::Receive:
            call->fail(TransportException::Kind::ReceiveTimeout, code, QStringLiteral("Receive TimeOut"));
            return;
        case Timeout::None:
            break;
        }
        const auto kind = code == QNetworkReply::SslHandshakeFailedError ? TransportException::Kind::BadCertificate
                          : code == QNetworkReply::OperationCanceledError ? TransportException::Kind::Cancelled
                                                                           : TransportException::Kind::Connection;
        call->fail(kind, code, reply->errorString());
    }
};

} // namespace

QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return e.toString();
    } catch (const TransportException &e) {
        return e.toString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Exception");
    }
}

ApiClient::ApiClient() : _state(std::make_shared<State>()) {}

ApiClient::~ApiClient()
{
    _state->closeAll();
}

void ApiClient::setSessionRefusedHandler(std::function<void()> handler)
{
    _state->sessionRefused = std::move(handler);
}

void ApiClient::start(TokenProvider tokens, Session &session)
{
    auto &c = *_state;
    c.tokens = std::move(tokens);
    // A session that goes first (a test's) is forgotten, not read after; one
    // handler for it however often the client is started on it.
    if (&session != c.session || !c.sessionGone) {
        QObject::disconnect(c.sessionGone);
        c.sessionGone = QObject::connect(session.context(), &QObject::destroyed,
                                         [weak = std::weak_ptr<State>(_state), gone = &session] {
                                             if (const auto s = weak.lock(); s && s->session == gone)
                                                 s->session = nullptr;
                                         });
    }
    c.session = &session;
    newManager(c);

    // The address and the trust anchor are installed before any request exists.
    c.server = AppSettings::current().apiServer;
    c.trust = TrustAnchor::fromSettings();
}

bool ApiClient::isStarted() const
{
    return _state->manager != nullptr;
}

const TrustAnchor &ApiClient::trust() const
{
    return _state->trust;
}

const QString &ApiClient::server() const
{
    return _state->server;
}

QString ApiClient::url(const QString &pathOrAddress) const
{
    return pathOrAddress.startsWith(QLatin1Char('/')) ? _state->server + pathOrAddress : pathOrAddress;
}

QString ApiService::headerLanguage(const QString &code)
{
    // A strict back office refuses anything else ("C" on a machine without a language).
    return code == QLatin1String("ar") ? QStringLiteral("ar") : QStringLiteral("en");
}

std::optional<QString> ApiService::serverAddressProblem(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty())
        return std::nullopt;
    return QStringLiteral("The server address \"%1\" is not an https address. Zorvi POS talks to the back office "
                          "only over https; correct \"api_server\" in the settings (or ZORVI_API_SERVER).")
        .arg(address);
}

void ApiService::addLiteralQueryItem(QUrlQuery &query, const QString &key, const QString &value)
{
    // QUrlQuery reads "%hh" in what it is given as an escape, and a back
    // office reads "+" as a space: escape both so the text arrives as typed.
    auto literal = [](QString text) {
        text.replace(QLatin1Char('%'), QLatin1String("%25"));
        text.replace(QLatin1Char('+'), QLatin1String("%2B"));
        return text;
    };
    query.addQueryItem(literal(key), literal(value));
}

QFuture<ApiReply> ApiClient::get(const QString &path, const QUrlQuery &params)
{
    return send(Verb::Get, url(path), params, {});
}

QFuture<ApiReply> ApiClient::post(const QString &path, const Json &body)
{
    return send(Verb::Post, url(path), {}, QByteArray::fromStdString(body.dump()));
}

QFuture<ApiReply> ApiClient::put(const QString &path, const Json &body)
{
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("_method"), QStringLiteral("put"));
    return send(Verb::Put, url(path), q, QByteArray::fromStdString(body.dump()));
}

QFuture<ApiReply> ApiClient::remove(const QString &path)
{
    return send(Verb::Delete, url(path), {}, QByteArrayLiteral("{}"));
}

QFuture<ApiReply> ApiClient::send(Verb verb, const QString &address, const QUrlQuery &params, const QByteArray &body)
{
    auto &c = *_state;
    const bool convert = verb == Verb::Get || verb == Verb::Post;

    QUrl url(address);
    if (!isStarted() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return refusedCall(isStarted(), convert);
    addQuery(url, params);
    // Built for this call only: no copy of the token outlives it here.
    const auto token = c.tokens ? c.tokens() : std::nullopt;
    QNetworkRequest request = backOfficeRequest(c, url, token, verb != Verb::Get);

    QNetworkAccessManager *manager = c.manager;
    QNetworkReply *reply = verb == Verb::Get ? manager->get(request)
                                             : sendBody(*manager, request, body, verb == Verb::Delete);
    callStarted(c, manager);

    auto call = std::make_shared<PendingCall>();
    call->convert = convert;
    call->forSession = c.session != nullptr;
    call->session = c.session ? c.session->context() : nullptr;
    call->promise.start();
    auto watch = std::make_shared<ReplyWatch>();
    const qint64 cap = AppSettings::current().maxReplyBytes;
    watchTime(reply, watch);
    capSize(reply, watch, cap);
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     CallEnd{reply, call, watch, cap, static_cast<int>(verb), manager, token.has_value(), _state});
    return call->promise.future();
}
