/*
 * Decides where a receipt goes: to an A4 document, the mini invoice, the selected printer or the
 * printers dialog. Requests arrive through `print`, or from completed sales once `listenTo` is
 * connected, and both end in `route`, which reads the paper size and switches afresh each time.
 * `route` then calls a step of the outlet, which `homeOutlet` fills with functions that look up
 * their holders from the home widget at the moment of use. The receipt data is gathered before
 * routing, so a later step prints what was gathered then.
 */
#include "ui/screens/home/widgets/print_routing.h"

#include <QPointer>
#include <QWidget>

#include "base/future_anchor.h"
#include "base/log.h"
#include "core/cubit/home/invoice/completed_sale.h"
#include "core/model/init/invoice_settings.h"
#include "core/repository/invoice_repository.h"

#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/invoice/print_request.h"
#include "core/cubit/home/invoice/printers/printers_cubit.h"
#include "core/session/session.h"
#include "core/helpers/invoice/a4_invoice.h"
#include "ui/helper/app_date_formatter.h"
#include "ui/helper/app_printers_feedback.h"
#include "ui/helper/bloc_provider.h"
#include "ui/screens/home/body/invoice/mini_invoice.h"
#include "ui/screens/home/drawer_screens/printers/printer_list_model.h"
#include "ui/screens/home/drawer_screens/printers/printers.h"
#include "ui/widgets/dialog/app_dialogs.h"
#include "ui/widgets/dialog/dialog_frame.h"

void selectPrinterFromHome(QWidget *context)
{
    // `openBox` makes `route` take the printers dialog even when a printer is already selected.
    if (auto *printing = HomePrinting::of(context))
        printing->print(context, PrintRequest{.openBox = true});
}

namespace {

ReceiptData withScreenDates(ReceiptData data)
{
    // The receipt data carries its date formatter as a function, so the screen's own formatter has
    // to be put in before the data is routed.
    data.formatDate = [](const std::optional<QString> &date, const QString &pattern, bool withTime) {
        return AppDateFormatter::getDate(date, pattern, withTime);
    };
    return data;
}

} // namespace

ReceiptData receiptDataFrom(const QWidget *context, Session &session)
{
    auto *pay = BlocProvider::of<PayCubit>(context);
    // With no `PayCubit` above the context there is no cart to read, and the receipt is built from
    // the session alone.
    return withScreenDates(pay ? pay->receiptData() : ReceiptData::ofSession(session));
}

ReceiptData receiptDataFor(const QWidget *context, Session &session, const PrintRequest &request)
{
    ReceiptData data = receiptDataFrom(context, session);
    if (request.keepCart) {
        // Not the cart's sale: nothing of the cart may stand in for its own.
        data.selectedCustomer.reset();
        data.payRowMethodId.reset();
        data.payOrderType.reset();
    }
    return data;
}

void showPrintersDialog(const QWidget *context, PrintersCubit *printers, LocalStore &store, const PrintRequest &request,
                        const ReceiptData &data)
{
    if (!printers)
        return;
    auto *list = new Printers(printers, store, request.openBox, request);
    list->setMinimumHeight(240);
    // The holder can go away while the dialog is open. The guarded pointer is then null, and
    // choosing a row prints nothing but still closes the dialog.
    QPointer<PrintersCubit> holder(printers);
    list->onPrintRow = [list, holder, request, data](int row) {
        const POSPrinterPtr printer = list->model()->printerAt(row);
        if (holder && printer)
            holder->printInvoice(request, data, printer); // not awaited: the dialog closes at once
        if (DialogFrame *frame = DialogFrame::of(list))
            frame->close();
    };
    AppAlertDialogOptions options;
    options.title = QStringLiteral("printers");
    options.children = {list};
    options.confirmText = std::nullopt;
    AppDialogs::showAlertDialog(context, options);
}

PrintOutlet homeOutlet(QWidget *home, Session &session)
{
    // The steps below may run after the home widget is gone; the lookup then gives null, and the
    // steps that need the printers holder do nothing.
    QPointer<QWidget> where(home);
    auto printers = [where]() -> PrintersCubit * {
        if (!where)
            return nullptr;
        PrintersCubit *holder = BlocProvider::of<PrintersCubit>(where);
        // Set on every lookup, so a holder has its feedback in place before any step uses it to
        // print.
        if (holder)
            holder->setFeedback(AppPrintersFeedback::instance());
        return holder;
    };
    PrintOutlet p;
    p.hasSelectedPrinter = [printers] {
        PrintersCubit *holder = printers();
        return holder && holder->selectedPrinter() != nullptr;
    };
    p.printInvoice = [printers](const QWidget *, const PrintRequest &request, const ReceiptData &data) {
        if (PrintersCubit *holder = printers())
            holder->printInvoice(request, data); // runs on after checkout has finished
        return QtFuture::makeReadyFuture();
    };
    p.printersDialog = [printers, where, session = &session](const QWidget *context, const PrintRequest &request,
                                                             const ReceiptData &data) {
        // The dialog opens over the window checkout names; what the receipt
        // reads comes from the home holders, which are not above that window.
        showPrintersDialog(context ? context : where.data(), printers(), session->store(), request, data);
        return QtFuture::makeReadyFuture();
    };
    p.showPdf = [printers](const QWidget *, const Invoice &invoice, const ReceiptData &data) {
        if (PrintersCubit *holder = printers())
            holder->showPDF(invoice, data);
    };
    p.printA4 = [](const QWidget *, const Invoice &invoice, const ReceiptData &data) {
        // A failure to build or open the document is reported as a failed print here, so it does
        // not travel up through `route` to the caller.
        try {
            const QString path = A4Invoice::pdf(invoice, data);
            AppPrintersFeedback::instance()->openPdf(path);
        } catch (const std::exception &e) {
            AppPrintersFeedback::instance()->printFailed(QStringLiteral("A4"), QString::fromUtf8(e.what()), {});
        }
    };
    p.showMiniInvoice = [printers, where, session = &session](const QWidget *context, const Invoice &invoice) {
        invoice_panel::MiniInvoiceOptions options;
        options.language = session->language;
        PayCubit *pay = where ? BlocProvider::of<PayCubit>(where) : nullptr;
        // This points at the holder's own data, not a copy, and is null when there is no holder or
        // no data yet.
        options.startupData = pay && pay->initData() ? &*pay->initData() : nullptr;
        // The invoice is captured by value because the callback can run after the caller's
        // reference has ended.
        options.openCashDrawer = [printers, invoice] {
            if (PrintersCubit *holder = printers())
                holder->openDrawerAfter(invoice);
        };
        return invoice_panel::showMiniInvoice(context ? context : where.data(), invoice, options);
    };
    return p;
}

// Being a child of `home` does two jobs: it ends this object with the widget, and it lets `of`
// find it among the direct children.
HomePrinting::HomePrinting(QWidget *home, Session &session)
    : QObject(home), _home(home), _session(session), _outlet(homeOutlet(home, session))
{
}

HomePrinting *HomePrinting::of(const QWidget *context)
{
    // Each ancestor is asked for its direct children only, so the nearest one above wins and one
    // nested inside a sibling is not picked up.
    for (const QWidget *w = context; w; w = w->parentWidget())
        if (auto *printing = w->findChild<HomePrinting *>(QString(), Qt::FindDirectChildrenOnly))
            return printing;
    qCWarning(lcPrinting) << "no home printing above this widget";
    return nullptr;
}

void HomePrinting::listenTo(PayCubit *pay)
{
    connect(pay, &Cubit::stateChanged, this, [this, pay](const QString &state) {
        const CompletedSale *completed = state == QStringLiteral("SaleCompleted") ? pay->completedSale() : nullptr;
        if (!completed)
            return;
        PrintRequest request;
        request.invData = completed->sale;
        // The receipt comes from the completed sale itself rather than from the holder's present
        // data, and the sale is handed the future of the whole routing.
        completed->printUntil(route(completed->window, request, withScreenDates(completed->receipt)));
    });
}

QFuture<void> HomePrinting::print(const QWidget *context, const PrintRequest &request)
{
    // The data is looked up from `_home`, while `context` only says which window the steps open
    // over.
    return route(context, request, receiptDataFor(_home, _session, request));
}

void HomePrinting::showPdf(const QWidget *context, const Invoice &invoice)
{
    if (_outlet.showPdf)
        _outlet.showPdf(context, invoice, receiptDataFrom(_home, _session));
    else
        qCInfo(lcPrinting) << "PDF sharing is not available yet";
}

QFuture<void> HomePrinting::route(const QWidget *context, const PrintRequest &request, const ReceiptData &data)
{
    InvoiceRepository repository(_session);
    // This is tested first, so an A4 invoice skips the mini invoice and the printer choice
    // whatever the switches say. A request without an invoice goes on to the printers even when
    // the paper is A4.
    if (repository.getPaperSize() == PaperSize::a4 && request.invData) {
        if (_outlet.printA4)
            _outlet.printA4(context, *request.invData, data);
        else
            qCInfo(lcPrinting) << "A4 printing is not available yet";
        return QtFuture::makeReadyFuture();
    }
    QList<bool> switches;
    try {
        // If this throws, the list stays empty and the lookup below falls back to false, so
        // automatic printing counts as off.
        switches = repository.getInvoiceSettings();
    } catch (const std::exception &e) {
        qCWarning(lcPrinting) << "invoice switches unreadable:" << e.what();
    }
    const bool autoPrint = switches.value(InvoiceSettings::AutoPrint, false);
    QPointer<const QWidget> where(context);
    auto print = [this, where, request, data]() -> QFuture<void> {
        // Asked when printing starts, not when `route` is entered, so a printer selected while the
        // mini invoice is open still counts.
        const bool chosen = _outlet.hasSelectedPrinter && _outlet.hasSelectedPrinter();
        // Direct printing needs a selected printer and no `openBox`; the other combinations lead
        // to the dialog.
        const auto &step = request.openBox || !chosen ? _outlet.printersDialog : _outlet.printInvoice;
        if (!step) {
            qCInfo(lcPrinting) << "printing is not available yet";
            return QtFuture::makeReadyFuture();
        }
        return step(where, request, data);
    };
    // Only an unsaved-list invoice with automatic printing off stops at the mini invoice; with
    // `fromSaved` or `autoPrint` set it goes straight to `print`.
    if (request.invData && !request.fromSaved && !autoPrint && _outlet.showMiniInvoice) {
        return _outlet.showMiniInvoice(context, *request.invData)
            .then(futureAnchor(), whileAlive(this, [this, where, request, data, print](const std::optional<bool> &answer) -> QFuture<void> {
                if (answer && *answer && _outlet.showPdf)
                    _outlet.showPdf(where, *request.invData, data);
                // The answer has three outcomes: true shows the PDF, false prints, and no answer
                // does neither. `print` returns a future of its own, which `unwrap` flattens so
                // that the caller waits for that one too.
                return answer && !*answer ? print() : QtFuture::makeReadyFuture();
            }))
            .unwrap();
    }
    return print();
}
