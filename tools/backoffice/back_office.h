#pragma once

#include <QAbstractHttpServer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <functional>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>

class RealtimeServer;

// A local stand-in for the cloud back office: HTTPS on loopback with a
// test-only certificate, demo data from the JSON files in data/, and faults
// that tests switch on (a status, a stall, a malformed body, a dropped
// connection, a portal's HTML page), each also after the endpoint stored the
// record ("stored, reply lost"). Endpoints are registered by the route
// modules (routes_*.cpp).
class BackOffice : public QAbstractHttpServer
{
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    struct Request
    {
        QString method;          // "GET", "POST", "PUT" (a POST with _method=put), "DELETE"
        QString verb;            // the HTTP verb on the wire
        QString path;            // "/app/invoice"
        QUrlQuery query;
        QHash<QString, QString> headers; // lower-case names
        QByteArray body;
        Json json;               // body decoded (null when not JSON)
        QStringList args;        // the {placeholders} of the matched pattern
        QString token;           // the bearer token sent ("null" before sign-in)
    };

    struct Response
    {
        int status = 200;
        Json body = Json::object();
        QByteArray raw;          // sent as is when not empty
    };

    struct Fault
    {
        // Hold: the reply waits for releaseHeld(), as a slow back office's does.
        enum class Kind { Status, Stall, Malformed, Drop, Ok2xxGarbage, Hold };
        Kind kind = Kind::Status;
        int status = 500;
        Json body = Json::object();
        QByteArray raw;          // Status: sent instead of body when not empty
        // The endpoint does its work first (the record is stored), then the
        // fault answers in place of its reply: "stored, reply lost".
        bool afterStoring = false;
    };

    using Handler = std::function<Response(BackOffice &, const Request &)>;

    explicit BackOffice(QObject *parent = nullptr);
    ~BackOffice() override;

    // Listens on 127.0.0.1 (port 0: any free port). The realtime server
    // starts on realtimePort unless it is negative.
    bool start(quint16 port = 0, int realtimePort = 0);
    // Serves another certificate and key (PEM files) from the next start on.
    void setCertificateFiles(const QString &certPem, const QString &keyPem);
    quint16 port() const { return _port; }
    QString url() const; // "https://127.0.0.1:PORT"
    RealtimeServer *realtime() const { return _realtime.get(); }

    // Goes down as a back office whose host stopped: the port refuses new
    // connections and open ones are cut, so nothing more reaches it.
    // comeBack() listens on the same port again (false when it cannot).
    void goDown();
    bool comeBack();
    bool isDown() const { return _down; }

    // Registers a handler for METHOD and a path pattern; "{}" matches one segment.
    void route(const QString &method, const QString &pattern, Handler handler, bool needsToken = true);

    // Makes the next `count` requests matching METHOD PATH (after `skip`
    // matching ones pass) fail in the given way. An empty method matches any.
    void failNext(const QString &method, const QString &path, const Fault &fault, int count = 1, int skip = 0);
    void clearFaults();
    // Answers the requests a Hold fault kept waiting, in order: the endpoint
    // does its work now (unless it did it on arrival, afterStoring) and its
    // reply goes out; a client that left meanwhile gets nothing, the work is
    // still done. Unanswered (answer false): their connections are cut and
    // no work is done, as by a back office that never got to them. Gives
    // how many were waiting.
    int releaseHeld(bool answer = true);
    int heldCount() const { return int(_held.size()); }

    // Every request received, in order (tests read headers and bodies).
    const QList<Request> &requests() const { return _requests; }
    QList<Request> requestsTo(const QString &path) const;
    void clearRequests() { _requests.clear(); }

    // The demo data: one JSON document per file of data/ (by base name).
    Json &data(const QString &collection);
    // Reloads the demo data from disk, dropping every change.
    void reset();

    // Tokens the back office has issued, and the user each belongs to.
    QString issueToken(qint64 userId);
    std::optional<qint64> userOfToken(const QString &token) const;

    static QString dataDir();
    // The reply to a form the back office refuses: 422 with the fields' errors.
    static Response invalid(const Json &errors);
    // A field of a request body as text: a string as it is, any other value
    // as JSON, nothing when it is missing or null.
    static std::string text(const Json &body, const char *key);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Route
    {
        QString method;
        QStringList segments;
        Handler handler;
        bool needsToken;
    };
    struct PendingFault
    {
        QString method;
        QString path;
        Fault fault;
        int count;
        int skip;
    };

    void send(const QHttpServerRequest &request, QTcpSocket *socket, const Response &response);
    static void dropUnfinishedHandshakes(QTcpServer *server);
    // Runs the matching route; none when no route matches.
    std::optional<Response> handle(Request &r);
    static bool match(const Route &route, const QStringList &segments, QStringList *args);

    quint16 _port = 0;
    bool _down = false;
    QString _certPath;
    QString _keyPath;
    QList<Route> _routes;
    QList<PendingFault> _faults;
    QList<Request> _requests;
    QHash<QString, Json> _data;
    QHash<QString, qint64> _tokens;
    QList<QPointer<QTcpSocket>> _stalled;
    struct HeldReply
    {
        QPointer<QTcpSocket> socket;
        Request request;
        std::optional<Response> response; // the reply made on arrival (afterStoring)
    };
    QList<HeldReply> _held;
    std::unique_ptr<RealtimeServer> _realtime;
};

// Registers every endpoint module (back_office_routes.cpp).
void registerBackOfficeRoutes(BackOffice &backOffice);
