#pragma once

#include <QString>

// Short display text of a count or an amount.
class PriceFormatter
{
public:
    // A whole number without decimals ("3"), anything else with exactly two
    // decimals, rounded half away from zero ("0.50", "1.24", "1.01" for 1.005).
    static QString format(double number);
};
