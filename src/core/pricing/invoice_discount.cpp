#include "core/pricing/invoice_discount.h"

#include <algorithm>

#include "core/pricing/money.h"

QList<LinePricing> spreadInvoiceDiscount(const QList<LineInput> &lines, Money discount, bool phase2)
{
    QList<Money> value; // each line's amount due, before discounts
    Money whole;
    value.reserve(lines.size());
    for (const LineInput &line : lines) {
        value.append(std::max(Money(), priceLineLowered(line, Money(), phase2).gross));
        whole += value.last();
    }
    const Money wanted = std::clamp(discount, Money(), whole);

    // Proportional shares rounded down, then the remainder from the last
    // line backwards, each line up to its own value.
    QList<Money> share(lines.size());
    Money given;
    for (qsizetype i = 0; i < lines.size() && whole > Money(); ++i) {
        share[i] = std::min(value[i], wanted.share(value[i].inHalalas(), whole.inHalalas()));
        given += share[i];
    }
    for (qsizetype i = lines.size() - 1; i >= 0 && given < wanted; --i) {
        const Money more = std::min(value[i] - share[i], wanted - given);
        share[i] += more;
        given += more;
    }

    QList<LinePricing> priced;
    priced.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        priced.append(priceLineLowered(lines[i], share[i], phase2));
    return priced;
}
