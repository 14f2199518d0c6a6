#include "core/helpers/invoice_discount.h"

#include <algorithm>

#include "core/helpers/money.h"

QList<LinePricing> spreadInvoiceDiscount(const QList<LineInput> &lines, double discount, bool phase2)
{
    QList<qint64> value; // each line's amount due in halalas, before discounts
    qint64 whole = 0;
    value.reserve(lines.size());
    for (const LineInput &line : lines) {
        value.append(std::max<qint64>(0, Money::halalas(priceLineLowered(line, 0, phase2).gross)));
        whole += value.last();
    }
    const qint64 wanted = std::clamp<qint64>(Money::halalas(discount), 0, whole);

    // Proportional shares rounded down, then the remainder from the last
    // line backwards, each line up to its own value.
    QList<qint64> share(lines.size(), 0);
    qint64 given = 0;
    for (qsizetype i = 0; i < lines.size() && whole > 0; ++i) {
        share[i] = std::min(value[i], qint64((__int128(wanted) * value[i]) / whole));
        given += share[i];
    }
    for (qsizetype i = lines.size() - 1; i >= 0 && given < wanted; --i) {
        const qint64 more = std::min(value[i] - share[i], wanted - given);
        share[i] += more;
        given += more;
    }

    QList<LinePricing> priced;
    priced.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        priced.append(priceLineLowered(lines[i], share[i], phase2));
    return priced;
}
