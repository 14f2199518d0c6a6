/*
 * Decides how a sale, a saved invoice or a report reaches paper, and calls the matching hook in
 * _printing. selectPrinter checks the stored paper size first, then the auto-print switch, and may
 * show a preview before it picks the printers dialog or the chosen printer. Hooks may be unset,
 * and each is tested before it is called. The replies come later, so the closures keep their own
 * copy of the request and watch the widget and the PayCubit through QPointer.
 */
#include "core/cubit/home/invoice/sale_print_handoff.h"

#include <QPointer>
#include <QWidget>

#include "base/future_anchor.h"
#include "base/log.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/invoice/print_request.h"
#include "core/model/init/invoice_settings.h"
#include "core/repository/invoice_repository.h"

QFuture<void> SalePrintHandoff::selectPrinter(const QWidget *context, const PrintRequest &request)
{
    // Only the sale just paid leaves the cart; a reprint or the day's report
    // must not take the lines the cashier is working on.
    const bool newSale = request.invData && !request.fromSaved && !request.keepCart;
    // (While its checkout still runs, the checkout clears the cart itself.)
    const auto clearCart = [this, newSale, alive = QPointer<PayCubit>(&_pay)] {
        // alive is tested before _pay is used, because _pay is a plain reference that may outlive
        // its object.
        if (newSale && alive && !_pay.isSaving() && _pay.cart() && !_pay.cart()->selectedProducts().isEmpty())
            _pay.cart()->deleteData();
    };
    InvoiceRepository repository(_session);
    // A request without an invoice, such as a report, goes on to the printer path even when the
    // paper is A4.
    if (repository.getPaperSize() == PaperSize::a4 && request.invData) {
        if (_printing.printA4)
            _printing.printA4(context, *request.invData);
        else
            qCInfo(lcPrinting) << "A4 printing is not available yet";
        return QtFuture::makeReadyFuture();
    }
    QList<bool> switches;
    try {
        switches = repository.getInvoiceSettings();
    } catch (const std::exception &e) {
        // Unreadable switches must not stop a printout: the list stays empty and auto-print falls
        // back to false.
        qCWarning(lcPrinting) << "invoice switches unreadable:" << e.what();
    }
    const bool autoPrint = switches.value(InvoiceSettings::AutoPrint, false);
    // The widget may be closed before a reply arrives; the pointer then reads as null instead of
    // dangling.
    QPointer<const QWidget> where(context);
    auto print = [this, where, request, clearCart]() -> QFuture<void> {
        const bool chosen = _printing.hasSelectedPrinter && _printing.hasSelectedPrinter();
        // The dialog also stands in when no printer has been chosen yet.
        const auto step = request.openBox || !chosen ? _printing.printersDialog : _printing.printInvoice;
        if (!step) {
            qCInfo(lcPrinting) << "printing is not available yet; the sale is recorded";
            clearCart();
            return QtFuture::makeReadyFuture();
        }
        // The cart is cleared only once the step's future has finished without failing; a failed
        // step skips this continuation and passes its exception on.
        return step(where, request).then(futureAnchor(), whileAlive(&_pay, [clearCart] { clearCart(); }));
    };
    if (request.invData && !request.fromSaved && !autoPrint && _printing.showMiniInvoice) {
        // The reply has three cases: none means the preview was closed, true asks for the PDF,
        // false prints. The handler itself returns a future, so the result is unwrapped to finish
        // with the inner step.
        return _printing.showMiniInvoice(context, *request.invData)
            .then(futureAnchor(), whileAlive(&_pay, [this, where, request, clearCart, print](const std::optional<bool> &answer) -> QFuture<void> {
                if (!answer) {
                    clearCart();
                    return QtFuture::makeReadyFuture();
                }
                if (*answer) {
                    if (_printing.showPdf)
                        _printing.showPdf(where, *request.invData);
                    return QtFuture::makeReadyFuture();
                }
                return print();
            }))
            .unwrap();
    }
    return print();
}

void SalePrintHandoff::showPdf(const QWidget *context, const Invoice &invoice)
{
    if (_printing.showPdf)
        _printing.showPdf(context, invoice);
    else
        qCInfo(lcPrinting) << "PDF sharing is not available yet";
}

