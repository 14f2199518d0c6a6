#pragma once

#include <QList>

#include "core/pricing/line_pricing.h"
#include "core/model/invoice.h"

// Writes a cart's priced lines into a sale record, as checkout posts it and
// every record made of a cart carries it: each product's count, its taxes
// and selling price per unit (derived from the line), one tax entry per tax
// number (a tax without a number one per rate, so "tax" is always the sum
// of the entries), and the sums: "sub_total", "discount", "tax", "total" and
// "discount_rate". Lines and products pair by position.
void applyLines(Invoice &sale, QList<Product> products, const QList<LinePricing> &lines);
