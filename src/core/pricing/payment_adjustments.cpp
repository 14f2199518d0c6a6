#include "core/pricing/payment_adjustments.h"

#include <algorithm>
#include <cmath>

#include "core/pricing/money.h"

std::optional<double> PaymentAdjustments::amountOf(const QString &text)
{
    return Money::parseNumber(text);
}

void PaymentAdjustments::applyTypedDiscount(Money gross)
{
    const int typed = discountType == DiscountType::rate ? 0 : 1;
    const auto value = amountOf(discountTexts[typed]);
    if (discountTexts[typed].trimmed().isEmpty() || !value) {
        invoiceDiscount = Money();
        // The field typed into keeps what the cashier typed (an emptied
        // field stays empty while they type on); the other reads none.
        if (discountTexts[typed].trimmed().isEmpty())
            discountTexts[1 - typed] = QStringLiteral("0");
    } else if (discountType == DiscountType::rate) {
        const double rate = std::min(*value, 100.0);
        invoiceDiscount = Money::of(rate / 100.0 * gross.toDouble());
        discountTexts[1] = invoiceDiscount.text();
    } else {
        // Never more than the sale is worth.
        const bool whole = Money::of(*value) > gross;
        invoiceDiscount = whole ? gross : Money::of(*value);
        // The rate shown is the share of what was typed, before it is rounded to the halala.
        const double kept = whole ? gross.toDouble() : *value;
        discountTexts[0] = gross > Money() ? QString::number(std::trunc(kept / gross.toDouble() * 100)) : QStringLiteral("0");
    }
    appliedCoupon.clear();
    points.clear();
}

void PaymentAdjustments::applyCoupon(const QString &code, Money discount)
{
    invoiceDiscount = discount;
    appliedCoupon = code;
    discountTexts[0].clear();
    discountTexts[1].clear();
}

void PaymentAdjustments::valuePoints(double pointValue, Money balance)
{
    const double typed = amountOf(points).value_or(0);
    // No point value: points are worth nothing and nothing is divided by it.
    loyaltyValue = std::min(pointValue > 0 ? Money::of(typed * pointValue) : Money(), balance);
}

void PaymentAdjustments::dropPoints()
{
    points.clear();
    loyaltyValue = Money();
}

double PaymentAdjustments::pointsPaid(qint64 paidHalalas, double pointValue) const
{
    if (paidHalalas <= 0 || !(pointValue > 0))
        return 0;
    // The points typed when they are what the balance rows pay, else the
    // points those rows are worth: never points without their row.
    if (const auto typed = amountOf(points); typed && Money::halalas(*typed * pointValue) == paidHalalas)
        return *typed;
    // Points with two decimals, rounded as amounts are.
    return Money::of(double(paidHalalas) / 100.0 / pointValue).toDouble();
}

void PaymentAdjustments::startCredit()
{
    discountType = DiscountType::amount;
    invoiceDiscount = Money();
    discountTexts[0].clear();
    discountTexts[1].clear();
}

std::optional<Money> PaymentAdjustments::creditDue(Money left)
{
    const QString typed = discountTexts[1].trimmed();
    Money discount;
    if (typed.isEmpty()) {
        // The amount field stays as typed: empty while the cashier types on.
        discountTexts[0] = QStringLiteral("0");
    } else {
        const auto value = Money::parse(typed);
        if (!value || *value > left)
            return std::nullopt;
        discount = *value;
        discountTexts[0].clear();
    }
    return left - discount;
}
