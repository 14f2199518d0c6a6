#pragma once

#include <QFuture>
#include <QList>

#include "printer_link/pos_printer.h"

// The printers installed in the system's print spooler (CUPS on Linux).
class USBService
{
public:
    // The installed printers that accept jobs (a printer that does not say
    // counts as accepting), in the spooler's order: name = the queue name,
    // address = its device URL (the printer's URI when the spooler gives no
    // device). The spooler is asked off the UI thread; the list completes on
    // the UI event loop. Fails with PrinterDiscoveryError when the spooler
    // cannot be asked.
    static QFuture<QList<POSPrinterPtr>> findUSBPrinter();
};
