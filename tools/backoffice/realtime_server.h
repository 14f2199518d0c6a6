#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <nlohmann/json.hpp>

class QWebSocket;
class QWebSocketServer;

// A small Pusher-protocol server over wss: it greets each connection,
// confirms subscriptions, answers pings and broadcasts events to the
// subscribers of a channel.
class RealtimeServer : public QObject
{
    Q_OBJECT
public:
    RealtimeServer(const QSslCertificate &cert, const QSslKey &key, QObject *parent = nullptr);
    ~RealtimeServer() override;

    bool start(quint16 port = 0);
    quint16 port() const;

    // Sends {"event", "channel", "data": <JSON text of {"data": payload}>} to
    // every client subscribed to the channel. Returns how many got it.
    int broadcast(const QString &channel, const QString &event, const nlohmann::ordered_json &payload);
    // Sends a raw text frame to every client (tests of bad frames).
    void sendRaw(const QString &text);
    // Closes every connection (tests of reconnection).
    void dropAll();

    // Accepts every new connection and closes it at once (a server that
    // accepts and drops); counts the connections it accepted.
    void setDropOnConnect(bool drop) { _dropOnConnect = drop; }
    int connectionsAccepted() const { return _accepted; }

    int clientCount() const;
    QStringList subscriptions() const;
    int pongsReceived() const { return _pongs; }

Q_SIGNALS:
    void subscribed(const QString &channel);

private:
    struct Client
    {
        QPointer<QWebSocket> socket;
        QStringList channels;
    };
    void onText(QWebSocket *socket, const QString &text);

    QWebSocketServer *_server;
    QList<Client> _clients;
    int _pongs = 0;
    int _accepted = 0;
    bool _dropOnConnect = false;
};
