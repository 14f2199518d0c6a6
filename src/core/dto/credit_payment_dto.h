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
    // The refusals' message keys, shown in the cashier's language.
    static inline const QString negativeAmount = QStringLiteral("creditAmountNegative");
    static inline const QString tooLarge = QStringLiteral("amountTooLarge");
    static inline const QString nothingToPay = QStringLiteral("creditNothingToPay");
    static inline const QString moreThanDue = QStringLiteral("creditMoreThanDue");

    qint64 invoiceId = 0;
    std::optional<qint64> methodId;
    std::optional<qint64> accountId;
    double amount = 0;
    double discount = 0; // money off what is left, two decimals
    QString createdAt; // the form of a sale's "invoice_date"
    std::optional<qint64> paymentShiftId;

    // The payment of the credit payment dialog: typed amount and discount in
    // money, each to two decimals (0 when empty or not a number; one beyond
    // what a till takes kept as typed, for refusal() to name), made at
    // `now` in the signed-in cashier's open shift.
    static CreditPaymentDTO of(const CreditInvoice &invoice, std::optional<qint64> methodId,
                               std::optional<qint64> accountId, const QString &amountText,
                               const QString &discountText, const QDateTime &now, std::optional<qint64> shiftId);

    Json toJson() const;

    // Why the payment must not be sent, or none. Money is compared in whole
    // halalas: amount and discount are not negative, not beyond what a till
    // takes (input_bounds.h), not both zero, and together not more than what
    // is left on the invoice (its "wanted_amount", else its "total").
    std::optional<QString> refusal(const CreditInvoice &invoice) const;

    // A typed amount field: 0 when empty or not a number.
    static double fieldAmount(const QString &typed);
    static QString timestamp(const QDateTime &at);
};
