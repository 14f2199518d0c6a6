#pragma once

// A receipt printer stand-in for the tests: a TCP listener on a loopback
// address and a free port that keeps every byte it receives. Like a real
// printer it answers the real-time status request DLE EOT n (10 04 n) with
// one status byte once it has taken everything sent before it; the requests
// are counted and left out of `received`. Its faults: `answerStatus` false
// takes the bytes but never answers (a stalled printer whose buffer still
// fills), `closeAfter` hangs up once that many bytes have arrived,
// `greeting` is sent unasked on every new connection.

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

class LoopbackPrinter : public QObject
{
public:
    explicit LoopbackPrinter(const QString &address = QStringLiteral("127.0.0.1"), quint16 port = 0)
    {
        if (!_server.listen(QHostAddress(address), port))
            qFatal("loopback printer cannot listen on %s:%d", qPrintable(address), int(port));
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = _server.nextPendingConnection()) {
                ++connections;
                _open.append(socket);
                if (!greeting.isEmpty())
                    socket->write(greeting);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { take(socket, socket->readAll()); });
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    if (socket->bytesAvailable() > 0)
                        take(socket, socket->readAll());
                    ++closed;
                    _open.removeOne(socket);
                    socket->deleteLater();
                });
            }
        });
    }

    ~LoopbackPrinter() override
    {
        // The server deletes its sockets after this object's members are gone:
        // nothing of theirs may call back here.
        for (QTcpSocket *socket : _server.findChildren<QTcpSocket *>())
            socket->disconnect(this);
    }

    quint16 port() const { return _server.serverPort(); }
    // Drops every open connection from the printer's side.
    void hangUp()
    {
        const QList<QTcpSocket *> open = _open; // closing may remove them from _open at once
        for (QTcpSocket *socket : open)
            socket->disconnectFromHost();
    }
    bool waitForBytes(qsizetype count, int ms = 10000)
    {
        return QTest::qWaitFor([&] { return received.size() >= count; }, ms);
    }

    QByteArray received;
    int connections = 0;
    int closed = 0;
    int statusRequests = 0;
    bool answerStatus = true;
    qsizetype closeAfter = -1;
    // Sent unasked as soon as a connection opens (a printer reporting its
    // status on its own): it answers no request sent later.
    QByteArray greeting;

private:
    // A status request is recognised at the end of what has arrived: the
    // sender waits for its answer, so nothing follows it until then.
    void take(QTcpSocket *socket, const QByteArray &bytes)
    {
        received += bytes;
        if (received.size() >= 3 && received.at(received.size() - 3) == 0x10 && received.at(received.size() - 2) == 0x04
            && uchar(received.back()) <= 4) {
            received.chop(3);
            ++statusRequests;
            if (answerStatus && socket->state() == QAbstractSocket::ConnectedState)
                socket->write(QByteArray(1, char(0x12))); // on line, no error
        }
        if (closeAfter >= 0 && received.size() >= closeAfter && socket->state() == QAbstractSocket::ConnectedState)
            socket->abort();
    }

    QTcpServer _server;
    QList<QTcpSocket *> _open;
};

// A loopback port that nothing listens on (taken free, then released).
inline quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// A loopback port that no host of 127.0.0.0/24 listens on. Port numbers are
// taken per address: one free on 127.0.0.1 may be held on 127.0.0.7 by
// another test's server, and a subnet scan must meet only the printers its
// own test made.
inline quint16 portQuietOnLoopbackSubnet()
{
    for (;;) {
        const quint16 port = closedPort();
        bool quiet = true;
        for (int host = 1; host <= 254 && quiet; ++host) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress(QStringLiteral("127.0.0.%1").arg(host)), port);
            quiet = !probe.waitForConnected(3000); // a closed loopback port refuses at once
        }
        if (quiet)
            return port;
    }
}
