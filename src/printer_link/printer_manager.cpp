/*
 * Holds the state shared by the transports: a record without an address, or no record, leaves the
 * address text empty.
 */
#include "printer_link/printer_manager.h"

#include <QFuture>

PrinterManager::PrinterManager(POSPrinterPtr printer, int port, QObject *parent)
    : QObject(parent), _printer(std::move(printer)), _port(port)
{
    if (_printer && _printer->address)
        _address = *_printer->address;
}

QFuture<ConnectionResponse> PrinterManager::answered(ConnectionResponse response)
{
    return QtFuture::makeReadyFuture(response);
}
