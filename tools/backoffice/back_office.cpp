/*
 * Answers HTTPS requests from registered routes over JSON documents held in memory, and breaks
 * replies on demand for tests. handleRequest() decodes and logs a request, then looks for a
 * pending fault; without one, handle() finds the first matching route, checks the token and runs
 * the handler, and send() writes the reply. A request that no route matches ends in
 * missingHandler() with a 404. Held requests wait in _held until releaseHeld() answers or cuts
 * them. start() has to come first, as goDown() and comeBack() work with the port it stored.
 */
#include "back_office.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <utility>

#include "realtime_server.h"

// The back office's own folder (demo data, certificates), written at configure
// time into a unit of its own so this one compiles the same in every checkout.
const char *zorviBackOfficeDir();

namespace {
QString ownFile(QLatin1StringView relative) { return QString::fromUtf8(zorviBackOfficeDir()) + QLatin1Char('/') + relative; }
} // namespace

namespace {

// Gives the names that routes and faults are compared with; a verb outside the list becomes
// "OTHER".
QString methodName(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    default: return QStringLiteral("OTHER");
    }
}

// Empty parts are skipped, so "/app/invoice", "app/invoice" and "/app//invoice/" all give ["app",
// "invoice"]. Patterns and request paths both go through here, which keeps them comparable.
QStringList splitPath(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

BackOffice::BackOffice(QObject *parent) : QAbstractHttpServer(parent)
{
    reset();
    registerBackOfficeRoutes(*this);
}

// Runs while the base class still owns its servers, so the unfinished connections and their timers
// go before the servers do.
BackOffice::~BackOffice()
{
    for (QTcpServer *server : servers())
        dropUnfinishedHandshakes(server);
}

QString BackOffice::dataDir()
{
    return ownFile(QLatin1StringView("data"));
}

// The HTTP status is 422, while the "status" inside the body is 0.
BackOffice::Response BackOffice::invalid(const Json &errors)
{
    return {422, Json{{"status", 0}, {"message", "The given data was invalid."}, {"errors", errors}}, {}};
}

std::string BackOffice::text(const Json &body, const char *key)
{
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return {};
    // The string "5" and the number 5 both come out as 5, and true comes out as "true"; dump() on
    // a string would have added quotes.
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// Restores the documents but leaves tokens, faults and the request log as they are. References
// obtained from data() earlier are invalid afterwards.
void BackOffice::reset()
{
    _data.clear();
    const QDir dir(dataDir());
    for (const QFileInfo &fi : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile f(fi.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = f.readAll();
        // The key is the file name without its extension: users.json becomes "users". Malformed
        // JSON throws here, since parse() is called with exceptions on.
        _data.insert(fi.baseName(), Json::parse(bytes.constBegin(), bytes.constEnd()));
    }
}

// An unknown name inserts a null document and returns it, so callers check the type before they
// iterate. The reference is writable: changes last until reset().
BackOffice::Json &BackOffice::data(const QString &collection)
{
    return _data[collection];
}

bool BackOffice::start(quint16 port, int realtimePort)
{
    QFile certFile(_certPath.isEmpty() ? ownFile(QLatin1StringView("certs/server.pem")) : _certPath);
    QFile keyFile(_keyPath.isEmpty() ? ownFile(QLatin1StringView("certs/server.key")) : _keyPath);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return false;
    const QSslCertificate cert(certFile.readAll(), QSsl::Pem);
    const QSslKey key(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
    // Must come before listen(), which creates a TLS server only once a certificate is set up.
    // comeBack() relies on the same setup and does not read the files again.
    sslSetup(cert, key);
    _port = listen(QHostAddress::LocalHost, port);
    if (_port == 0)
        return false;
    // With a negative port _realtime stays null, and so does what realtime() returns. A realtime
    // server that cannot listen makes the whole start fail.
    if (realtimePort >= 0) {
        _realtime = std::make_unique<RealtimeServer>(cert, key);
        if (!_realtime->start(quint16(realtimePort)))
            return false;
    }
    return true;
}

// Data, tokens and faults stay in memory, so comeBack() carries on with them. Held requests stay
// queued too: a later releaseHeld() does their work but writes nothing to the cut connections.
void BackOffice::goDown()
{
    _down = true;
    for (QTcpServer *server : servers()) {
        server->close();
        dropUnfinishedHandshakes(server);
    }
    // Connections kept alive by the client are cut as well.
    for (QTcpSocket *socket : findChildren<QTcpSocket *>())
        socket->abort();
}

// Qt 6.4's TLS server keeps a handshake timer for every connection that has
// not finished its handshake, and when it fires on a closed server it reads
// the listening socket that close() destroyed. Deleting such a connection
// now removes its timer with it. These connections were never handed to the
// HTTP layer, so nothing else holds them.
void BackOffice::dropUnfinishedHandshakes(QTcpServer *server)
{
    // A plain TCP server has no handshakes to clean up.
    if (!qobject_cast<QSslServer *>(server))
        return;
    // findChildren() returns a list of its own, so deleting a child inside the loop does not
    // disturb the iteration. Encrypted sockets are spared, as their handshake is over.
    for (QSslSocket *socket : server->findChildren<QSslSocket *>(Qt::FindDirectChildrenOnly))
        if (!socket->isEncrypted())
            delete socket;
}

bool BackOffice::comeBack()
{
    // Already up: listening again would clash with the port in use.
    if (!_down)
        return true;
    // listen() gives 0 on failure. _down then stays true, so the call can be repeated.
    if (listen(QHostAddress::LocalHost, _port) != _port)
        return false;
    _down = false;
    return true;
}

void BackOffice::setCertificateFiles(const QString &certPem, const QString &keyPem)
{
    _certPath = certPem;
    _keyPath = keyPem;
}

QString BackOffice::url() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(_port);
}

void BackOffice::route(const QString &method, const QString &pattern, Handler handler, bool needsToken)
{
    _routes.append({method, splitPath(pattern), std::move(handler), needsToken});
}

// Entries are tried in the order they were added. With count 2 and skip 1, the first matching
// request passes, the next two fail, and the entry is gone.
void BackOffice::failNext(const QString &method, const QString &path, const Fault &fault, int count, int skip)
{
    _faults.append({method, path, fault, count, skip});
}

void BackOffice::clearFaults()
{
    _faults.clear();
}

int BackOffice::releaseHeld(bool answer)
{
    // The list is emptied before any handler runs, so a request held in the meantime joins a fresh
    // list and waits for the next release.
    const QList<HeldReply> held = std::exchange(_held, {});
    // Taken by value because handle() writes the matched arguments into the request.
    for (HeldReply h : held) {
        if (!answer) {
            if (h.socket)
                h.socket->abort();
            continue;
        }
        // A reply made on arrival is reused, so the work is not done twice. Otherwise handle()
        // runs now, past the fault list, so a pending fault cannot catch the request again.
        const Response response = h.response ? *h.response : handle(h.request).value_or(Response{404, Json{{"message", "Not Found"}}, {}});
        if (!h.socket || h.socket->state() != QAbstractSocket::ConnectedState)
            continue;
        // Its request was parsed long ago: the reply is written as it goes on
        // the wire, and the connection ends with it.
        const QByteArray body = response.raw.isEmpty() ? QByteArray::fromStdString(response.body.dump()) : response.raw;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Answer\r\n";
        head += "Content-Type: application/json\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
        h.socket->write(head + body);
        h.socket->flush();
    }
    // Counts the requests whose client had already left as well.
    return int(held.size());
}

QList<BackOffice::Request> BackOffice::requestsTo(const QString &path) const
{
    QList<Request> out;
    for (const auto &r : _requests)
        if (r.path == path)
            out.append(r);
    return out;
}

QString BackOffice::issueToken(qint64 userId)
{
    // User 7 gets "7|" followed by a random 64-bit number in hex.
    const QString token = QString::number(userId) + QLatin1Char('|')
                          + QString::number(QRandomGenerator::global()->generate64(), 16);
    _tokens.insert(token, userId);
    return token;
}

std::optional<qint64> BackOffice::userOfToken(const QString &token) const
{
    const auto it = _tokens.constFind(token);
    if (it == _tokens.constEnd())
        return std::nullopt;
    return *it;
}

// "{}" takes whatever stands in its place: the pattern "/app/invoice/{}" and the path
// "/app/invoice/12" give args ["12"]. On a mismatch args may already hold some segments, so the
// caller passes a fresh list for each route.
bool BackOffice::match(const Route &route, const QStringList &segments, QStringList *args)
{
    if (route.segments.size() != segments.size())
        return false;
    for (int i = 0; i < segments.size(); ++i) {
        if (route.segments[i] == QLatin1String("{}"))
            args->append(segments[i]);
        else if (route.segments[i] != segments[i])
            return false;
    }
    return true;
}

bool BackOffice::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    Request r;
    r.method = methodName(request.method());
    r.verb = r.method;
    r.path = request.url().path();
    r.query = request.query();
    // Lower-case keys make the "authorization" lookup below independent of how the client spelled
    // it. Of a repeated header the last value stays.
    for (const auto &h : request.headers())
        r.headers.insert(QString::fromLatin1(h.first).toLower(), QString::fromUtf8(h.second));
    r.body = request.body();
    // Parsing with exceptions off yields a discarded value for a body that is not JSON, an empty
    // one included; handlers see null instead.
    r.json = Json::parse(r.body.constBegin(), r.body.constEnd(), nullptr, false);
    if (r.json.is_discarded())
        r.json = nullptr;
    const QString auth = r.headers.value(QStringLiteral("authorization"));
    r.token = auth.startsWith(QLatin1String("Bearer ")) ? auth.mid(7) : QString();
    // The update verb travels as POST with _method=put.
    if (r.method == QLatin1String("POST") && r.query.queryItemValue(QStringLiteral("_method")) == QLatin1String("put"))
        r.method = QStringLiteral("PUT");
    // Logged before faults and routing, so requests that fail are in the log too. The copy holds
    // the rewritten method, but no args, as handle() fills those later.
    _requests.append(r);

    for (int i = 0; i < _faults.size(); ++i) {
        PendingFault &f = _faults[i];
        // The path is compared whole, without splitPath(), so a trailing slash makes a different
        // path here though not for a route.
        if ((!f.method.isEmpty() && f.method != r.method) || f.path != r.path)
            continue;
        if (f.skip > 0) {
            --f.skip;
            // A skipped request ends the search: it goes on to its route, and later entries for
            // the same path do not touch it.
            break;
        }
        // Copied because removeAt() below may destroy the entry f refers to.
        const Fault fault = f.fault;
        if (--f.count <= 0)
            _faults.removeAt(i);
        std::optional<Response> stored;
        // Only Hold keeps this reply for later; the other kinds discard it, and just the handler's
        // effect on the data remains.
        if (fault.afterStoring)
            stored = handle(r);
        switch (fault.kind) {
        case Fault::Kind::Status:
            send(request, socket, {fault.status, fault.body, fault.raw});
            return true;
        case Fault::Kind::Malformed:
            send(request, socket, {fault.status, {}, QByteArrayLiteral("{\"status\": 1, \"data\": [tr")});
            return true;
        case Fault::Kind::Ok2xxGarbage:
            // The status is 200 whatever the fault says, so a client has to notice the bad body by
            // itself.
            send(request, socket, {200, {}, QByteArrayLiteral("<html>proxy says hello</html>")});
            return true;
        case Fault::Kind::Stall:
            // Accept and never answer: the socket stays open until the client gives up.
            _stalled.append(socket);
            return true;
        case Fault::Kind::Hold:
            _held.append({QPointer<QTcpSocket>(socket), r, stored});
            return true;
        case Fault::Kind::Drop: {
            // The request was read whole; the connection goes away unanswered.
            QPointer<QTcpSocket> s(socket);
            // The cut waits for the next turn of the event loop, after this function has returned.
            // The guarded pointer covers a socket that is deleted before then.
            QTimer::singleShot(0, this, [s] {
                if (s)
                    s->abort();
            });
            return true;
        }
        }
    }

    if (const auto response = handle(r)) {
        send(request, socket, *response);
        return true;
    }
    // False makes Qt call missingHandler().
    return false;
}

std::optional<BackOffice::Response> BackOffice::handle(Request &r)
{
    const QStringList segments = splitPath(r.path);
    // Registration order decides between overlapping patterns, since the first match wins.
    for (const Route &route : std::as_const(_routes)) {
        QStringList args;
        if (route.method != r.method || !match(route, segments, &args))
            continue;
        // Checked before the handler, so a refused request changes no data, even under an
        // afterStoring fault.
        if (route.needsToken && !userOfToken(r.token))
            return Response{401, Json{{"message", "Unauthenticated."}}, {}};
        r.args = args;
        return route.handler(*this, r);
    }
    return std::nullopt;
}

void BackOffice::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    send(request, socket, {404, Json{{"message", "Not Found"}}, {}});
}

void BackOffice::send(const QHttpServerRequest &request, QTcpSocket *socket, const Response &response)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    // A non-empty raw replaces the JSON body, but the content type stays application/json, also
    // for the HTML page of Ok2xxGarbage.
    const QByteArray body = response.raw.isEmpty() ? QByteArray::fromStdString(response.body.dump())
                                                   : response.raw;
    responder.write(body, "application/json", QHttpServerResponder::StatusCode(response.status));
}
