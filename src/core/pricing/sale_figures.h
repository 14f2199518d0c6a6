#pragma once

#include <QList>

#include "core/pricing/line_pricing.h"
#include "core/model/invoice.h"

// Writes a cart's priced lines into a sale record, as checkout posts it and
// every record made of a cart carries it: each product's count, its taxes
// and selling price per unit (derived from the line), one tax entry per tax
// number (a tax without a number one per rate, so "tax" is always the sum
// of the entries), and the sums: "sub_total", "discount", "tax", "total" and
// "discount_rate". Lines and products pair by position; a line without a
// typed price was sold at the price list given (its customer's).
void applyLines(Invoice &sale, QList<Product> products, const QList<LinePricing> &lines, const QString &priceList);

// A line of a sale record before any discount, priced by the cart's own
// computation from the unit price it was sold at: its net is the line's
// share of the sale's "sub_total", so the lines a receipt lists add up to
// it. (A record's lines carry that price; one without it: the base list.)
LinePricing listedLine(const Product &line, bool phase2);

// A line of a sale record as it was sold (after its discount), from the
// per-unit figures the record carries (applyLines derived them from the
// line's amounts, so times the count they give those amounts back).
struct SoldLine
{
    double unitPrice = 0; // net of every tax
    double unitTax = 0;   // added and included alike
    Money net;            // count x unit price
    Money tax;            // count x unit tax
    Money total() const { return net + tax; }
};
SoldLine soldLine(const Product &line);
