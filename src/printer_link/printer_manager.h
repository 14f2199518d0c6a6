#pragma once

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QString>

#include "printer_link/connection_response.h"
#include "printer_link/pos_printer.h"

// What every printer transport offers: connect, write a finished ESC/POS
// byte stream, disconnect. Each operation completes on the UI event loop with
// a ConnectionResponse and never fails with an exception. A manager serves
// one print job at a time.
//
// Note: the members named connect/disconnect hide QObject's static ones inside
// the managers; use QObject::connect there.
class PrinterManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultPort = 9100;

    PrinterManager(POSPrinterPtr printer, int port, QObject *parent = nullptr);

    bool isConnected() const { return _isConnected; }
    const QString &address() const { return _address; }
    int port() const { return _port; }
    const POSPrinterPtr &printer() const { return _printer; }

    virtual QFuture<ConnectionResponse> connect() = 0;
    // Writes the bytes, connecting first when not connected; closes the
    // connection afterwards when disconnect is true.
    virtual QFuture<ConnectionResponse> writeBytes(const QByteArray &bytes, bool disconnect = false) = 0;
    virtual QFuture<ConnectionResponse> disconnect() = 0;

protected:
    void setConnected(bool connected) { _isConnected = connected; }
    static QFuture<ConnectionResponse> answered(ConnectionResponse response);

private:
    POSPrinterPtr _printer;
    QString _address;
    int _port;
    bool _isConnected = false;
};
