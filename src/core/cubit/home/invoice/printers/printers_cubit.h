#pragma once

#include <QFuture>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QImage;

#include "core/cubit/cubit.h"
#include "core/cubit/home/invoice/print_request.h"
#include "core/cubit/home/invoice/printers/network_ticket_printer.h"
#include "core/cubit/home/invoice/printers/print_steps.h"
#include "core/cubit/home/invoice/printers/printers_feedback.h"
#include "printing/printer_paper.h"
#include "core/helpers/invoice/receipt_data.h"
#include "core/model/tables/order.h"
#include "printer_link/connection_response.h"
#include "printer_link/pos_printer.h"
#include "printer_link/subnet_scanner.h"

class PrinterManager;
class Session;
class LocalStore;

// The app-wide printing state: the printers found by the last scan, the
// chosen printer (kept across restarts once a connection to it worked) and
// every print job. A sale is saved
// before it reaches here; printing runs after it and never holds the
// cashier up. Jobs run one after another in the order handed over: a sale
// finished while another prints waits for its turn, it is never dropped.
// A printout that fails says which printer and why and offers a reprint;
// nothing is printed again by itself.
//
// States: PrintersInitial, StartScanDevices (end of every scan), SelectDevice
// (a printer connected and chosen).
class PrintersCubit : public Cubit
{
    Q_OBJECT
public:
    // "Every category" in the printer-to-category map.
    static constexpr qint64 allCategories = 123123;
    // The method id of cash: a sale paid partly in cash opens the drawer.
    static inline const QString cashMethodId = QStringLiteral("2");

    explicit PrintersCubit(Session &session, QObject *parent = nullptr);
    ~PrintersCubit() override;

    void setFeedback(PrintersFeedback *feedback); // not owned; null: silent
    // How the subnet scan probes (tests keep it on the loopback network).
    void setScanOptions(NetworkScanOptions options) { _scanOptions = std::move(options); }
    // The port of network printers that have none of their own (9100).
    void setNetworkPort(int port) { _network.port = port; }
    // Time limits of network printers: connect, a stalled write, the status answer.
    void setTimeouts(int connectMs, int writeMs, int statusMs);
    // Renders an HTML printout to PNG (the headless browser unless set).
    void setHtmlRenderer(std::function<QFuture<QByteArray>(const QString &html)> renderer);

    const std::shared_ptr<POSPrinter> &selectedPrinter() const { return _selected; }
    const QList<POSPrinterPtr> &usbPrinters() const { return _usbPrinters; }
    const QList<POSPrinterPtr> &networkPrinters() const { return _networkPrinters; }
    QList<POSPrinterPtr> &networkPrinters() { return _networkPrinters; }
    const QList<bool> &invoiceSettings() const { return _invoiceSettings; }
    bool isPrinting() const { return _printing; }
    bool firstConnection() const { return _firstConnection; }
    // Jobs waiting behind the running one.
    qsizetype waitingJobs() const { return _jobs.size(); }

    // The lists were edited by a screen (a manual printer added): the views redraw.
    void listChanged() { emitState(QStringLiteral("StartScanDevices")); }

    // Rescans (no permissions to ask on the desktop).
    QFuture<void> init();
    QFuture<void> onStartScan();
    // Connects the printer and, when that works, makes it the chosen one and
    // prints the connection receipt on it. The chosen object again: nothing.
    QFuture<void> connect(const POSPrinterPtr &printer);
    // The sale's receipt with its copies, drawer pulse and kitchen tickets, or
    // the day's sales report. `printer` (picked in the printers list) becomes
    // the chosen printer; without it the chosen one prints.
    // Completes when the job has ended (queued jobs complete in order).
    QFuture<void> printInvoice(const PrintRequest &request, const ReceiptData &data, const POSPrinterPtr &printer = nullptr);
    // The connection receipt's page ("Box Opened!" / "Printer Connected!").
    static QString connectedReceipt(bool isSales);
    // The paper of the jobs: 80 mm for a stored 80 mm, else 58 mm.
    static PrinterPaper getPaper(LocalStore &store);
    // A kitchen ticket to a mapped network printer, on the stored paper.
    // address: "ip" (the printers' port) or "ip:port", as the category map keeps it.
    QFuture<ConnectionResponse> networkPrint(const QString &address, const QByteArray &png);
    QFuture<void> networkTestPrint(const QString &address);
    QFuture<void> testPrint(const POSPrinterPtr &printer);
    // A bare drawer pulse on the chosen printer after a sale left unprinted;
    // nothing without a printer, or unless the sale opens the drawer.
    QFuture<void> openDrawerAfter(const Invoice &sale);
    // The receipt as a one-page PDF in a private folder, handed to the
    // desktop; completes with the file's path (empty after a failure).
    QFuture<QString> showPDF(const Invoice &invoice, const ReceiptData &data);
    // A menu order's A4 quotation page as a one-page PDF in a private folder,
    // handed to the desktop; completes with the file's path (empty after a
    // failure, which is told like a failed printout).
    QFuture<QString> printQuotation(const Order &order, const ReceiptData &data);

    // The sale's receipt as the printer gets it: drawn, stamped with the
    // payment status when the switch says so, and followed by the drawer
    // pulse when `drawer` (opensDrawer). It reads no stored setting, so any
    // thread may call it (the jobs draw on the print thread). Throws when the
    // receipt cannot be drawn.
    static QByteArray receiptBytes(const Invoice &sale, PrinterPaper paper, const QList<bool> &settings,
                                   const ReceiptData &data, bool drawer);
    // The receipt as printed: drawn, grey, stamped when the stamp is on.
    static QImage receiptImage(const Invoice &sale, PrinterPaper paper, const QList<bool> &settings,
                               const ReceiptData &data);
    // Whether a sale's receipt opens the cash drawer: some of it was paid in
    // cash (an amount above 0) and the drawer switch in `store` is on.
    static bool opensDrawer(LocalStore &store, const Invoice &sale);

    // Kitchen-ticket groups of a sale: per category, in the order met, the
    // products that carry it.
    struct TicketGroup
    {
        Category category;
        QList<Product> products;
    };
    static QList<TicketGroup> ticketGroups(const QList<Product> &products);
    // The stored printer-to-category map (empty when unreadable).
    static QMap<QString, std::optional<qint64>> categoryMap(LocalStore &store);
    // The printer's name for the cashier: its name, else its address.
    static QString displayName(const POSPrinterPtr &printer);

private:
    struct Job;
    void runNext();
    QFuture<void> runJob(const std::shared_ptr<Job> &job);
    // The steps of a job, each run when the one before has ended: the
    // connection receipt of a printer just chosen; the sale's receipt with
    // its copies and drawer pulse, then its kitchen tickets; the day's sales.
    PrintSteps::Step connectionReceiptStep(PrinterManager *manager, bool isSales, PrinterPaper paper);
    QList<PrintSteps::Step> receiptSteps(const std::shared_ptr<Job> &job, PrinterManager *manager, PrinterPaper paper,
                                         const QList<bool> &settings, qint64 copies, const QString &name);
    PrintSteps::Step kitchenTicketsStep(const std::shared_ptr<Job> &job, const Invoice &sale, const TicketGroup &group,
                                        const QList<bool> &settings, PrinterManager *manager, PrinterPaper paper);
    PrintSteps::Step todaysSalesStep(const std::shared_ptr<Job> &job, PrinterManager *manager, PrinterPaper paper);
    PrinterManager *makeManager(const POSPrinterPtr &printer);
    QFuture<QByteArray> renderHtml(const QString &html);
    // Writes on the manager; a failure is told with a reprint that sends the
    // same bytes to the same printer once more.
    QFuture<ConnectionResponse> write(PrinterManager *manager, const QByteArray &bytes, const QString &what);
    void reprint(const POSPrinterPtr &printer, const QByteArray &bytes, const QString &what);
    // A page the browser draws (`png`), as the printer's bytes, written on
    // the manager; it fails with whichever of those steps failed.
    QFuture<void> writePage(PrinterManager *manager, QFuture<QByteArray> png, PrinterPaper paper, const QString &what);
    // The same, a failure told as that printout's failure on the printer.
    QFuture<void> printPage(PrinterManager *manager, QFuture<QByteArray> png, PrinterPaper paper, const QString &what);
    void toast(const QString &message);
    void failed(const QString &printer, const QString &why, std::function<void()> reprint);

    Session &_session;
    PrintersFeedback *_feedback = nullptr;
    NetworkScanOptions _scanOptions;
    NetworkPrintSettings _network;
    NetworkTicketPrinter _tickets;
    std::function<QFuture<QByteArray>(const QString &)> _renderer;
    std::shared_ptr<POSPrinter> _selected;
    QList<POSPrinterPtr> _usbPrinters;
    QList<POSPrinterPtr> _networkPrinters;
    QList<bool> _invoiceSettings;
    bool _printing = false;
    bool _firstConnection = false;
    QList<std::shared_ptr<Job>> _jobs;
};
