/*
 * Turns sales, day reports, test pages and quotations into printer output or PDF files, and keeps
 * the scan results and the chosen printer. A sale or report enters through printInvoice, waits in
 * _jobs, and is taken by runNext, which lets one job run at a time; runJob then builds a list of
 * steps around one PrinterManager, from connect through the writes to disconnect. Receipts and
 * kitchen tickets are drawn on the print thread, and results come back through futureAnchor() with
 * whileAlive guarding code that touches the holder. A manager has to be disconnected before it is
 * deleted, so the release comes last in each chain.
 */
#include "base/future_anchor.h"
#include "core/repository/print_settings.h"
#include "core/session/session.h"
#include "core/cubit/home/invoice/printers/printers_cubit.h"
#include "core/repository/settings_repository.h"
#include "core/pricing/money.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QPromise>

#include "core/cubit/home/invoice/printers/chosen_printer.h"
#include "core/cubit/home/invoice/printers/print_steps.h"
#include "printing/capability_profile.h"
#include "printing/esc_pos_generator.h"
#include "printing/esc_printer_service.h"
#include "core/helpers/invoice/a4_quotation.h"
#include "core/helpers/invoice/convert_image_to_pdf.h"
#include "core/helpers/invoice/display_paid.h"
#include "core/helpers/invoice/invoice_helper.h"
#include "core/helpers/invoice/mini_invoice_generator.h"
#include "core/helpers/invoice/print_thread.h"
#include "core/helpers/invoice/receipt_builder.h"
#include "core/helpers/invoice/receipt_section_text.h"
#include "core/helpers/invoice/todays_sales.h"
#include "core/model/init/invoice_settings.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/printers_repo.h"
#include "base/log.h"
#include "html_snapshot/html_snapshot.h"
#include "printer_link/network_printer_manager.h"
#include "printer_link/usb_printer_manager.h"

using namespace PrintSteps;

namespace {

// An unreadable store does not stop printing: the caller gets a full-length list with all switches
// off. The constructor, each job and each PDF read it anew.
QList<bool> storedSettings(Session &session)
{
    try {
        return InvoiceRepository(session).getInvoiceSettings();
    } catch (const std::exception &e) {
        qCWarning(lcPrinting) << "invoice switches unreadable:" << e.what();
        return QList<bool>(InvoiceSettings::SwitchCount, false);
    }
}

} // namespace

// One printout waiting or running. It is shared because the queue, the steps and their later
// continuations hold it at different times, and the last of them frees it.
struct PrintersCubit::Job
{
    PrintRequest request;
    ReceiptData data;
    POSPrinterPtr printer;
    // Started in printInvoice and finished in runNext once the job has ended, or by the destructor
    // for a job still waiting.
    std::shared_ptr<QPromise<void>> promise;
};

// Members are initialised in the order the header declares them, so _session and _network are
// ready before _tickets receives them. The two notice callbacks go through toast and failed, which
// look at _feedback when called, so a feedback set after construction is still used.
PrintersCubit::PrintersCubit(Session &session, QObject *parent)
    : Cubit(QStringLiteral("PrintersCubit"), QStringLiteral("PrintersInitial"), parent), _session(session),
      _tickets(this, _session.store(), _network,
               PrintNotices{[this](const QString &message) { toast(message); },
                            [this](const QString &printer, const QString &why, std::function<void()> again) {
                                failed(printer, why, std::move(again));
                            }}),
      _invoiceSettings(storedSettings(_session))
{
    // The address whose subnet is scanned can be pinned (the tests pin the
    // loopback address, so no run ever probes a network outside the machine).
    const QString pinned = qEnvironmentVariable("ZORVI_PRINTER_SCAN_ADDRESS");
    if (!pinned.isEmpty())
        _scanOptions.localAddress = [pinned] { return pinned; };
    // Or the hosts and the port probed can be named outright (a test names
    // its own printer, or a port nothing listens on, so no scan ever finds
    // another program's printer on this machine); a printer found so is
    // printed to on that port.
    const QString hosts = qEnvironmentVariable("ZORVI_PRINTER_SCAN_HOSTS");
    // Empty parts are dropped, so "a,,b" names two hosts.
    if (!hosts.isEmpty())
        _scanOptions.hosts = hosts.split(QLatin1Char(','), Qt::SkipEmptyParts);
    bool portGiven = false;
    const int port = qEnvironmentVariableIntValue("ZORVI_PRINTER_SCAN_PORT", &portGiven);
    // The range check comes before the cast: 65536 would wrap to 0 as a quint16. A variable that
    // is missing or not a number leaves portGiven false and both ports untouched.
    if (portGiven && port > 0 && port < 65536) {
        _scanOptions.port = quint16(port);
        _network.port = port;
    }
    // _firstConnection stays false here, so a printer recalled from the store prints no connection
    // receipt with the first job.
    _selected = ChosenPrinter::recall(_session.store());
}

// Jobs still waiting end without printing. A QPromise destroyed unfinished would cancel its future
// instead, and plain continuations on it would not run.
PrintersCubit::~PrintersCubit()
{
    for (const auto &job : std::as_const(_jobs))
        job->promise->finish();
}

// The pointer is used again for each notice, so it must stay valid until it is replaced or cleared
// with null.
void PrintersCubit::setFeedback(PrintersFeedback *feedback) { _feedback = feedback; }

// The limits are kept in _network and passed on by makeManager, so a manager that already exists
// keeps the ones it was made with.
void PrintersCubit::setTimeouts(int connectMs, int writeMs, int statusMs)
{
    _network.connectMs = connectMs;
    _network.writeMs = writeMs;
    _network.statusMs = statusMs;
}

// Passing an empty function brings the headless browser back, because renderHtml tests the
// function before using it.
void PrintersCubit::setHtmlRenderer(std::function<QFuture<QByteArray>(const QString &)> renderer)
{
    _renderer = std::move(renderer);
}

void PrintersCubit::toast(const QString &message)
{
    if (_feedback)
        _feedback->toast(message);
}

// The failure is logged even with no feedback set. `again` may be empty, which callers use when
// there is nothing that could be sent again.
void PrintersCubit::failed(const QString &printer, const QString &why, std::function<void()> again)
{
    qCWarning(lcPrinting).noquote() << "printout failed on" << printer << ":" << why;
    if (_feedback)
        _feedback->printFailed(printer, why, std::move(again));
}

// A null printer gives an empty text, and so does one with neither name nor address.
QString PrintersCubit::displayName(const POSPrinterPtr &printer)
{
    if (!printer)
        return {};
    return printer->name.value_or(printer->address.value_or(QString()));
}

// runJob reads this once and hands the same value to its steps, so a paper size changed during a
// job does not alter what that job draws.
PrinterPaper PrintersCubit::getPaper(LocalStore &store)
{
    return PrintSettings(store).getPaperSize() == PaperSize::mm80 ? PrinterPaper::mm80 : PrinterPaper::mm58;
}

// With an empty map a kitchen step finds no mapped printers, and the rest of the job goes on as
// usual.
QMap<QString, std::optional<qint64>> PrintersCubit::categoryMap(LocalStore &store)
{
    try {
        return PrintersRepo(store).getPrintersCatID();
    } catch (const std::exception &e) {
        qCWarning(lcPrinting) << "printer-to-category map unreadable:" << e.what();
        return {};
    }
}

// Used for the pages built as HTML: the connection receipt, the day's sales and the test page.
// Sale receipts do not pass here; receiptImage draws them directly.
QFuture<QByteArray> PrintersCubit::renderHtml(const QString &html)
{
    if (_renderer)
        return _renderer(html);
    return HtmlSnapshot::instance().contentToImage(html, 576);
}

// Whoever calls this has to release the manager when its work is done: disconnect, then
// deleteLater once that has ended. The parent set here only covers the case where the holder goes
// first.
PrinterManager *PrintersCubit::makeManager(const POSPrinterPtr &printer)
{
    // Owned by the holder too: a job cut short by its closing (its chain then
    // skips the release at the end) takes its connection with it.
    if (printer && printer->kind() == POSPrinter::Kind::spooler)
        return new USBPrinterManager(printer, this);
    // The general port is passed only when the printer has none of its own; a null printer also
    // takes this branch and gets the general port.
    auto *manager = new NetworkPrinterManager(printer, printer && printer->port ? std::nullopt : std::optional<int>(_network.port));
    manager->setParent(this);
    manager->setTimeouts(_network.connectMs, _network.writeMs, _network.statusMs);
    return manager;
}

QFuture<void> PrintersCubit::init() { return onStartScan(); }

QFuture<void> PrintersCubit::onStartScan()
{
    // The scan outlives a closed screen, and may outlive this holder and the
    // application object at exit: it continues on an anchor that outlives
    // both, and looks for the holder first.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // The continuations that do not go through whileAlive test this pointer before they touch a
    // member.
    const QPointer<PrintersCubit> self(this);
    // Copied because the network scan starts in a later continuation, which may run when the
    // holder and its _scanOptions are gone.
    const NetworkScanOptions options = _scanOptions;
    // Both endings of the scan come through here. The state is emitted after a failure too, so
    // views learn that the scan is over, and the promise is finished last, so a waiter finds the
    // lists already updated.
    auto done = [self, promise](const QString &failure) {
        if (!failure.isEmpty())
            qCWarning(lcPrinting).noquote() << failure;
        if (self) {
            qCInfo(lcPrinting) << "Found " << self->_usbPrinters.size() + self->_networkPrinters.size() << " printers";
            self->emitState(QStringLiteral("StartScanDevices"));
        }
        promise->finish();
    };
    // The two searches run in turn, spooler first. The onFailed in the middle turns a failed
    // spooler listing into a normal end, so the network scan still starts; _usbPrinters then keeps
    // what the previous scan found.
    USBPrinterManager::discover()
        .then(futureAnchor(), [self](const QList<POSPrinterPtr> &found) {
            if (self)
                self->_usbPrinters = found;
        })
        .onFailed(futureAnchor(), [](const std::exception &e) { qCInfo(lcPrinting) << "spooler printers not listed:" << e.what(); })
        .then(futureAnchor(), [options] {
            // Nothing new starts while the program is closing.
            if (QCoreApplication::closingDown() || !QCoreApplication::instance())
                return QtFuture::makeReadyFuture(QList<POSPrinterPtr>{});
            return NetworkPrinterManager::discover(options);
        })
        .unwrap()
        .then(futureAnchor(), whileAlive(this, [this, done](const QList<POSPrinterPtr> &found) {
            // Printers entered by hand follow the ones found on the network. When they cannot be
            // read, the found ones are still kept.
            QList<POSPrinterPtr> all = found;
            try {
                for (const QString &entry : PrintersRepo(_session.store()).getNetworkPrinter())
                    all.append(NetWorkPrinter::fromManualEntry(entry));
            } catch (const std::exception &e) {
                qCWarning(lcPrinting) << "manual printers unreadable:" << e.what();
            }
            // The whole list is replaced, so a network printer that did not answer this time
            // disappears unless it was entered by hand.
            _networkPrinters = all;
            done({});
        }))
        .onFailed(futureAnchor(), [done](const std::exception &e) { done(QString::fromUtf8(e.what())); });
    return promise->future();
}

QFuture<void> PrintersCubit::connect(const POSPrinterPtr &printer)
{
    // This compares objects, not places: the same printer found again by a later scan is a new
    // object and is connected anew.
    if (!printer || printer == _selected)
        return QtFuture::makeReadyFuture();
    if (!_selected)
        _selected = printer;
    PrinterManager *manager = makeManager(printer);
    const PrinterPaper paper = getPaper(_session.store());
    // A refused connection and a receipt that cannot be drawn both end as normal results, so the
    // last continuation is reached and releases the manager in these cases too.
    return manager->connect()
        .then(futureAnchor(), whileAlive(this,
              [this, manager, printer, paper](ConnectionResponse result) -> QFuture<void> {
                  if (!result.isSuccess()) {
                      toast(QStringLiteral("connectionFailed"));
                      return QtFuture::makeReadyFuture();
                  }
                  _selected = printer;
                  ChosenPrinter::remember(_session.store(), *printer);
                  emitState(QStringLiteral("SelectDevice"));
                  toast(QStringLiteral("connected"));
                  // The choice is already stored and announced at this point, so a page that
                  // cannot be drawn only gives a notice and does not undo it.
                  return writePage(manager, renderHtml(connectedReceipt(false)), paper, QStringLiteral("connection receipt"))
                      .onFailed(futureAnchor(), whileAlive(this, [this](const std::exception &e) { toast(QString::fromUtf8(e.what())); }));
              }))
        .unwrap()
        .then(futureAnchor(), whileAlive(this, [manager] { manager->disconnect().then([manager](ConnectionResponse) { manager->deleteLater(); }); }));
}

QString PrintersCubit::connectedReceipt(bool isSales)
{
    ReceiptSectionText page;
    page.addText(isSales ? QStringLiteral("Box Opened!") : QStringLiteral("Printer Connected!"));
    return page.content();
}

// A refused write is a result, not an exception: the cashier is told here and the response is
// handed on, so callers carry on and need not report it again. reasonOf still asks the manager, so
// the manager may be released only after this future has ended.
QFuture<ConnectionResponse> PrintersCubit::write(PrinterManager *manager, const QByteArray &bytes, const QString &what)
{
    // Taken before the write because a reprint may be asked for long after the manager is deleted;
    // the shared pointer keeps the printer itself alive.
    const POSPrinterPtr printer = manager->printer();
    return manager->writeBytes(bytes, false).then(futureAnchor(), whileAlive(this, [this, manager, printer, bytes, what](ConnectionResponse result) {
        toast(result.msg());
        if (!result.isSuccess()) {
            // The cashier may press reprint after the holder is gone, so the callback holds a
            // QPointer and then does nothing.
            QPointer<PrintersCubit> self(this);
            failed(displayName(printer), what + QStringLiteral(": ") + reasonOf(manager, result), [self, printer, bytes, what] {
                if (self)
                    self->reprint(printer, bytes, what);
            });
        }
        return result;
    }));
}

// Two kinds of failure leave this chain differently. A page that cannot be drawn or converted
// skips the write and travels on as an exception, which the caller has to handle with onFailed; a
// write the printer refuses has been told by write, and the future ends normally.
QFuture<void> PrintersCubit::writePage(PrinterManager *manager, QFuture<QByteArray> png, PrinterPaper paper, const QString &what)
{
    return png.then(futureAnchor(), [paper](const QByteArray &png) { return printerBytes(png, paper); })
        .unwrap()
        .then(futureAnchor(), whileAlive(this, [this, manager, what](const QByteArray &bytes) { return write(manager, bytes, what); }))
        .unwrap()
        .then([](ConnectionResponse) {});
}

QFuture<void> PrintersCubit::printPage(PrinterManager *manager, QFuture<QByteArray> png, PrinterPaper paper, const QString &what)
{
    return writePage(manager, std::move(png), paper, what)
        .onFailed(futureAnchor(), whileAlive(this, [this, manager, what](const std::exception &e) {
            // No reprint is offered, since the failure came before there were any bytes to send.
            failed(displayName(manager->printer()), what + QStringLiteral(": ") + QString::fromUtf8(e.what()), {});
        }));
}

// Uses a manager of its own, because the one from the first attempt is released with its job. The
// bytes are sent as they were, without drawing again, and a second failure offers another reprint
// through write.
void PrintersCubit::reprint(const POSPrinterPtr &printer, const QByteArray &bytes, const QString &what)
{
    PrinterManager *manager = makeManager(printer);
    write(manager, bytes, what).then(futureAnchor(), whileAlive(this, [manager](ConnectionResponse) {
        manager->disconnect().then([manager](ConnectionResponse) { manager->deleteLater(); });
    }));
}

// With job A running, handing over B and then C gives two "printing" notices and leaves both
// waiting; when A ends, B is taken first. On an idle holder the job is appended and at once taken
// out again by runNext.
QFuture<void> PrintersCubit::printInvoice(const PrintRequest &request, const ReceiptData &data, const POSPrinterPtr &printer)
{
    auto job = std::make_shared<Job>(Job{request, data, printer, std::make_shared<QPromise<void>>()});
    job->promise->start();
    _jobs.append(job);
    if (_printing)
        toast(QStringLiteral("printing")); // it prints once the running job ends
    else
        runNext();
    return job->promise->future();
}

void PrintersCubit::runNext()
{
    // This test lets runNext be called at any time: it does nothing while a job runs or when none
    // waits.
    if (_printing || _jobs.isEmpty())
        return;
    const std::shared_ptr<Job> job = _jobs.takeFirst();
    // Set before runJob, which shows notices straight away; a job handed over from inside such a
    // notice is then queued instead of started alongside.
    _printing = true;
    // onFailed has to stand before the final then: it turns a failed job into a normal end,
    // without which _printing would stay set and the queue would stop.
    runJob(job)
        .onFailed(futureAnchor(), whileAlive(this, [](const std::exception &e) { qCWarning(lcPrinting) << "print job ended early:" << e.what(); }))
        .then(futureAnchor(), whileAlive(this, [this, job] {
            // Cleared before the promise is finished, because finishing may run code that hands
            // over a new job. That job can then start the queue itself, and the runNext below
            // finds _printing set and returns.
            _printing = false;
            job->promise->finish();
            runNext();
        }));
}

// Fixes everything the job depends on (switches, copies, printer, paper) and only then builds the
// steps. Nothing has been sent when the list is complete; sequence starts it.
QFuture<void> PrintersCubit::runJob(const std::shared_ptr<Job> &job)
{
    _invoiceSettings = storedSettings(_session);
    // The steps use this copy, since showPDF may replace _invoiceSettings while the job is still
    // printing.
    const QList<bool> settings = _invoiceSettings;
    const qint64 copies = InvoiceRepository(_session).getPrintCount();
    // A printer named with the job was picked by the cashier in the printers
    // list: it is the one to print on from now on, whatever was chosen before.
    if (job->printer && (!_selected || !_selected->samePlace(*job->printer))) {
        // samePlace decides here, not the object, so a job naming the present printer through
        // another object causes no further connection receipt.
        _firstConnection = true;
        _selected = job->printer;
        ChosenPrinter::remember(_session.store(), *_selected);
    }
    // The job ends normally with a notice, so its future completes and the next one gets its turn.
    if (!_selected) {
        toast(ConnectionResponse(ConnectionResponse::printerNotSelected).msg());
        return QtFuture::makeReadyFuture();
    }
    // Held for the whole job: choosing another printer through connect meanwhile does not move a
    // job that has begun.
    const POSPrinterPtr printer = _selected;
    const PrinterPaper paper = getPaper(_session.store());
    PrinterManager *manager = makeManager(printer);
    const bool isSales = job->request.todaysSales.has_value();
    QList<Step> steps;
    // The response is dropped, so a refused connection does not end the job. The steps after it
    // still run, and writes that fail are told one by one.
    steps << [manager] { return manager->connect().then([](ConnectionResponse) {}); };
    if (_firstConnection)
        steps << connectionReceiptStep(manager, isSales, paper);
    // A request with today's sales prints only the report, even if it also carries a sale. With
    // neither of the two, just the connection steps remain.
    if (!isSales && job->request.invData)
        steps << receiptSteps(job, manager, paper, settings, copies, displayName(printer));
    else if (isSales)
        steps << todaysSalesStep(job, manager, paper);
    // The job's connection is released once its last write is done.
    steps << [manager]() -> QFuture<void> {
        // Added last because the steps before it use the manager; sequence reaches it even after a
        // step that failed.
        return manager->disconnect().then([manager](ConnectionResponse) { manager->deleteLater(); });
    };
    return sequence(this, steps);
}

PrintSteps::Step PrintersCubit::connectionReceiptStep(PrinterManager *manager, bool isSales, PrinterPaper paper)
{
    return [this, manager, isSales, paper]() -> QFuture<void> {
        toast(QStringLiteral("connected"));
        // Cleared when the step runs, whatever becomes of the page, so the receipt is tried once
        // per newly chosen printer.
        _firstConnection = false;
        return writePage(manager, renderHtml(connectedReceipt(isSales)), paper, QStringLiteral("connection receipt"))
            .onFailed(futureAnchor(), whileAlive(this, [this](const std::exception &e) { toast(QString::fromUtf8(e.what())); }));
    };
}

// The first step fills `bytes` and `pulse`, and the copy steps read them later; the shared
// pointers keep both alive between steps. The job must carry a sale, which runJob checks before
// calling.
QList<PrintSteps::Step> PrintersCubit::receiptSteps(const std::shared_ptr<Job> &job, PrinterManager *manager, PrinterPaper paper,
                                                    const QList<bool> &settings, qint64 copies, const QString &name)
{
    QList<Step> steps;
    const Invoice sale = *job->request.invData;
    auto bytes = std::make_shared<QByteArray>();
    auto pulse = std::make_shared<QByteArray>();
    // The receipt is drawn once, on the print thread; every copy sends the
    // same bytes. The drawer opens once, after the first copy of a sale
    // just paid (partly) in cash; a reprint opens nothing.
    const bool pulseAfter = !job->request.fromSaved && opensDrawer(_session.store(), sale);
    steps << [this, job, sale, paper, settings, bytes, pulse, pulseAfter, name]() -> QFuture<void> {
        toast(QStringLiteral("generatingInvoice"));
        return drawThen(
            this, [sale, paper, settings, data = job->data] { return receiptBytes(sale, paper, settings, data, false); },
            [bytes, pulse, pulseAfter, paper](QByteArray drawn) {
                *bytes = std::move(drawn);
                if (pulseAfter)
                    *pulse = EscPosGenerator(paper, CapabilityProfile::load()).drawer();
                qCInfo(lcPrinting) << "receipt ready:" << bytes->size() << "bytes";
                return QtFuture::makeReadyFuture();
            },
            [this, job, name](const QString &why) {
                QPointer<PrintersCubit> self(this);
                PrintRequest again = job->request;
                // The drawing failed, so there are no bytes to resend and the whole job is queued
                // again. Marking it as saved keeps that second run from opening the drawer and
                // from printing the kitchen tickets again, which this job still prints after the
                // failed receipt.
                again.fromSaved = true;
                const ReceiptData data = job->data;
                const POSPrinterPtr printer = job->printer;
                failed(name, QStringLiteral("receipt: ") + why, [self, again, data, printer] {
                    if (self)
                        self->printInvoice(again, data, printer);
                });
            });
    };
    // With 3 copies, the first step sends the receipt and the pulse, and the other two the receipt
    // alone. A count of 0 adds no step.
    for (qint64 copy = 0; copy < copies; ++copy)
        steps << [this, manager, bytes, pulse, copy]() -> QFuture<void> {
            // Empty means that drawing failed, which has been told already, so the copies are
            // passed over quietly.
            if (bytes->isEmpty())
                return QtFuture::makeReadyFuture();
            const QByteArray out = copy == 0 ? *bytes + *pulse : *bytes;
            return write(manager, out, QStringLiteral("receipt")).then([](ConnectionResponse) {});
        };
    // A reprint of a saved sale sends nothing to the kitchen.
    if (!job->request.fromSaved)
        for (const TicketGroup &group : ticketGroups(sale.products.value_or(QList<Product>{})))
            steps << kitchenTicketsStep(job, sale, group, settings, manager, paper);
    return steps;
}

// Builds a smaller sequence when it runs, not when the job is put together, so the category map is
// read just before the tickets of this group. The inner sequence is returned, so the next step
// waits for all of them.
PrintSteps::Step PrintersCubit::kitchenTicketsStep(const std::shared_ptr<Job> &job, const Invoice &sale, const TicketGroup &group,
                                                   const QList<bool> &settings, PrinterManager *manager, PrinterPaper paper)
{
    return [this, job, sale, group, settings, manager, paper]() -> QFuture<void> {
        QList<Step> tickets;
        // Drawn on the print thread, from copies of its own.
        auto ticket = [data = job->data, sale, group, settings](PrinterPaper p) {
            return MiniInvoiceGenerator::generateMiniInvoice(group.category, sale, p, group.products,
                                                             settings, data);
        };
        const QString name = displayName(manager->printer());
        // This ticket goes to the job's own printer, in addition to the mapped printers below.
        if (settings.value(InvoiceSettings::PrintCats, false))
            tickets << [this, manager, ticket, paper, name]() -> QFuture<void> {
                // The conversion to printer bytes sits inside the drawing function, so it runs on
                // the print thread as well.
                return drawThen(
                    this, [ticket, paper] { return pngBytes(ticket(paper), paper); },
                    [this, manager](QByteArray bytes) {
                        return write(manager, bytes, QStringLiteral("kitchen ticket")).then([](ConnectionResponse) {});
                    },
                    [this, name](const QString &why) { failed(name, QStringLiteral("kitchen ticket: ") + why, {}); });
            };
        const QMap<QString, std::optional<qint64>> map = categoryMap(_session.store());
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // For a group of category 7, a map of A to 7, B to allCategories and C to nothing
            // gives tickets on A and B; for category 8 only B is left.
            const std::optional<qint64> value = it.value();
            if (!value || (*value != allCategories && value != group.category.id))
                continue;
            // Copied out of the map, which is gone by the time the ticket steps run.
            const QString address = it.key();
            tickets << [this, address, ticket, paper]() -> QFuture<void> {
                // The picture itself is handed over here, not printer bytes, because networkPrint
                // takes a PNG.
                return drawThen(
                    this, [ticket, paper] { return ticket(paper); },
                    [this, address](QByteArray png) { return networkPrint(address, png).then([](ConnectionResponse) {}); },
                    [this, address](const QString &why) {
                        failed(address, QStringLiteral("kitchen ticket: ") + why, {});
                    });
            };
        }
        return sequence(this, tickets);
    };
}

// The job must carry today's sales, which runJob checks. The page is made when the step runs, so
// its date is that of printing, not of queueing.
PrintSteps::Step PrintersCubit::todaysSalesStep(const std::shared_ptr<Job> &job, PrinterManager *manager, PrinterPaper paper)
{
    const Sales sales = *job->request.todaysSales;
    return [this, job, sales, manager, paper]() -> QFuture<void> {
        const QString html = getTodaysSales(sales, job->data.init, job->data.logoBase64, _session.clock().today());
        return printPage(manager, renderHtml(html), paper, QStringLiteral("today's sales"));
    };
}

// The jobs pass false for `drawer` and add the pulse to the first copy themselves; with true here,
// each copy would open the drawer.
QByteArray PrintersCubit::receiptBytes(const Invoice &sale, PrinterPaper paper, const QList<bool> &settings,
                                       const ReceiptData &data, bool drawer)
{
    return ESCPrinterService(receiptImage(sale, paper, settings, data)).bytes(paper, drawer);
}

// Drawn and handed on as an image: the grey PNG between the two steps cost
// more than drawing the receipt, and gives the same dots.
QImage PrintersCubit::receiptImage(const Invoice &sale, PrinterPaper paper, const QList<bool> &settings,
                                   const ReceiptData &data)
{
    const QImage drawn = InvoiceHelper::generateInvoiceImage(sale, paper, settings, data);
    return settings.value(InvoiceSettings::ShowSeal, false) ? displayPaid(drawn, sale.paymentStatus)
                                                            : ReceiptBuilder::greyImage(drawn);
}

// Cash 20 with card 30 opens the drawer; cash 0 with card 50 does not, nor does a sale without
// payments. The stored switch is read only when cash was found.
bool PrintersCubit::opensDrawer(LocalStore &store, const Invoice &sale)
{
    bool cash = false;
    for (const Payments &p : sale.payments.value_or(QList<Payments>{}))
        cash = cash || (p.methodId == cashMethodId && p.amount.value_or(Money()) > Money());
    return cash && SettingsRepository(store).openDrawer();
}

// Product P in categories 1 and 2 and product Q in 2 give two groups: 1 with P, and 2 with P and
// Q. A product without categories is in no group and so gets no kitchen ticket.
QList<PrintersCubit::TicketGroup> PrintersCubit::ticketGroups(const QList<Product> &products)
{
    QList<TicketGroup> groups;
    for (const Product &p : products) {
        for (const Category &c : p.categories) {
            auto it = std::find_if(groups.begin(), groups.end(), [&c](const TicketGroup &g) { return g.category.id == c.id; });
            if (it == groups.end()) {
                groups.append(TicketGroup{c, {p}});
            } else {
                it->products.append(p);
            }
        }
    }
    return groups;
}

QFuture<ConnectionResponse> PrintersCubit::networkPrint(const QString &address, const QByteArray &png)
{
    return _tickets.print(address, png);
}

QFuture<void> PrintersCubit::networkTestPrint(const QString &address) { return _tickets.testPrint(address); }

// Prints on the given printer without making it the chosen one. Null does nothing.
QFuture<void> PrintersCubit::testPrint(const POSPrinterPtr &printer)
{
    if (!printer)
        return QtFuture::makeReadyFuture();
    const PrinterPaper paper = getPaper(_session.store());
    PrinterManager *manager = makeManager(printer);
    ReceiptSectionText page;
    page.addText(QStringLiteral("Test Receipt!!"));
    // Rendering starts only when the connection attempt has ended, so the PNG future also carries
    // that order into printPage.
    QFuture<QByteArray> png = manager->connect()
        .then(futureAnchor(), whileAlive(this, [this, page](ConnectionResponse) {
            toast(QStringLiteral("connected"));
            return renderHtml(page.content());
        }))
        .unwrap();
    // printPage turns a failed page into a notice and ends normally, so the release after it still
    // runs.
    return printPage(manager, png, paper, QStringLiteral("test receipt"))
        .then(futureAnchor(), whileAlive(this, [manager] {
            manager->disconnect().then([manager](ConnectionResponse) { manager->deleteLater(); });
        }));
}

QFuture<void> PrintersCubit::openDrawerAfter(const Invoice &sale)
{
    if (!_selected || !opensDrawer(_session.store(), sale))
        return QtFuture::makeReadyFuture();
    // The pulse goes to the manager directly instead of through write, so it brings no notice and
    // no reprint.
    PrinterManager *manager = makeManager(_selected);
    EscPosGenerator generator(getPaper(_session.store()), CapabilityProfile::load());
    return manager->writeBytes(generator.drawer(), false).then(futureAnchor(), whileAlive(this, [manager](ConnectionResponse) {
        manager->disconnect().then([manager](ConnectionResponse) { manager->deleteLater(); });
    }));
}

QFuture<QString> PrintersCubit::showPDF(const Invoice &invoice, const ReceiptData &data)
{
    _invoiceSettings = storedSettings(_session);
    // Invoice number 123 gives "123.pdf". Without a number the invoice date is used, and without
    // either the name is "Invoice-.pdf".
    const QString name = invoice.invoiceNo && !invoice.invoiceNo->isEmpty()
        ? *invoice.invoiceNo + QStringLiteral(".pdf")
        : QStringLiteral("Invoice-") + invoice.invoiceDate.value_or(QString()) + QStringLiteral(".pdf");
    QString path;
    try {
        path = newPrivatePdfPath(name); // its folder is tracked here, on the UI thread
    } catch (const std::exception &e) {
        failed(QStringLiteral("PDF"), QString::fromUtf8(e.what()), {});
        return QtFuture::makeReadyFuture(QString());
    }
    // Drawn and written on the print thread, like a printed receipt.
    const PrinterPaper paper = getPaper(_session.store());
    // The task works on copies alone: switches, paper and path are settled beforehand, so the
    // print thread reads neither the store nor a member.
    return PrintThread::run([invoice, paper, settings = _invoiceSettings, data, path] {
               writeImagePdf(receiptImage(invoice, paper, settings, data), path);
               return path;
           })
        .then(futureAnchor(), whileAlive(this, [this](QFuture<QString> written) {
                  // The continuation takes the future rather than its value, so an error from the
                  // print thread is rethrown by takeResult and caught here. reasonOf unwraps it,
                  // and the caller gets an empty path instead of an exception.
                  try {
                      const QString path = written.takeResult();
                      if (_feedback)
                          _feedback->openPdf(path);
                      return path;
                  } catch (...) {
                      failed(QStringLiteral("PDF"), reasonOf(std::current_exception()), {});
                      return QString();
                  }
              }));
}

// Unlike showPDF, this draws and writes the page before it returns, on the calling thread, so the
// future handed back is already complete.
QFuture<QString> PrintersCubit::printQuotation(const Order &order, const ReceiptData &data)
{
    try {
        const QString path = A4Quotation::pdf(order, _session.init(), _session.shiftId(), data);
        if (_feedback)
            _feedback->openPdf(path);
        return QtFuture::makeReadyFuture(path);
    } catch (const std::exception &e) {
        failed(QStringLiteral("A4"), QStringLiteral("quotation: ") + QString::fromUtf8(e.what()), {});
        return QtFuture::makeReadyFuture(QString());
    }
}
