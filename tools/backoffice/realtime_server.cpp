/*
 * Speaks the server side of the Pusher protocol over secure WebSockets. Each accepted socket gets
 * an entry in _clients and a greeting; onText() then adds the channels it subscribes to, and
 * broadcast() picks its receivers by those channels. The entry goes when the socket disconnects.
 * Everything runs on signals, so an event loop has to be running.
 */
#include "realtime_server.h"

#include <QSslConfiguration>
#include <QWebSocket>
#include <QWebSocketServer>

using Json = nlohmann::ordered_json;

RealtimeServer::RealtimeServer(const QSslCertificate &cert, const QSslKey &key, QObject *parent)
    : QObject(parent), _server(new QWebSocketServer(QStringLiteral("zorvi-realtime"), QWebSocketServer::SecureMode, this))
{
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificate(cert);
    ssl.setPrivateKey(key);
    ssl.setPeerVerifyMode(QSslSocket::VerifyNone); // clients are not asked for certificates
    _server->setSslConfiguration(ssl);
    connect(_server, &QWebSocketServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is drained.
        while (QWebSocket *socket = _server->nextPendingConnection()) {
            socket->setParent(this);
            ++_accepted;
            // Such a connection raises _accepted but never enters _clients, so clientCount() does
            // not show it.
            if (_dropOnConnect) {
                socket->close();
                socket->deleteLater();
                continue;
            }
            _clients.append(Client{socket, {}});
            connect(socket, &QWebSocket::textMessageReceived, this,
                    [this, socket](const QString &text) { onText(socket, text); });
            connect(socket, &QWebSocket::disconnected, this, [this, socket] {
                // Also sweeps out entries whose socket has been deleted, which their guarded
                // pointers show as null.
                _clients.removeIf([socket](const Client &c) { return c.socket == socket || !c.socket; });
                socket->deleteLater();
            });
            // The protocol carries "data" as a string of JSON, not as an object, hence the dump()
            // inside the outer dump().
            const Json data{{"socket_id", "1234.5678"}, {"activity_timeout", 120}};
            socket->sendTextMessage(QString::fromStdString(
                Json{{"event", "pusher:connection_established"}, {"data", data.dump()}}.dump()));
        }
    });
}

RealtimeServer::~RealtimeServer() = default;

bool RealtimeServer::start(quint16 port)
{
    return _server->listen(QHostAddress::LocalHost, port);
}

quint16 RealtimeServer::port() const
{
    return _server->serverPort();
}

void RealtimeServer::onText(QWebSocket *socket, const QString &text)
{
    const Json frame = Json::parse(text.toStdString(), nullptr, false);
    // Broken JSON parses to a discarded value, which is no object, so such frames are ignored and
    // the connection stays open.
    if (!frame.is_object() || !frame.contains("event") || !frame["event"].is_string())
        return;
    const std::string event = frame["event"].get<std::string>();
    if (event == "pusher:subscribe" && frame.contains("data") && frame["data"].is_object()
        && frame["data"].contains("channel") && frame["data"]["channel"].is_string()) {
        const QString channel = QString::fromStdString(frame["data"]["channel"].get<std::string>());
        // A repeated subscription is confirmed again but stored once, so a broadcast reaches the
        // client a single time.
        for (auto &c : _clients)
            if (c.socket == socket && !c.channels.contains(channel))
                c.channels.append(channel);
        socket->sendTextMessage(QString::fromStdString(
            Json{{"event", "pusher_internal:subscription_succeeded"}, {"channel", channel.toStdString()}, {"data", "{}"}}
                .dump()));
        Q_EMIT subscribed(channel);
    } else if (event == "pusher:ping") {
        socket->sendTextMessage(QStringLiteral("{\"event\":\"pusher:pong\",\"data\":\"{}\"}"));
    } else if (event == "pusher:pong") {
        ++_pongs;
    }
}

int RealtimeServer::broadcast(const QString &channel, const QString &event, const Json &payload)
{
    // A payload of {"id":5} travels as the text {"data":{"id":5}} inside the frame's "data"
    // string, so the client decodes twice.
    const Json inner{{"data", payload}};
    const Json frame{{"event", event.toStdString()}, {"channel", channel.toStdString()}, {"data", inner.dump()}};
    const QString text = QString::fromStdString(frame.dump());
    int sent = 0;
    for (const auto &c : std::as_const(_clients))
        if (c.socket && c.channels.contains(channel)) {
            c.socket->sendTextMessage(text);
            ++sent;
        }
    return sent;
}

// Goes to clients without any subscription too, and the text is not checked.
void RealtimeServer::sendRaw(const QString &text)
{
    for (const auto &c : std::as_const(_clients))
        if (c.socket)
            c.socket->sendTextMessage(text);
}

void RealtimeServer::dropAll()
{
    for (const auto &c : std::as_const(_clients))
        if (c.socket)
            c.socket->abort();
}

int RealtimeServer::clientCount() const
{
    return int(_clients.size());
}

// Lists channels client by client, so one with two subscribers appears twice.
QStringList RealtimeServer::subscriptions() const
{
    QStringList out;
    for (const auto &c : _clients)
        out << c.channels;
    return out;
}
