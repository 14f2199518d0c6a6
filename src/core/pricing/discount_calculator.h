#pragma once

#include <QList>
#include <QSet>

#include "core/pricing/line_pricing.h"
#include "core/model/product.h"

// The totals of a suspended cart, priced line by line exactly as the live
// cart prices them.
struct DiscountTotals
{
    Money total;     // net - discount + tax1 + tax2
    Money net;       // sum of net line amounts (included taxes taken out)
    Money tax1;      // first-rate tax on the discounted lines
    double rate1 = 0; // first tax rate of the last line that has one
    Money tax2;
    double rate2 = 0;
    Money discount;  // how much the customer's rate lowered the taxable base
    double rate = 0; // the customer's discount rate, percent
    QList<LinePricing> lines; // one per priced line, in the order of the products
};

// The sums of priced lines (one per product, in order).
DiscountTotals sumLines(const QList<LinePricing> &lines, const QList<Product> &products, double discountRate);

// Prices the lines by the cart's computation under a customer's rate alone
// (no offers): every line that is neither a barred product nor in a barred
// category is lowered by the rate.
DiscountTotals getDiscount(const QList<double> &counters, double discountRate, const QSet<qint64> &barredCategories,
                           const QSet<qint64> &barredProducts, const QList<Product> &products, bool phase2);
