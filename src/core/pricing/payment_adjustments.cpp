#include "core/pricing/payment_adjustments.h"

#include <algorithm>
#include <cmath>

#include "core/pricing/input_bounds.h"
#include "core/pricing/money.h"

std::optional<double> PaymentAdjustments::amountOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !InputBounds::amount(value) || Money::less(value, 0))
        return std::nullopt;
    return value;
}

void PaymentAdjustments::applyTypedDiscount(double gross)
{
    const int typed = discountType == DiscountType::rate ? 0 : 1;
    const auto value = amountOf(discountTexts[typed]);
    if (discountTexts[typed].trimmed().isEmpty() || !value) {
        invoiceDiscount = 0;
        // The field typed into keeps what the cashier typed (an emptied
        // field stays empty while they type on); the other reads none.
        if (discountTexts[typed].trimmed().isEmpty())
            discountTexts[1 - typed] = QStringLiteral("0");
    } else if (discountType == DiscountType::rate) {
        const double rate = std::min(*value, 100.0);
        invoiceDiscount = Money::round2(rate / 100.0 * gross);
        discountTexts[1] = Money::text2(invoiceDiscount);
    } else {
        // Never more than the sale is worth.
        invoiceDiscount = Money::greater(*value, gross) ? gross : *value;
        discountTexts[0] = gross > 0 ? QString::number(std::trunc(invoiceDiscount / gross * 100)) : QStringLiteral("0");
    }
    appliedCoupon.clear();
    points.clear();
}

void PaymentAdjustments::applyCoupon(const QString &code, double discount)
{
    invoiceDiscount = discount;
    appliedCoupon = code;
    discountTexts[0].clear();
    discountTexts[1].clear();
}

void PaymentAdjustments::valuePoints(double pointValue, double balance)
{
    const double typed = amountOf(points).value_or(0);
    // No point value: points are worth nothing and nothing is divided by it.
    loyaltyValue = pointValue > 0 ? Money::round2(typed * pointValue) : 0;
    if (Money::greater(loyaltyValue, balance))
        loyaltyValue = balance;
}

void PaymentAdjustments::dropPoints()
{
    points.clear();
    loyaltyValue = 0;
}

double PaymentAdjustments::pointsPaid(qint64 paidHalalas, double pointValue) const
{
    if (paidHalalas <= 0 || !(pointValue > 0))
        return 0;
    // The points typed when they are what the balance rows pay, else the
    // points those rows are worth: never points without their row.
    if (const auto typed = amountOf(points); typed && Money::halalas(*typed * pointValue) == paidHalalas)
        return *typed;
    return Money::round2(double(paidHalalas) / 100.0 / pointValue);
}

void PaymentAdjustments::startCredit()
{
    discountType = DiscountType::amount;
    invoiceDiscount = 0;
    discountTexts[0].clear();
    discountTexts[1].clear();
}

std::optional<double> PaymentAdjustments::creditDue(double left)
{
    const QString typed = discountTexts[1].trimmed();
    double discount = 0;
    if (typed.isEmpty()) {
        // The amount field stays as typed: empty while the cashier types on.
        discountTexts[0] = QStringLiteral("0");
    } else {
        const auto value = amountOf(typed);
        if (!value || Money::greater(*value, left))
            return std::nullopt;
        discount = Money::round2(*value);
        discountTexts[0].clear();
    }
    return double(Money::halalas(left) - Money::halalas(discount)) / 100.0;
}
