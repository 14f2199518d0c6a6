#pragma once

#include <QList>
#include <QPointer>
#include <optional>

#include "printer_link/network_discovery.h"
#include "printer_link/printer_manager.h"

class QTcpSocket;

// A receipt printer reached over raw TCP (port 9100 unless another is given).
// Writes go out in chunks of IntParsing::chunkSize bytes, each one handed to
// the system only once the previous one has been taken in, so a large raster
// image never sits in one huge buffer.
//
// Connection attempts and stalled writes end after a time-out instead of
// waiting for the operating system (minutes for an absent host): a cashier
// should hear about a switched-off printer in seconds.
//
// A write counts only once the printer has answered a status request
// (DLE EOT 1) sent after the job: a printer answers it only after it has
// taken in the bytes before it. The kernel's socket buffer takes a whole
// receipt from a printer that has stalled, so "the bytes left" proves nothing.
class NetworkPrinterManager : public PrinterManager
{
    Q_OBJECT
public:
    static constexpr int defaultConnectTimeoutMs = 10000;
    static constexpr int defaultWriteTimeoutMs = 30000;
    static constexpr int defaultStatusTimeoutMs = 10000;
    // The real-time status request a job is confirmed with.
    static inline const QByteArray statusRequest = QByteArrayLiteral("\x10\x04\x01");

    // port: the given port; without one the printer's own port, else 9100.
    explicit NetworkPrinterManager(POSPrinterPtr printer, std::optional<int> port = std::nullopt,
                                   QObject *parent = nullptr);
    ~NetworkPrinterManager() override;

    // 1 once connected; 2 for any failure (refused, unreachable, timed out).
    QFuture<ConnectionResponse> connect() override;
    // 1 when every byte was taken in and the printer answered the status
    // request sent after them; 7 for any failure (no connection, refused,
    // closed mid-job, stalled, no answer to the status request).
    QFuture<ConnectionResponse> writeBytes(const QByteArray &bytes, bool disconnect = false) override;
    // Sends what is still buffered, closes the connection; always 1.
    QFuture<ConnectionResponse> disconnect() override;

    void setTimeouts(int connectMs, int writeMs, int statusMs = defaultStatusTimeoutMs);
    // Why the last operation failed, in plain words (for the cashier's notice).
    const QString &lastError() const { return _lastError; }

    // The printers of the machine's subnet that accept connections on the
    // scan port; id, name and address are the IPv4 address, no port.
    static QFuture<QList<POSPrinterPtr>> discover(const NetworkScanOptions &options = {});

private:
    void send(const QByteArray &bytes, bool disconnectAfter,
              const std::shared_ptr<QPromise<ConnectionResponse>> &promise);
    void dropSocket();

    QPointer<QTcpSocket> _socket;
    int _connectTimeoutMs = defaultConnectTimeoutMs;
    int _writeTimeoutMs = defaultWriteTimeoutMs;
    int _statusTimeoutMs = defaultStatusTimeoutMs;
    QString _lastError;
};
