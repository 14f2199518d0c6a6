#pragma once

#include <QFuture>
#include <functional>
#include <optional>

struct Init;
class QWidget;
struct Invoice;

namespace invoice_panel {

// What the sale summary needs besides the sale.
struct MiniInvoiceOptions
{
    const Init *startupData = nullptr;   // currency and payment methods; none: left empty
    bool quickPay = false;               // a quick-pay sale shows no payment methods
    std::function<void()> openCashDrawer; // "finish_wo_printing" opens the cash drawer
    QString language;                     // of the payment methods' names
};

// The sale summary after a payment when receipts are not printed
// automatically: the total, invoice number, payment methods, date and time,
// and the choice of print, PDF or finishing without printing. Completes with
// false (print), true (PDF) or nothing (finish without printing, or the
// dialog closed by a tap outside).
QFuture<std::optional<bool>> showMiniInvoice(const QWidget *context, const ::Invoice &sale, MiniInvoiceOptions options);

// The payment-method names of a sale, joined by ", " (empty for quick pay).
// A method the start-up data does not list is shown by its id.
QString miniInvoicePaymentText(const ::Invoice &sale, const Init *startupData, bool quickPay, const QString &language);

} // namespace invoice_panel
