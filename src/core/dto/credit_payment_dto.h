#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/model/json_reader.h"

struct CreditInvoice;

// A credit payment that must not be sent; what() is the cashier's message.
class CreditPaymentRefused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A payment on an earlier credit invoice, as "/api/pay-invoice" takes it.
struct CreditPaymentDTO
{
    static inline const QString negativeAmount = QStringLiteral("The amount and the discount cannot be negative.");
    static inline const QString nothingToPay = QStringLiteral("Enter an amount to pay.");
    static inline const QString moreThanDue = QStringLiteral("The payment is more than what is left on this invoice.");

    qint64 invoiceId = 0;
    std::optional<qint64> methodId;
    std::optional<qint64> accountId;
    double amount = 0;
    double discount = 0; // money off what is left, two decimals
    QString createdAt; // the form of a sale's "invoice_date"
    std::optional<qint64> paymentShiftId;

    // The payment of the credit payment dialog: typed amount and discount in
    // money, each to two decimals (0 when empty or not a number), made at
    // `now` in the signed-in cashier's open shift.
    static CreditPaymentDTO of(const CreditInvoice &invoice, std::optional<qint64> methodId,
                               std::optional<qint64> accountId, const QString &amountText,
                               const QString &discountText, const QDateTime &now, std::optional<qint64> shiftId);

    Json toJson() const;

    // Why the payment must not be sent, or none. Money is compared in whole
    // halalas: amount and discount are not negative, not both zero, and
    // together not more than what is left on the invoice (its
    // "wanted_amount", else its "total").
    std::optional<QString> refusal(const CreditInvoice &invoice) const;

    // A typed amount field: 0 when empty or not a number.
    static double fieldAmount(const QString &typed);
    static QString timestamp(const QDateTime &at);
};
