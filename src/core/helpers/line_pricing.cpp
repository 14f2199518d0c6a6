#include "core/helpers/line_pricing.h"

#include <algorithm>
#include <cmath>

#include "core/helpers/money.h"
#include "core/helpers/zatca.h"

namespace {

double money(qint64 halalas)
{
    return double(halalas) / 100.0;
}

// The halalas of one line figure, after the ZATCA rounding of phase 2.
qint64 lineHalalas(double amount, bool phase2)
{
    return Money::halalas(Zatca::zatcaRound(amount, phase2));
}

// What the line's figures come to, in halalas.
struct Amounts
{
    qint64 net = 0;
    qint64 tax1 = 0;
    qint64 tax2 = 0;
    qint64 added = 0;    // taxes on top of the price as sold
    qint64 included = 0; // taxes inside it
    qint64 due() const { return net + tax1 + tax2; }
};

Amounts split(const TaxRates &rates, qint64 tax1, qint64 tax2, qint64 asSold)
{
    Amounts a;
    a.tax1 = tax1;
    a.tax2 = tax2;
    a.included = (rates.included1 ? tax1 : 0) + (rates.included2 ? tax2 : 0);
    a.added = tax1 + tax2 - a.included;
    a.net = asSold - a.included;
    return a;
}

// The undiscounted line: the taxes of one unit times the quantity (phase 2
// rounds the unit's taxes, as the cart has always shown them).
Amounts listAmounts(const TaxRates &rates, const TaxBreakdown &unit, double unitPrice, double q, bool phase2)
{
    const qint64 asSold = lineHalalas(unitPrice * q, phase2);
    return split(rates, lineHalalas(unit.tax1 * q, phase2), lineHalalas(unit.tax2 * q, phase2), asSold);
}

// Least taxes of the line: the per-unit minimum times the quantity.
TaxRates lineRates(TaxRates rates, double q)
{
    if (rates.minimum1)
        rates.minimum1 = *rates.minimum1 * q;
    if (rates.minimum2)
        rates.minimum2 = *rates.minimum2 * q;
    return rates;
}

// A line whose price as sold comes to `asSold` halalas: its taxes taken on
// the whole line amount at once.
Amounts amountsAsSold(const TaxRates &rates, double q, qint64 asSold)
{
    const TaxBreakdown t = getTax(lineRates(rates, q), money(asSold), false);
    return split(rates, Money::halalas(t.tax1), Money::halalas(t.tax2), asSold);
}

// A line that must come to exactly `due` halalas, taxes in: the net is the
// amount due less its taxes, so nothing is lost or added to the halala.
Amounts amountsDue(const TaxRates &rates, double q, qint64 due)
{
    const double r1 = rates.rate1 / 100;
    const double r2 = rates.rate2 / 100;
    Amounts a;
    const qint64 net = Money::halalas(money(due) / (1 + r1 + r2));
    qint64 taxes = due - net;
    a.tax1 = r2 > 0 ? std::min(taxes, Money::halalas(money(net) * r1)) : (r1 > 0 ? taxes : 0);
    a.tax2 = taxes - a.tax1;
    const TaxRates least = lineRates(rates, q);
    if (least.minimum1)
        a.tax1 = std::max(a.tax1, Money::halalas(*least.minimum1));
    if (least.minimum2)
        a.tax2 = std::max(a.tax2, Money::halalas(*least.minimum2));
    a.tax1 = std::min(a.tax1, due);
    a.tax2 = std::min(a.tax2, due - a.tax1);
    a.included = (rates.included1 ? a.tax1 : 0) + (rates.included2 ? a.tax2 : 0);
    a.added = a.tax1 + a.tax2 - a.included;
    a.net = due - a.tax1 - a.tax2;
    return a;
}

LinePricing assemble(const TaxRates &rates, double unitPrice, double q, const TaxBreakdown &unit, const Amounts &list,
                     const Amounts &sold)
{
    LinePricing out;
    out.unitPrice = unitPrice;
    out.quantity = q;
    out.listTaxes = unit;
    out.net = money(list.net);
    out.gross = money(list.due());
    out.discount = money(list.net - sold.net);
    out.tax1 = money(sold.tax1);
    out.tax2 = money(sold.tax2);
    out.tax = money(sold.tax1 + sold.tax2);
    out.addedTax = money(sold.added);
    out.includedTax = money(sold.included);
    out.total = money(sold.due());
    if (q > 0) {
        // Per-unit figures for the record, derived from the line's amounts.
        const qint64 asSoldOff = (list.net + list.included) - (sold.net + sold.included);
        out.discountPerUnit = money(asSoldOff) / q;
        out.soldTaxes.price = money(sold.net) / q;
        out.soldTaxes.tax1 = money(sold.tax1) / q;
        out.soldTaxes.tax2 = money(sold.tax2) / q;
        out.soldTaxes.tax = money(sold.added) / q;
        out.soldTaxes.includedTax = money(sold.included) / q;
    } else {
        out.soldTaxes = unit;
    }
    Q_UNUSED(rates)
    return out;
}

} // namespace

LinePricing priceLine(const LineInput &line, bool phase2)
{
    const double unitPrice = Zatca::zatcaRound(line.unitPrice, phase2);
    const double q = line.quantity;
    const TaxBreakdown unit = getTax(line.rates, unitPrice, phase2);
    const Amounts list = listAmounts(line.rates, unit, unitPrice, q, phase2);
    const qint64 asSold = list.net + list.included;

    // The line's discount, rounded once: never negative, never above the line.
    qint64 off = std::isfinite(line.discountPerUnit) ? Money::halalas(line.discountPerUnit * q) : 0;
    off = std::clamp<qint64>(off, 0, std::max<qint64>(0, asSold));
    const Amounts sold = off == 0 ? list : amountsAsSold(line.rates, q, asSold - off);
    return assemble(line.rates, unitPrice, q, unit, list, sold);
}

LinePricing priceLine(const LineInput &line)
{
    return priceLine(line, Zatca::phase2());
}

LinePricing priceLineLowered(const LineInput &line, qint64 dueOff, bool phase2)
{
    const double unitPrice = Zatca::zatcaRound(line.unitPrice, phase2);
    const double q = line.quantity;
    const TaxBreakdown unit = getTax(line.rates, unitPrice, phase2);
    const Amounts list = listAmounts(line.rates, unit, unitPrice, q, phase2);
    const qint64 off = std::clamp<qint64>(dueOff, 0, std::max<qint64>(0, list.due()));
    const Amounts sold = off == 0 ? list : amountsDue(line.rates, q, list.due() - off);
    return assemble(line.rates, unitPrice, q, unit, list, sold);
}

void CartTotals::add(const LinePricing &line)
{
    subTotal = Money::round2(subTotal + line.net);
    discount = Money::round2(discount + line.discount);
    tax = Money::round2(tax + line.tax);
    total = Money::round2(total + line.total);
    grossTotal = Money::round2(grossTotal + line.gross);
}
