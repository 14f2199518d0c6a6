#pragma once

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QPromise>
#include <memory>

#include "printing/esc_pos_generator.h"
#include "printer_link/connection_response.h"

class NetworkPrinterManager;

// An ESC/POS printer on the network driven command by command (kitchen
// tickets, test prints): connect, then each command goes into the connection
// as it is called, in call order; disconnect after the last.
class NetworkPrinterClient : public QObject
{
    Q_OBJECT
public:
    NetworkPrinterClient(PrinterPaper paper, CapabilityProfile profile, QObject *parent = nullptr);
    ~NetworkPrinterClient() override;

    // Port 9100 unless set; tests use a free loopback port.
    void setPort(int port) { _port = port; }
    void setTimeouts(int connectMs, int writeMs, int statusMs)
    {
        _connectTimeoutMs = connectMs;
        _writeTimeoutMs = writeMs;
        _statusTimeoutMs = statusMs;
    }
    // Why the connection or the last write failed, in plain words.
    QString lastError() const;

    // 1 when connected (the printer is then initialised with ESC @), else 2.
    QFuture<ConnectionResponse> connect(const QString &address);
    bool isConnected() const;

    // Commands. Without a connection they are dropped (and logged).
    void image(const QImage &image);
    void text(const QString &text, const PosStyles &styles = {});
    void feed(int lines);
    void cut(PosCutMode mode = PosCutMode::full);
    // Completes once every command handed over before it has been sent (and
    // confirmed by the printer) and the connection is closed: 1, or 7 when a
    // command could not be sent, the connection never came up included.
    QFuture<ConnectionResponse> disconnect();

private:
    void send(const QByteArray &bytes);
    void flush();

    EscPosGenerator _generator;
    int _port = 9100;
    int _connectTimeoutMs;
    int _writeTimeoutMs = 30000;
    int _statusTimeoutMs = 10000;
    std::unique_ptr<NetworkPrinterManager> _manager;
    QByteArray _pending;
    bool _writing = false;
    bool _failed = false;
    std::shared_ptr<QPromise<ConnectionResponse>> _closing;
};
