#include "printer_link/usb_service.h"

#include <cups/cups.h>

#include "base/log.h"
#include "base/future_anchor.h"
#include "printer_link/network_discovery.h"

namespace {

struct SpoolerListing
{
    struct Entry
    {
        QString name;
        QString url;
    };
    QList<Entry> printers;
    QString error; // empty when the spooler answered
};

QString option(const cups_dest_t &dest, const char *name)
{
    const char *value = cupsGetOption(name, dest.num_options, dest.options);
    return value ? QString::fromUtf8(value) : QString();
}

// Runs on a worker thread: libcups calls block until the scheduler answers.
SpoolerListing listDestinations()
{
    SpoolerListing listing;
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // cupsGetDests2 answers 0 both for "no printers" and "no scheduler".
    if (count == 0 && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
        listing.error = QString::fromUtf8(cupsLastErrorString());
    for (int i = 0; i < count; ++i) {
        const cups_dest_t &dest = dests[i];
        if (option(dest, "printer-is-accepting-jobs") == QLatin1String("false"))
            continue;
        SpoolerListing::Entry entry;
        entry.url = option(dest, "device-uri");
        if (entry.url.isEmpty())
            entry.url = option(dest, "printer-uri-supported");
        entry.name = QString::fromUtf8(dest.name);
        if (dest.instance)
            entry.name += QLatin1Char('/') + QString::fromUtf8(dest.instance);
        if (entry.name.isEmpty())
            entry.name = entry.url;
        listing.printers.append(entry);
    }
    cupsFreeDests(count, dests);
    return listing;
}

} // namespace

QFuture<QList<POSPrinterPtr>> USBService::findUSBPrinter()
{
    return runOffUiThread(listDestinations)
        // The anchor, not the application object: the spooler may answer
        // after the application object is gone, and a continuation whose
        // context has died crashes.
        .then(futureAnchor(), [](const SpoolerListing &listing) {
            if (!listing.error.isEmpty()) {
                qCWarning(lcPrinting).noquote() << "the printer list cannot be read:" << listing.error;
                throw PrinterDiscoveryError("the printer list cannot be read: " + listing.error.toStdString());
            }
            QList<POSPrinterPtr> printers;
            for (const auto &entry : listing.printers) {
                auto printer = std::make_shared<USBPrinter>();
                printer->name = entry.name;
                printer->address = entry.url;
                printers.append(printer);
            }
            return printers;
        });
}
