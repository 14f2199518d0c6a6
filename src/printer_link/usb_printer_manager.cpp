/*
 * Prints byte arrays as raw CUPS jobs and turns each libcups failure into a response code. The
 * public methods copy the queue name, bytes and connected flag into a worker-thread task, which
 * returns a JobOutcome. A continuation on the futureAnchor() context then stores the new connected
 * state in the manager and passes on the code. No spooler handle is kept between calls:
 * "connected" only records that the queue was found or the last job accepted.
 */
#include "printer_link/usb_printer_manager.h"

#include <QCoreApplication>
#include <QPointer>
#include <cups/cups.h>

#include "base/log.h"
#include "base/future_anchor.h"
#include "printer_link/usb_service.h"

namespace {

// What a worker task hands back: the response code for the caller and the connected state the
// manager should take over. The worker never touches the manager itself.
struct JobOutcome
{
    int code = ConnectionResponse::unknown;
    bool connected = false;
};

// A queue name that libcups can carry in a request: not empty, no control
// characters. Anything else is refused before the spooler is asked.
bool usableName(const QString &name)
{
    if (name.isEmpty() || name.size() > 1023)
        return false;
    return std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString lastCupsError() { return QString::fromUtf8(cupsLastErrorString()); }

// The rest of this namespace runs on a worker thread: every libcups call of
// one job uses that thread's own connection to the scheduler, so a job is
// always created, written and finished on one thread.
JobOutcome openPrinter(const QString &name)
{
    if (!usableName(name)) {
        qCWarning(lcPrinting) << "Error : the spooler printer has no usable name";
        return {ConnectionResponse::timeout, false};
    }
    // This only asks whether the queue exists. The record is freed at once, because later calls
    // address the queue by name.
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.toUtf8().constData(), nullptr);
    if (!dest) {
        qCWarning(lcPrinting) << "can not open" << name << lastCupsError();
        return {ConnectionResponse::printerNotConnected, false};
    }
    cupsFreeDests(1, dest);
    qCInfo(lcPrinting).noquote() << "szPrinterName: " + name;
    return {ConnectionResponse::success, true};
}

JobOutcome writeJob(const QString &name, const QByteArray &bytes, bool connected, bool disconnectAfter)
{
    // A manager that is already connected skips the lookup. After a failed job the flag is false,
    // so the next write looks the queue up again.
    if (!connected) {
        connected = openPrinter(name).connected;
        qCInfo(lcPrinting) << "connect()";
    }
    if (!connected) {
        qCWarning(lcPrinting) << "Error : the printer is not open:" << name;
        // The code from openPrinter is dropped here: a missing queue and an unusable name both
        // answer unknown on a write.
        return {ConnectionResponse::unknown, false};
    }
    const QByteArray queue = name.toUtf8();
    const QByteArray title = USBPrinterManager::docName.toUtf8();
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), title.constData(), 0, nullptr);
    if (job == 0) {
        qCWarning(lcPrinting).noquote() << "dwJob == 0" << lastCupsError();
        return {ConnectionResponse::printInProgress, false};
    }
    // Used on each failure after the job exists; without it a job with a missing or partial
    // document would stay behind in the queue.
    auto cancel = [&] { cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 0); };
    // The raw format keeps the spooler's filters away from the ESC/POS bytes. The final 1 marks
    // this as the job's last document.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE) {
        qCWarning(lcPrinting).noquote() << "StartPagePrinter == 0" << lastCupsError();
        cancel();
        return {ConnectionResponse::printerNotSelected, false};
    }
    // Empty input skips the write, yet the document is still started and finished.
    if (!bytes.isEmpty()
        && cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size())) != HTTP_STATUS_CONTINUE) {
        qCWarning(lcPrinting).noquote() << "WritePrinter == 0" << lastCupsError();
        // The document request is still open on this thread's connection, so it is ended before
        // the cancel request goes out on the same one.
        cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData());
        cancel();
        return {ConnectionResponse::printerNotWritable, false};
    }
    // The job is only queued once the scheduler accepts the end of the
    // document; a refusal here means nothing will print.
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
        qCWarning(lcPrinting).noquote() << "EndDocPrinter == 0" << lastCupsError();
        cancel();
        return {ConnectionResponse::printerNotWritable, false};
    }
    // Nothing is closed here; asking to disconnect just makes the manager forget the queue, so the
    // next write checks it again.
    return {ConnectionResponse::success, !disconnectAfter};
}

} // namespace

USBPrinterManager::USBPrinterManager(POSPrinterPtr printer, QObject *parent)
    : PrinterManager(std::move(printer), defaultPort, parent)
{
}

QString USBPrinterManager::queueName() const
{
    // Without a record or a name the result is empty, which usableName refuses before libcups is
    // called.
    return printer() && printer()->name ? *printer()->name : QString();
}

QFuture<ConnectionResponse> USBPrinterManager::connect()
{
    return runOffUiThread([queue = queueName()] { return openPrinter(queue); })
        .then(futureAnchor(), [this, alive = QPointer<USBPrinterManager>(this)](const JobOutcome &outcome) {
            // The manager may be destroyed while the worker is still busy. Its state is then left
            // alone, but the caller still gets the response code.
            if (alive)
                setConnected(outcome.connected);
            return ConnectionResponse(outcome.code);
        });
}

QFuture<ConnectionResponse> USBPrinterManager::writeBytes(const QByteArray &bytes, bool disconnectAfter)
{
    // Everything is captured by value, so the task stays valid without the manager and uses the
    // connected state as it was at the call.
    return runOffUiThread([queue = queueName(), bytes, connected = isConnected(), disconnectAfter] {
               return writeJob(queue, bytes, connected, disconnectAfter);
           })
        .then(futureAnchor(), [this, alive = QPointer<USBPrinterManager>(this)](const JobOutcome &outcome) {
            if (alive)
                setConnected(outcome.connected);
            return ConnectionResponse(outcome.code);
        });
}

QFuture<ConnectionResponse> USBPrinterManager::disconnect()
{
    setConnected(false);
    qCInfo(lcPrinting) << "disconnect";
    return answered(ConnectionResponse::success);
}

QFuture<QList<POSPrinterPtr>> USBPrinterManager::discover()
{
    return USBService::findUSBPrinter();
}
