#pragma once

#include <QtGlobal>
#include <cmath>

// What a till takes in. Amounts, counts and rates from the back office, a
// scanner or the cashier's keys are held to these where they enter; a value
// outside them is refused there (a record as malformed, a typed figure with
// a message) and never reaches the pricing.
namespace InputBounds {

// A billion riyals: no price, payment or discount at a counter comes near
// it, and a line of the largest count at that price (10^15 riyals, 10^17
// halalas) still leaves Money room to add up a cart.
inline constexpr double maxAmount = 1e9;
// A million units, or a million kilograms on a weighed line.
inline constexpr double maxCount = 1e6;
// Tax rates are whole percentages of the price.
inline constexpr qint64 maxTaxRate = 100;

// Finite and within ±maxAmount.
inline bool amount(double value)
{
    return std::isfinite(value) && std::fabs(value) <= maxAmount;
}
// Finite and within ±maxCount (a record may carry a returned line's count).
inline bool countMagnitude(double value)
{
    return std::isfinite(value) && std::fabs(value) <= maxCount;
}
// A line's count: above zero and at most maxCount.
inline bool lineCount(double value)
{
    return std::isfinite(value) && value > 0 && value <= maxCount;
}
inline bool taxRate(qint64 rate)
{
    return rate >= 0 && rate <= maxTaxRate;
}
// A discount in percent of what it lowers: 0 to 100.
inline bool discountRate(double rate)
{
    return std::isfinite(rate) && rate >= 0 && rate <= 100;
}
// A discount in money: 0 up to maxAmount.
inline bool discountAmount(double value)
{
    return amount(value) && value >= 0;
}

} // namespace InputBounds
