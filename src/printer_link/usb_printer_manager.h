#pragma once

#include <QList>

#include "printer_link/printer_manager.h"

// A printer of the system's print spooler (CUPS on Linux), written to as raw
// jobs: every write is one job named "My Document" whose bytes reach the
// printer untouched. The spooler's calls block, so they run on a worker
// thread and their answers come back on the UI event loop.
//
// The queue name is handed to libcups as data only (it becomes part of an
// IPP request); it never reaches a shell or a command line.
class USBPrinterManager : public PrinterManager
{
    Q_OBJECT
public:
    static inline const QString docName = QStringLiteral("My Document");

    explicit USBPrinterManager(POSPrinterPtr printer, QObject *parent = nullptr);

    // 1 when the spooler knows the queue; 7 when it does not (or cannot be
    // asked); 2 when the printer has no usable name.
    QFuture<ConnectionResponse> connect() override;
    // One raw job per call. 1 when the spooler accepted the whole job;
    // 5 the job could not be created, 3 the document could not be started,
    // 10 the bytes or the end of the document were refused (the job is then
    // cancelled, so no half receipt prints later); 8 when the printer could
    // not be opened at all.
    QFuture<ConnectionResponse> writeBytes(const QByteArray &bytes, bool disconnect = false) override;
    // Forgets the open printer; always 1, also when it never connected.
    QFuture<ConnectionResponse> disconnect() override;

    // The spooler printers that accept jobs (USBService::findUSBPrinter).
    static QFuture<QList<POSPrinterPtr>> discover();

private:
    QString queueName() const;
};
