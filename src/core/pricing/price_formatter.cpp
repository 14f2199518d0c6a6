/*
 * Prints a whole number bare and hands the rest, non-finite values included, to Money::text2.
 */
#include "core/pricing/price_formatter.h"

#include "core/pricing/money.h"

#include <cmath>

QString PriceFormatter::format(double number)
{
    if (std::isfinite(number) && std::fmod(number, 1.0) == 0.0)
        return QString::number(number + 0.0, 'f', 0); // + 0.0 turns -0 into 0
    return Money::text2(number);
}
