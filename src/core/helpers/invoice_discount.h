#pragma once

#include <QList>

#include "core/helpers/line_pricing.h"

// Spreads an invoice-wide discount (money off the amount due, taxes
// included) over the lines in proportion to each line's value, never more
// than a line's value, the rounding remainder on the last line that has
// room. It replaces the lines' own discounts (offers, customer discount):
// the discount per unit of each input is ignored. Each line is then priced
// by the one line computation, so the lines' totals add up to the sale's
// total; with per-unit rounding that total may differ from
// "value - discount" by a few halalas.
QList<LinePricing> spreadInvoiceDiscount(const QList<LineInput> &lines, double discount, bool phase2);
