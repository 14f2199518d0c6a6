/*
 * Turns what the cashier typed into a credit payment, judges it against the invoice and writes its
 * JSON body. The typed texts pass through fieldAmount and twoDecimals on their way into the
 * struct. Neither of() nor toJson() calls refusal(), so the caller has to ask it before sending.
 */
#include "core/dto/credit_payment_dto.h"

#include <cmath>

#include "core/model/credit_invoice.h"
#include "core/pricing/input_bounds.h"
#include "core/pricing/money.h"

namespace {

// To two decimals; an amount beyond a till's is kept as it is, and refused.
double twoDecimals(double amount)
{
    return InputBounds::amount(amount) ? Money::of(amount).toDouble() : amount;
}

} // namespace

CreditPaymentDTO CreditPaymentDTO::of(const CreditInvoice &invoice, std::optional<qint64> methodId,
                                      std::optional<qint64> accountId, const QString &amountText,
                                      const QString &discountText, const QDateTime &now,
                                      std::optional<qint64> shiftId)
{
    CreditPaymentDTO p;
    p.invoiceId = invoice.id.value_or(0);
    p.methodId = methodId;
    p.accountId = accountId;
    p.amount = twoDecimals(fieldAmount(amountText));
    p.discount = twoDecimals(fieldAmount(discountText));
    p.createdAt = timestamp(now);
    p.paymentShiftId = shiftId;
    return p;
}

Json CreditPaymentDTO::toJson() const
{
    Json j = Json::object();
    j["invoice_id"] = invoiceId;
    j["method_id"] = JsonWrite::value(methodId);
    j["account_id"] = JsonWrite::value(accountId);
    j["amount"] = amount;
    j["discount"] = discount;
    j["created_at"] = createdAt.toStdString();
    j["payment_shift_id"] = JsonWrite::value(paymentShiftId);
    return j;
}

std::optional<QString> CreditPaymentDTO::refusal(const CreditInvoice &invoice) const
{
    // Tested ahead of the negative check, because an amount over the maximum also fails
    // InputBounds::amount and would otherwise be reported as negative.
    const auto beyond = [](double value) { return std::isfinite(value) && value > InputBounds::maxAmount; };
    if (beyond(amount) || beyond(discount))
        return tooLarge;
    // The bounds are tested first, so Money::of only sees amounts within them.
    if (!InputBounds::amount(amount) || !InputBounds::amount(discount) || Money::of(amount) < Money() || Money::of(discount) < Money())
        return negativeAmount;
    const auto &due = invoice.wantedAmount ? invoice.wantedAmount : invoice.total;
    const Money left = due ? Money::of(due->value()) : Money();
    const Money paid = Money::of(amount) + Money::of(discount);
    if (paid.isZero())
        return nothingToPay;
    // With 100.00 due, 60.00 plus a 40.00 discount passes and 60.00 plus 40.01 is refused. An
    // invoice with neither amount sets no upper limit here.
    if (due && paid > left)
        return moreThanDue;
    return std::nullopt;
}

double CreditPaymentDTO::fieldAmount(const QString &typed)
{
    bool ok = false;
    const double value = typed.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QString CreditPaymentDTO::timestamp(const QDateTime &at)
{
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}
