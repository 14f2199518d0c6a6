/*
 * Queues the bytes of each printer command and writes them through one connection manager, a
 * single write at a time. A connection has to succeed before commands are accepted; each then
 * joins the pending bytes, and a finished write starts the next. The failure flag lasts from one
 * connect to the next and decides the result of disconnecting, which waits for the queue to empty.
 */
#include "printing/network_printer_client.h"
#include "base/future_anchor.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPointer>

#include "base/log.h"
#include "printer_link/network_printer_manager.h"

NetworkPrinterClient::NetworkPrinterClient(PrinterPaper paper, CapabilityProfile profile, QObject *parent)
    : QObject(parent), _generator(paper, std::move(profile)),
      _connectTimeoutMs(NetworkPrinterManager::defaultConnectTimeoutMs)
{
}

// Defined here because the header only forward-declares NetworkPrinterManager, and unique_ptr
// needs the complete type to delete it.
NetworkPrinterClient::~NetworkPrinterClient() = default;

bool NetworkPrinterClient::isConnected() const { return _manager && _manager->isConnected(); }

QFuture<ConnectionResponse> NetworkPrinterClient::connect(const QString &address)
{
    auto printer = NetWorkPrinter::fromScan(address);
    _manager = std::make_unique<NetworkPrinterManager>(printer, _port);
    _manager->setTimeouts(_connectTimeoutMs, _writeTimeoutMs, _statusTimeoutMs);
    _pending.clear();
    _writing = false;
    _failed = false;
    _closing.reset();
    // Continued on the application with a guard: the client may be gone by then.
    return _manager->connect().then(futureAnchor(), [this, alive = QPointer<NetworkPrinterClient>(this)](ConnectionResponse response) {
        if (!alive)
            return response;
        // Resetting also returns the generator's remembered styles to the defaults, so they match
        // the printer after a reconnect.
        if (response.isSuccess())
            send(_generator.reset());
        else
            _failed = true; // nothing of this ticket can reach the printer
        return response;
    });
}

void NetworkPrinterClient::image(const QImage &image) { send(_generator.imageRaster(image)); }

void NetworkPrinterClient::text(const QString &text, const PosStyles &styles) { send(_generator.text(text, styles)); }

void NetworkPrinterClient::feed(int lines) { send(_generator.feed(lines)); }

void NetworkPrinterClient::cut(PosCutMode mode) { send(_generator.cut(mode)); }

void NetworkPrinterClient::send(const QByteArray &bytes)
{
    // Once disconnect() has been called, further commands are refused even while earlier ones are
    // still being written.
    if (!isConnected() || _closing) {
        qCWarning(lcPrinting) << "printer command dropped: the network printer is not connected";
        _failed = true;
        return;
    }
    _pending += bytes;
    flush();
}

// One write at a time keeps the commands in call order on the wire.
void NetworkPrinterClient::flush()
{
    if (_writing)
        return;
    if (_pending.isEmpty()) {
        // Reached only with no write running and nothing pending. The continuation holds the
        // promise and a copy of the flag, so it does not need the client.
        if (_closing && !_closing->future().isFinished()) {
            auto closing = _closing;
            const bool failed = _failed;
            _manager->disconnect().then(futureAnchor(), [closing, failed](ConnectionResponse) {
                // A ticket whose connection failed, or lost a command, was not printed.
                closing->addResult(failed ? ConnectionResponse::printerNotConnected : ConnectionResponse::success);
                closing->finish();
            });
        }
        return;
    }
    _writing = true;
    // Takes everything gathered so far: if feed and cut are called while a text is being written,
    // both go out together in the next write.
    const QByteArray bytes = std::exchange(_pending, {});
    _manager->writeBytes(bytes).then(futureAnchor(), [this, alive = QPointer<NetworkPrinterClient>(this)](ConnectionResponse response) {
        if (!alive)
            return;
        _writing = false;
        if (!response.isSuccess()) {
            _failed = true;
            // After a failed write the queued rest is discarded, leaving flush() free to complete
            // a waiting disconnect.
            _pending.clear();
        }
        flush();
    });
}

QFuture<ConnectionResponse> NetworkPrinterClient::disconnect()
{
    if (!_manager)
        return QtFuture::makeReadyFuture(ConnectionResponse(ConnectionResponse::success));
    // Repeated calls share one promise and get the same result.
    if (!_closing) {
        _closing = std::make_shared<QPromise<ConnectionResponse>>();
        _closing->start();
        flush();
    }
    return _closing->future();
}

QString NetworkPrinterClient::lastError() const
{
    return _manager ? _manager->lastError() : QString();
}
