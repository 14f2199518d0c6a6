#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/enums/order_type.h"
#include "core/model/advanced_payment.h"
#include "core/model/customer.h"
#include "core/model/kept_amount.h"
#include "core/model/payments.h"
#include "core/model/product.h"
#include "core/model/tax.h"
#include "core/pricing/money.h"

struct Order;

// One finished sale in the form the back office takes. The same JSON is
// posted, kept in the offline queue and in the day's list, and read back
// from there. Writer and reader are deliberately not mirrors: "lang" is
// written but not read, "tax_rate" is read as 15 and never written, and a
// sale without "advanced_payment" reads its payment lines as advance payments.
struct Invoice
{
    // Made, copied and destroyed out of line: with this many members each
    // of these is large, and inline they were compiled again in every unit.
    Invoice();
    Invoice(const Invoice &);
    Invoice(Invoice &&) noexcept;
    Invoice &operator=(const Invoice &);
    Invoice &operator=(Invoice &&) noexcept;
    ~Invoice();

    std::optional<QList<Product>> products;
    std::optional<QList<Payments>> payments;
    std::optional<QList<AdvancedPayment>> advancedPayment;
    std::optional<qint64> customerId;
    std::optional<Customer> customer; // "offline_customer": a customer without a server id yet
    std::optional<qint64> tableId;    // written only when set
    std::optional<qint64> orderId;    // written only when set
    std::optional<QString> couponId;
    std::optional<QString> driverId;
    // Amounts are read to the halala and written as reals.
    std::optional<Money> subTotal;
    std::optional<Money> total;
    std::optional<Money> wantedAmount; // the part put on the customer's credit
    QList<Tax> taxesType;
    std::optional<Money> tax; // written as 0 when absent
    std::optional<qint64> taxRate; // never written; read as 15
    std::optional<KeptAmount> discount; // written in the form read: an integer stays one
    std::optional<JsonNumber> discountRate; // a rate, kept in the form read
    std::optional<qint64> shiftId;
    std::optional<qint64> paymentStatus; // 0 all credit, 1 none, 3 some
    std::optional<QString> employeeNote;
    std::optional<QString> type; // "true" for a tax invoice
    std::optional<QString> comingFrom;
    std::optional<QString> invoiceDate;
    std::optional<QString> invoiceNo;
    std::optional<QString> url;
    std::optional<QString> approvalCode;  // "approve_code"
    std::optional<QString> referenceNo;   // "terminal_reference_number"
    std::optional<QString> transactionNo; // "trans_no"
    std::optional<qint64> orderNo;
    std::optional<OrderType> orderType;
    std::optional<QString> charityAccountId;
    std::optional<KeptAmount> donationValue;
    std::optional<QString> zatcaQR; // "new_qr"
    std::optional<double> points;   // "use_point"

    static Invoice fromJson(const Json &j);
    // "lang" carries the language given, the session's at the moment of writing.
    Json toJson(const QString &language) const;

    // Whether a card reference (approval code, terminal id, retrieval
    // reference) from the terminal or typed can be kept: not empty, at most
    // maxCardReference characters, none of them a control byte (a drawer
    // kick, NUL, a line break). Quotes and markup are kept, and escaped
    // wherever they are shown.
    static constexpr qsizetype maxCardReference = 40;
    static bool keepableCardReference(const QString &text);

    // The text after the last "," (the whole text when there is none).
    static QString lastQrPart(const QString &text);

    // The order the sale leaves on its table (Order::fromInvoice).
    Order toOrder() const;
};

// A list of sales as the offline queue and the day's list keep it.
namespace Invoices {
QList<Invoice> fromJson(const Json &list);
Json toJson(const QList<Invoice> &invoices, const QString &language);
} // namespace Invoices
