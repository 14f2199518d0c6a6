#pragma once

#include <QList>

#include "core/pricing/line_pricing.h"

// Spreads an invoice-wide discount (money off the amount due, taxes
// included) over the lines in proportion to each line's value, never more
// than a line's value, the rounding remainder on the last line that has
// room. The lines' shares add up to the discount to the halala (or to the
// whole sale when the discount is larger), so the sale's total is its value
// less the discount exactly. It replaces the lines' own discounts (offers,
// customer discount): the discount per unit of each input is ignored.
QList<LinePricing> spreadInvoiceDiscount(const QList<LineInput> &lines, Money discount, bool phase2);
