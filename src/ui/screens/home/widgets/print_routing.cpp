#include "ui/screens/home/widgets/print_routing.h"

#include <QPointer>

#include "core/cubit/home/invoice/invoice_cubit.h"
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
    if (auto *pay = BlocProvider::of<PayCubit>(context))
        pay->selectPrinter(context, PrintRequest{.openBox = true});
}

ReceiptData receiptDataFrom(const QWidget *context, Session &session)
{
    ReceiptData data = ReceiptData::ofSession(session);
    if (auto *pay = BlocProvider::of<PayCubit>(context)) {
        data.init = pay->initData();
        if (!pay->payments().isEmpty())
            data.payRowMethodId = pay->payments().first().methodId;
        data.payOrderType = pay->orderType();
    }
    if (auto *cart = BlocProvider::of<InvoiceCubit>(context)) {
        data.customers = cart->customers();
        data.selectedCustomer = cart->selectedCustomer();
    }
    data.formatDate = [](const std::optional<QString> &date, const QString &pattern, bool withTime) {
        return AppDateFormatter::getDate(date, pattern, withTime);
    };
    return data;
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

PayPrinting homePrinting(QWidget *home, Session &session)
{
    QPointer<QWidget> where(home);
    auto printers = [where]() -> PrintersCubit * {
        if (!where)
            return nullptr;
        PrintersCubit *holder = BlocProvider::of<PrintersCubit>(where);
        if (holder)
            holder->setFeedback(AppPrintersFeedback::instance());
        return holder;
    };
    PayPrinting p;
    p.hasSelectedPrinter = [printers] {
        PrintersCubit *holder = printers();
        return holder && holder->selectedPrinter() != nullptr;
    };
    p.printInvoice = [printers, where, session = &session](const QWidget *, const PrintRequest &request) {
        if (PrintersCubit *holder = printers())
            holder->printInvoice(request, receiptDataFor(where, *session, request)); // runs on after checkout has finished
        return QtFuture::makeReadyFuture();
    };
    p.printersDialog = [printers, where, session = &session](const QWidget *context, const PrintRequest &request) {
        PrintersCubit *holder = printers();
        // The dialog opens over the window checkout names; what the receipt
        // reads comes from the home holders, which are not above that window.
        showPrintersDialog(context ? context : where.data(), holder, session->store(), request, receiptDataFor(where, *session, request));
        return QtFuture::makeReadyFuture();
    };
    p.showPdf = [printers, where, session = &session](const QWidget *, const Invoice &invoice) {
        if (PrintersCubit *holder = printers())
            holder->showPDF(invoice, receiptDataFrom(where, *session));
    };
    p.printA4 = [where, session = &session](const QWidget *, const Invoice &invoice) {
        try {
            const QString path = A4Invoice::pdf(invoice, receiptDataFrom(where, *session));
            AppPrintersFeedback::instance()->openPdf(path);
        } catch (const std::exception &e) {
            AppPrintersFeedback::instance()->printFailed(QStringLiteral("A4"), QString::fromUtf8(e.what()), {});
        }
    };
    p.showMiniInvoice = [printers, where, session = &session](const QWidget *context, const Invoice &invoice) {
        invoice_panel::MiniInvoiceOptions options;
        options.language = session->language;
        PayCubit *pay = where ? BlocProvider::of<PayCubit>(where) : nullptr;
        options.startupData = pay && pay->initData() ? &*pay->initData() : nullptr;
        options.openCashDrawer = [printers, invoice] {
            if (PrintersCubit *holder = printers())
                holder->openDrawerAfter(invoice);
        };
        return invoice_panel::showMiniInvoice(context ? context : where.data(), invoice, options);
    };
    return p;
}
