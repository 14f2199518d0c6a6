#pragma once

#include <QList>
#include <QSet>

#include "core/model/product.h"

// The totals of a suspended cart under one customer's discount.
struct DiscountTotals
{
    double total = 0;    // net - discount + tax1 + tax2
    double net = 0;      // sum of net line amounts (included taxes taken out)
    double tax1 = 0;
    double rate1 = 0;    // first tax rate of the last line that has one
    double tax2 = 0;
    double rate2 = 0;
    double discount = 0; // discountable sum * rate / 100
    double rate = 0;     // the customer's discount rate, percent
};

// Prices the lines (quantities in the order of the products) at their unit
// price, with taxes from getTax (ZATCA-rounded), and takes the customer's
// discount rate off the lines that are neither barred products nor in a
// barred category. Pure computation.
DiscountTotals getDiscount(const QList<double> &counters, double discountRate, const QSet<qint64> &barredCategories,
                           const QSet<qint64> &barredProducts, const QList<Product> &products);

// The integer entries of a customer's barred list ("not_allow_cats" or
// "not_allow_products"); other entries are ignored.
QSet<qint64> integerEntries(const Json &list);
