/*
 * Prints over one TCP socket without blocking: it connects when needed, feeds the job to the
 * socket chunk by chunk, then sends a status request and takes a reply as confirmation. Results
 * come back as futures that the socket's signals and timers complete, so an event loop must run.
 * Connecting and sending each hang their handlers and a timer on a throwaway child of the socket,
 * whose "done" property lets only the first outcome count. The methods share the current socket,
 * the connected flag and the last error text.
 */
#include "printer_link/network_printer_manager.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <QTcpSocket>
#include <QTimer>

#include "base/log.h"
#include "base/future_anchor.h"
#include "printer_link/int_parsing.h"

namespace {

using Promise = QPromise<ConnectionResponse>;

int portOf(const POSPrinterPtr &printer, std::optional<int> given)
{
    // The caller's port wins, then the printer's own, then the default. The range is not checked
    // until connect().
    if (given)
        return *given;
    if (printer && printer->port)
        return *printer->port;
    return PrinterManager::defaultPort;
}

void answer(const std::shared_ptr<Promise> &promise, ConnectionResponse response)
{
    // The result must go in before finish(), since a finished promise takes no more results.
    promise->addResult(response);
    promise->finish();
}

} // namespace

NetworkPrinterManager::NetworkPrinterManager(POSPrinterPtr printer, std::optional<int> port, QObject *parent)
    : PrinterManager(printer, portOf(printer, port), parent)
{
}

NetworkPrinterManager::~NetworkPrinterManager()
{
    // The manager may go while one of its sockets is inside its own signal
    // (a job's last continuation runs in the socket's readyRead or
    // disconnected): a socket is therefore never deleted with it, but
    // silenced, closed and left to the event loop.
    for (QTcpSocket *socket : findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly)) {
        // Silenced first, because abort() can emit disconnected into handlers that use this
        // manager. Clearing the parent keeps the QObject destructor from deleting the socket as a
        // child.
        socket->disconnect();
        socket->setParent(nullptr);
        socket->abort();
        socket->deleteLater();
    }
}

void NetworkPrinterManager::setTimeouts(int connectMs, int writeMs, int statusMs)
{
    // Read whenever a timer starts, so a change reaches the next chunk of a running job but not a
    // timer already counting. The write limit also bounds the close in disconnect().
    _connectTimeoutMs = connectMs;
    _writeTimeoutMs = writeMs;
    _statusTimeoutMs = statusMs;
}

void NetworkPrinterManager::dropSocket()
{
    if (_socket) {
        // Throws away unsent bytes, unlike disconnect(), which lets them drain. Deletion is
        // deferred because this can run inside one of the socket's own signals.
        _socket->abort();
        _socket->deleteLater();
    }
    _socket = nullptr;
    setConnected(false);
}

QFuture<ConnectionResponse> NetworkPrinterManager::connect()
{
    dropSocket();
    // Checked before the cast to quint16 below, which would turn 65537 into port 1.
    if (address().isEmpty() || port() < 1 || port() > 65535) {
        qCWarning(lcPrinting) << "Error : no usable printer address or port" << port();
        _lastError = QStringLiteral("no usable printer address or port");
        return answered(ConnectionResponse::timeout);
    }

    auto promise = std::make_shared<Promise>();
    promise->start();
    auto *socket = new QTcpSocket(this);
    _socket = socket;
    // Handlers of the connecting phase live on this object and die with it.
    auto *phase = new QObject(socket);
    auto *timer = new QTimer(phase);
    timer->setSingleShot(true);

    auto finish = [this, socket, phase, promise](bool ok, const QString &why) {
        // An error, a timeout and a late connection can all report the same attempt, but the
        // promise may be answered only once.
        if (phase->property("done").toBool())
            return;
        phase->setProperty("done", true);
        // Deferred, since this code runs in a handler whose context is phase itself.
        phase->deleteLater();
        if (ok) {
            setConnected(true);
            // A printer that drops the connection is connected again by the next write.
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // A late signal from a socket that was since replaced must not mark the new
                // connection as lost.
                if (_socket == socket)
                    setConnected(false);
            });
        } else {
            qCInfo(lcPrinting).noquote() << "Error : connecting to the printer failed:" << why;
            _lastError = why;
            if (_socket == socket)
                dropSocket();
        }
        // A refused connection is also answered as timeout; the actual reason is kept in
        // _lastError.
        answer(promise, ok ? ConnectionResponse::success : ConnectionResponse::timeout);
    };
    QObject::connect(socket, &QTcpSocket::connected, phase, [finish] { finish(true, {}); });
    QObject::connect(socket, &QTcpSocket::errorOccurred, phase,
                     [finish, socket](QAbstractSocket::SocketError) { finish(false, socket->errorString()); });
    QObject::connect(timer, &QTimer::timeout, phase, [finish] { finish(false, QStringLiteral("timed out")); });
    // Started with the handlers already in place, so one limit covers both the name lookup and the
    // connection attempt.
    timer->start(_connectTimeoutMs);
    socket->connectToHost(address(), static_cast<quint16>(port()));
    return promise->future();
}

QFuture<ConnectionResponse> NetworkPrinterManager::writeBytes(const QByteArray &bytes, bool disconnectAfter)
{
    auto promise = std::make_shared<Promise>();
    promise->start();
    if (isConnected()) {
        send(bytes, disconnectAfter, promise);
    } else {
        // The connect answer is not examined: send() sees whether there is a connection.
        connect().then(futureAnchor(), [this, alive = QPointer<NetworkPrinterManager>(this), bytes, disconnectAfter,
                              promise](ConnectionResponse) {
            // The continuation is bound to futureAnchor() and not to this manager, which may be
            // gone by now, so no member may be touched before this test.
            if (!alive)
                return answer(promise, ConnectionResponse::printerNotConnected);
            send(bytes, disconnectAfter, promise);
        });
    }
    return promise->future();
}

void NetworkPrinterManager::send(const QByteArray &bytes, bool disconnectAfter, const std::shared_ptr<Promise> &promise)
{
    QTcpSocket *socket = _socket;
    // The socket's own state is tested too, not just the flag.
    if (!isConnected() || !socket || socket->state() != QAbstractSocket::ConnectedState) {
        qCWarning(lcPrinting).noquote() << "Error : printer" << address() << "is not connected";
        // Keeps the more exact reason that a failed connect() has just stored.
        if (_lastError.isEmpty())
            _lastError = QStringLiteral("the printer is not connected");
        answer(promise, ConnectionResponse::printerNotConnected);
        return;
    }
    qCInfo(lcPrinting).noquote() << "printer connection" << socket->peerAddress().toString() << socket->peerPort();

    // Progress of one job, shared by the handlers below; next is the index of the chunk to hand
    // over.
    struct Pump
    {
        QList<QByteArray> chunks;
        qsizetype next = 0;
        bool asked = false; // the status request is out
    };
    auto pump = std::make_shared<Pump>();
    // An empty job comes back as one empty piece. Dropping it leaves no chunks, so the job goes
    // straight to the status request.
    for (const QByteArray &chunk : IntParsing::chunkBy(bytes))
        if (!chunk.isEmpty())
            pump->chunks.append(chunk);

    auto *phase = new QObject(socket);
    auto *timer = new QTimer(phase);
    timer->setSingleShot(true);
    auto finish = [this, phase, promise, disconnectAfter](bool ok, const QString &why) {
        if (phase->property("done").toBool())
            return;
        // Set before dropSocket(), whose abort() can emit disconnected and would otherwise report
        // a second failure for this job.
        phase->setProperty("done", true);
        phase->deleteLater();
        if (!ok) {
            qCWarning(lcPrinting).noquote() << "Error : " + why;
            _lastError = why;
            dropSocket();
            // Answered last, because a continuation can run inside this call and delete the
            // manager.
            answer(promise, ConnectionResponse::printerNotConnected);
            return;
        }
        _lastError.clear();
        if (!disconnectAfter) {
            answer(promise, ConnectionResponse::success);
            return;
        }
        // The printer has already confirmed the job, so the outcome of closing does not change the
        // answer.
        disconnect().then(futureAnchor(), [promise](ConnectionResponse) { answer(promise, ConnectionResponse::success); });
    };
    // Hands the next chunk over once everything before it has been taken in;
    // after the last, asks the printer for its status.
    auto writeNext = [socket, pump, timer, finish, this] {
        // bytesWritten also fires for part of a chunk; waiting for zero keeps at most one chunk of
        // the job buffered. Once the request is out, its own bytesWritten stops here.
        if (socket->bytesToWrite() > 0 || pump->asked)
            return;
        // A job of 3000 bytes goes out as 1250, 1250 and 500; the next pass finds next == 3 and
        // asks for the status.
        if (pump->next == pump->chunks.size()) {
            pump->asked = true;
            socket->readAll(); // anything the printer said before the request is not its answer
            timer->start(_statusTimeoutMs);
            if (socket->write(statusRequest) != statusRequest.size())
                finish(false, socket->errorString());
            return;
        }
        const QByteArray &chunk = pump->chunks.at(pump->next++);
        // Restarts the single-shot timer, so the limit applies to each chunk and not to the whole
        // job.
        timer->start(_writeTimeoutMs);
        if (socket->write(chunk) != chunk.size())
            finish(false, socket->errorString());
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, phase, writeNext);
    QObject::connect(socket, &QTcpSocket::readyRead, phase, [socket, pump, finish] {
        if (!pump->asked)
            return; // unsolicited status bytes; left for the request's own drain
        // What the reply says is not examined; one byte is enough to confirm the job.
        if (!socket->readAll().isEmpty())
            finish(true, {});
    });
    QObject::connect(socket, &QTcpSocket::errorOccurred, phase,
                     [finish, socket](QAbstractSocket::SocketError) { finish(false, socket->errorString()); });
    // A close before the reply fails the job even when every chunk was sent.
    QObject::connect(socket, &QTcpSocket::disconnected, phase,
                     [finish] { finish(false, QStringLiteral("the printer closed the connection")); });
    QObject::connect(timer, &QTimer::timeout, phase, [finish, pump] {
        finish(false, pump->asked ? QStringLiteral("the printer did not confirm the job")
                                  : QStringLiteral("the printer stopped taking data"));
    });
    // Starts the chain; bytesWritten drives the later passes.
    writeNext();
}

QFuture<ConnectionResponse> NetworkPrinterManager::disconnect()
{
    QPointer<QTcpSocket> socket = _socket;
    // Forgotten before it has closed, so a new connect() can open another socket while this one
    // drains.
    _socket = nullptr;
    setConnected(false);
    if (!socket)
        return answered(ConnectionResponse::success);

    auto promise = std::make_shared<Promise>();
    promise->start();
    auto closed = [socket, promise] {
        if (promise->future().isFinished())
            return;
        if (socket) {
            socket->abort();
            socket->deleteLater();
        }
        answer(promise, ConnectionResponse::success);
    };
    // A socket that is already closed will emit no disconnected signal to wait for.
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        closed();
        return promise->future();
    }
    // disconnectFromHost sends what is still buffered, then closes both ways.
    QObject::connect(socket, &QTcpSocket::disconnected, this, closed);
    // Bounds the wait when the printer stops taking data; what is still buffered is then
    // discarded.
    QTimer::singleShot(_writeTimeoutMs, socket, closed);
    socket->disconnectFromHost();
    if (socket && socket->state() == QAbstractSocket::UnconnectedState)
        closed();
    return promise->future();
}

QFuture<QList<POSPrinterPtr>> NetworkPrinterManager::discover(const NetworkScanOptions &options)
{
    // Runs only when the scan succeeds; a PrinterDiscoveryError passes through to the returned
    // future.
    return findNetworkPrinter(options).then([](const QStringList &ips) {
        QList<POSPrinterPtr> printers;
        for (const QString &ip : ips)
            printers.append(NetWorkPrinter::fromScan(ip));
        return printers;
    });
}
