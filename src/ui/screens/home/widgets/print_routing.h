#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

#include "core/helpers/invoice/receipt_data.h"

class QWidget;
class Session;
class LocalStore;
class PayCubit;
class PrintersCubit;
struct Invoice;
struct PrintRequest;

// F9: chooses the printer (the printers dialog) and opens the cash drawer.
void selectPrinterFromHome(QWidget *context);

// Where the home's printing ends: the printing holder above the home and
// the dialogs. Every step returns at once (a sale is recorded already and
// printing runs on while the cashier goes on); the printout reads `data`.
// A step left empty is skipped and logged.
struct PrintOutlet
{
    std::function<void(const QWidget *context, const Invoice &invoice, const ReceiptData &data)> printA4;
    // The after-payment preview: none = finished without printing, true =
    // share as PDF, false = print.
    std::function<QFuture<std::optional<bool>>(const QWidget *context, const Invoice &invoice)> showMiniInvoice;
    std::function<void(const QWidget *context, const Invoice &invoice, const ReceiptData &data)> showPdf;
    std::function<bool()> hasSelectedPrinter;
    std::function<QFuture<void>(const QWidget *context, const PrintRequest &request, const ReceiptData &data)> printersDialog;
    std::function<QFuture<void>(const QWidget *context, const PrintRequest &request, const ReceiptData &data)> printInvoice;
};

// The printing holder above `home` and the dialogs, for the receipts of
// `session`'s signed-in user.
PrintOutlet homeOutlet(QWidget *home, Session &session);

// The home's print routing, made once by the home provider: a sale the
// checkout completes ("SaleCompleted"), an earlier invoice, a menu order or
// the day's sales go to the A4 page, the after-payment preview, the printers
// dialog or the chosen printer, as the stored switches say.
class HomePrinting : public QObject
{
    Q_OBJECT
public:
    HomePrinting(QWidget *home, Session &session);

    // The routing of the home above the context; null outside a home.
    static HomePrinting *of(const QWidget *context);
    // Prints every sale `pay` completes with the receipt facts it carries;
    // the checkout clears the cart after that printing (the preview
    // included).
    void listenTo(PayCubit *pay);
    // Tests put their own ends here.
    void setOutlet(PrintOutlet outlet) { _outlet = std::move(outlet); }
    // An earlier invoice, a menu order, the day's sales or F9's drawer; the
    // printout reads the home holders now (nothing of the cart for a
    // request that keeps it).
    QFuture<void> print(const QWidget *context, const PrintRequest &request);
    // Shares a sale's receipt as a PDF (an earlier invoice, a parked cart).
    void showPdf(const QWidget *context, const Invoice &invoice);

private:
    QFuture<void> route(const QWidget *context, const PrintRequest &request, const ReceiptData &data);

    QPointer<QWidget> _home;
    Session &_session;
    PrintOutlet _outlet;
};

// What a printout reads of `session` and the home holders above the
// context, taken now.
ReceiptData receiptDataFrom(const QWidget *context, Session &session);
// The same for one print request (a request that keeps the cart reads
// nothing of the cart).
ReceiptData receiptDataFor(const QWidget *context, Session &session, const PrintRequest &request);

// The printers dialog: management mode (openBox) or a tap that prints the
// request on that printer with `data` (taken from the home holders: the
// dialog's context may be a window above them).
void showPrintersDialog(const QWidget *context, PrintersCubit *printers, LocalStore &store, const PrintRequest &request,
                        const ReceiptData &data);
