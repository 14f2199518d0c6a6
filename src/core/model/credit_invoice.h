#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/enums/order_type.h"
#include "core/model/advanced_payment.h"
#include "core/model/payments.h"
#include "core/model/product.h"
#include "core/model/tax.h"

// One row of the invoice lists: a sale of the cashier's shift, a customer's
// unpaid (credit) invoice, or a sale still waiting in the offline queue.
// The codes in "status", "type", "type_inv", "status_zatca",
// "order_payment_status" and "order_status" are the back office's: they are
// kept and written back unchanged.
struct CreditInvoice
{
    // Made, copied and destroyed out of line: with this many members each
    // of these is large, and inline they were compiled again in every unit.
    CreditInvoice();
    CreditInvoice(const CreditInvoice &);
    CreditInvoice(CreditInvoice &&) noexcept;
    CreditInvoice &operator=(const CreditInvoice &);
    CreditInvoice &operator=(CreditInvoice &&) noexcept;
    ~CreditInvoice();

    std::optional<qint64> id;
    std::optional<JsonNumber> tax;
    QList<Tax> taxesType;
    std::optional<JsonNumber> discount;
    std::optional<qint64> storeId;
    std::optional<QString> invoiceNo;
    // What the credit list and the credit payment dialog use.
    std::optional<JsonNumber> total;
    // The part still on the customer's credit.
    std::optional<JsonNumber> wantedAmount;
    std::optional<qint64> status;
    std::optional<qint64> paymentStatus;
    Json returnedAt; // kept as received
    Json returnType;
    std::optional<QString> methodName;
    std::optional<QString> arCustomerName;
    std::optional<QString> enCustomerName;
    std::optional<QString> customerPhone;
    std::optional<QString> empName;
    std::optional<QString> storeName;
    std::optional<QString> shortcut;
    std::optional<qint64> type;
    std::optional<qint64> customerId;
    Json shippingCompany;
    std::optional<QString> createdAt;
    std::optional<QString> invoiceDate;
    Json typeInv;
    std::optional<qint64> statusZatca;
    // What the shift's list shows and reprinting uses.
    std::optional<JsonNumber> fullTotal;
    Json message;
    std::optional<QString> orderPaymentStatus;
    std::optional<QString> orderStatus;
    std::optional<QList<Product>> products;
    std::optional<QList<Payments>> payments;
    std::optional<QList<AdvancedPayment>> advancedPayment;
    std::optional<JsonNumber> subTotal;
    std::optional<qint64> taxRate; // read, never written
    std::optional<JsonNumber> discountRate;
    std::optional<qint64> shiftId;
    std::optional<QString> employeeNote;
    std::optional<QString> approvalCode;
    std::optional<qint64> orderNo;
    std::optional<OrderType> orderType;
    std::optional<double> points;   // "use_point"
    std::optional<QString> zatcaQR; // "new_qr", the text after its last ","

    // Strict: a key of another kind fails the whole row. A row without
    // "advanced_payment" reads its "payments" again as advance payments.
    static CreditInvoice fromJson(const Json &j);
    // Nulls included; neither "tax_rate" nor "customer_name" is written.
    Json toJson() const;
};

namespace CreditInvoices {
// The "data" list of an invoice-list reply; absent or null gives an empty list.
QList<CreditInvoice> fromReply(const Json &body);
} // namespace CreditInvoices
