#include "core/helpers/invoice_discount.h"

#include <algorithm>

#include "core/helpers/money.h"

QList<LinePricing> spreadInvoiceDiscount(const QList<LineInput> &lines, double discount, bool phase2)
{
    QList<LinePricing> plain;
    QList<qint64> value; // each line's amount due in halalas, before discounts
    qint64 whole = 0;
    plain.reserve(lines.size());
    for (const LineInput &line : lines) {
        LineInput undiscounted = line;
        undiscounted.discountPerUnit = 0;
        plain.append(priceLine(undiscounted, phase2));
        value.append(std::max<qint64>(0, Money::halalas(plain.last().gross)));
        whole += value.last();
    }
    const qint64 wanted = std::clamp<qint64>(Money::halalas(discount), 0, whole);
    if (wanted == 0 || whole == 0)
        return plain;

    // Proportional shares rounded down, then the remainder from the last
    // line backwards, each line up to its own value.
    QList<qint64> share(lines.size(), 0);
    qint64 given = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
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
    for (qsizetype i = 0; i < lines.size(); ++i) {
        LineInput line = lines[i];
        line.discountPerUnit = 0;
        const LinePricing &p = plain[i];
        if (share[i] > 0 && p.quantity > 0 && p.gross > 0) {
            // The share is money off the amount due; the line's discount is
            // off its price as sold (net when the tax is added on top), so
            // the share is scaled by price-as-sold / amount-due of one unit.
            const double unitDue = p.gross / p.quantity;
            const double asSold = p.unitPrice / unitDue;
            line.discountPerUnit = double(share[i]) / 100.0 / p.quantity * asSold;
        }
        priced.append(priceLine(line, phase2));
    }
    return priced;
}
