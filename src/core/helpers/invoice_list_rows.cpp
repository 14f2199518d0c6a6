/*
 * Copies a sale field by field into a list row and back again. Money figures pass through numberOf
 * on the way to the row and through amountOf on the way back, and absent ones stay absent in both
 * directions. A field that must survive the round trip has to be copied in both toCreditInvoice
 * and toInvoice. reprintOf falls back on toInvoice when the till's sales hold no match.
 */
#include "core/helpers/invoice_list_rows.h"

#include "core/helpers/app_name.h"

namespace {

std::optional<JsonNumber> numberOf(const std::optional<Money> &v)
{
    return v ? std::optional<JsonNumber>(JsonNumber(v->toDouble())) : std::nullopt;
}

// The back office's figure to the halala.
std::optional<Money> amountOf(const std::optional<JsonNumber> &v)
{
    return v ? std::optional<Money>(Money::of(v->value())) : std::nullopt;
}

// Gives no name when the sale has no payment, its first payment has no method id, or no listed
// method has that id. Further payments are not looked at, so a split sale shows its first method.
std::optional<QString> methodNameOf(const Invoice &sale, const QList<PaymentMethods> &methods, const QString &language)
{
    if (!sale.payments || sale.payments->isEmpty())
        return std::nullopt;
    const std::optional<QString> &methodId = sale.payments->constFirst().methodId;
    if (!methodId)
        return std::nullopt;
    // The payment holds the id as text and the method as a number, so the number is written out to
    // compare: 3 matches "3" but not "03".
    for (const PaymentMethods &m : methods)
        if (m.id && QString::number(*m.id) == *methodId)
            return AppName::translate(m.arName, m.enName, language);
    return std::nullopt;
}

} // namespace

CreditInvoice toCreditInvoice(const Invoice &sale, const QList<Customer> &customers,
                              const QList<PaymentMethods> &methods, const QString &language)
{
    CreditInvoice row;
    row.advancedPayment = sale.advancedPayment;
    row.approvalCode = sale.approvalCode;
    // The first customer with the id gives both names. Without a match no name is set here, yet
    // the row still gets the customer id below.
    if (sale.customerId)
        for (const Customer &c : customers)
            if (c.id == sale.customerId) {
                row.arCustomerName = c.arName;
                row.enCustomerName = c.enName;
                break;
            }
    row.customerId = sale.customerId;
    // The discount does not go through numberOf: written() gives the row's form, and toInvoice
    // reads it back with KeptAmount::read.
    if (sale.discount)
        row.discount = sale.discount->written();
    row.zatcaQR = sale.zatcaQR;
    row.wantedAmount = numberOf(sale.wantedAmount);
    row.taxesType = sale.taxesType;
    row.taxRate = sale.taxRate;
    row.tax = numberOf(sale.tax);
    row.subTotal = numberOf(sale.subTotal);
    row.shiftId = sale.shiftId;
    row.products = sale.products;
    row.points = sale.points;
    row.payments = sale.payments;
    row.paymentStatus = sale.paymentStatus;
    row.orderType = sale.orderType;
    row.orderNo = sale.orderNo;
    row.methodName = methodNameOf(sale, methods, language);
    row.invoiceNo = sale.invoiceNo;
    row.invoiceDate = sale.invoiceDate;
    row.fullTotal = numberOf(sale.total);
    row.employeeNote = sale.employeeNote;
    row.discountRate = sale.discountRate;
    return row;
}

// The customer's names and the method name are not carried over; the sale keeps the customer id
// and the payments they were looked up from.
Invoice toInvoice(const CreditInvoice &row)
{
    Invoice sale;
    sale.products = row.products;
    sale.payments = row.payments;
    sale.advancedPayment = row.advancedPayment;
    sale.customerId = row.customerId;
    sale.subTotal = amountOf(row.subTotal);
    sale.total = amountOf(row.fullTotal);
    sale.wantedAmount = amountOf(row.wantedAmount);
    sale.taxesType = row.taxesType;
    sale.tax = amountOf(row.tax);
    sale.taxRate = row.taxRate;
    if (row.discount)
        sale.discount = KeptAmount::read(*row.discount);
    sale.discountRate = row.discountRate;
    sale.shiftId = row.shiftId;
    sale.paymentStatus = row.paymentStatus;
    sale.employeeNote = row.employeeNote;
    sale.comingFrom = QStringLiteral("pos");
    sale.invoiceDate = row.invoiceDate;
    sale.invoiceNo = row.invoiceNo;
    sale.approvalCode = row.approvalCode;
    sale.orderNo = row.orderNo;
    sale.orderType = row.orderType;
    sale.zatcaQR = row.zatcaQR;
    sale.points = row.points;
    return sale;
}

Invoice reprintOf(const CreditInvoice &row, const QList<Invoice> &tillSales)
{
    // A row with no number, or an empty one, identifies no sale and goes straight to the
    // conversion.
    if (row.invoiceNo && !row.invoiceNo->isEmpty())
        for (const Invoice &sale : tillSales)
            if (sale.invoiceNo == row.invoiceNo)
                return sale;
    return toInvoice(row);
}
