#include "core/pricing/line_pricing.h"

#include <algorithm>
#include <cmath>

#include "core/pricing/money.h"
#include "core/pricing/zatca.h"

namespace {

// One line figure, after the ZATCA rounding of phase 2.
Money lineAmount(double amount, bool phase2)
{
    return Money::of(Zatca::zatcaRound(amount, phase2));
}

// What the line's figures come to.
struct Amounts
{
    Money net;
    Money tax1;
    Money tax2;
    Money added;    // taxes on top of the price as sold
    Money included; // taxes inside it
    Money due() const { return net + tax1 + tax2; }
};

Amounts split(const TaxRates &rates, Money tax1, Money tax2, Money asSold)
{
    Amounts a;
    a.tax1 = tax1;
    a.tax2 = tax2;
    a.included = (rates.included1 ? tax1 : Money()) + (rates.included2 ? tax2 : Money());
    a.added = tax1 + tax2 - a.included;
    a.net = asSold - a.included;
    return a;
}

// The undiscounted line: the taxes of one unit times the quantity (phase 2
// rounds the unit's taxes, as the cart has always shown them).
Amounts listAmounts(const TaxRates &rates, const TaxBreakdown &unit, double unitPrice, double q, bool phase2)
{
    const Money asSold = lineAmount(unitPrice * q, phase2);
    return split(rates, lineAmount(unit.tax1 * q, phase2), lineAmount(unit.tax2 * q, phase2), asSold);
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

// A line whose price as sold comes to `asSold`: its taxes taken on the
// whole line amount at once.
Amounts amountsAsSold(const TaxRates &rates, double q, Money asSold)
{
    const TaxBreakdown t = getTax(lineRates(rates, q), asSold.toDouble(), false);
    return split(rates, Money::of(t.tax1), Money::of(t.tax2), asSold);
}

// A line that must come to exactly `due`, taxes in: the net is the amount
// due less its taxes, so nothing is lost or added to the halala.
Amounts amountsDue(const TaxRates &rates, double q, Money due)
{
    const double r1 = rates.rate1 / 100;
    const double r2 = rates.rate2 / 100;
    Amounts a;
    const Money net = Money::of(due.toDouble() / (1 + r1 + r2));
    const Money taxes = due - net;
    a.tax1 = r2 > 0 ? std::min(taxes, Money::of(net.toDouble() * r1)) : (r1 > 0 ? taxes : Money());
    a.tax2 = taxes - a.tax1;
    const TaxRates least = lineRates(rates, q);
    if (least.minimum1)
        a.tax1 = std::max(a.tax1, Money::of(*least.minimum1));
    if (least.minimum2)
        a.tax2 = std::max(a.tax2, Money::of(*least.minimum2));
    a.tax1 = std::min(a.tax1, due);
    a.tax2 = std::min(a.tax2, due - a.tax1);
    a.included = (rates.included1 ? a.tax1 : Money()) + (rates.included2 ? a.tax2 : Money());
    a.added = a.tax1 + a.tax2 - a.included;
    a.net = due - a.tax1 - a.tax2;
    return a;
}

// How much a discount takes off a line as sold. The discount lowers the
// price as sold (the net where taxes are added on top, the gross where they
// are in the price) and the lowered amount is what is rounded, once, half
// away from zero: 5 % off 2.50 is 2.375, sold at 2.38 (0.12 off), not 2.50
// less a discount rounded on its own to 0.13. The discount is taken to the
// millionth first, so binary leftovers of the rate never tip a half.
Money loweredBy(Money asSold, double discount)
{
    if (!std::isfinite(discount) || std::fabs(discount) >= 1e12)
        return std::isfinite(discount) && discount > 0 ? asSold : Money();
    constexpr qint64 microsPerHalala = 10'000;
    const __int128 lowered = __int128(asSold.inHalalas()) * microsPerHalala - qint64(std::llround(discount * 1e6));
    const __int128 half = microsPerHalala / 2;
    const __int128 rounded = lowered >= 0 ? (lowered + half) / microsPerHalala : -((-lowered + half) / microsPerHalala);
    return asSold - Money::fromHalalas(qint64(rounded));
}

LinePricing assemble(double unitPrice, double q, const TaxBreakdown &unit, const Amounts &list, const Amounts &sold)
{
    LinePricing out;
    out.unitPrice = unitPrice;
    out.quantity = q;
    out.listTaxes = unit;
    out.net = list.net;
    out.gross = list.due();
    out.discount = list.net - sold.net;
    out.tax1 = sold.tax1;
    out.tax2 = sold.tax2;
    out.tax = sold.tax1 + sold.tax2;
    out.addedTax = sold.added;
    out.includedTax = sold.included;
    out.total = sold.due();
    if (q > 0) {
        // Per-unit figures for the record, derived from the line's amounts.
        const Money asSoldOff = (list.net + list.included) - (sold.net + sold.included);
        out.discountPerUnit = asSoldOff.toDouble() / q;
        out.soldTaxes.price = sold.net.toDouble() / q;
        out.soldTaxes.tax1 = sold.tax1.toDouble() / q;
        out.soldTaxes.tax2 = sold.tax2.toDouble() / q;
        out.soldTaxes.tax = sold.added.toDouble() / q;
        out.soldTaxes.includedTax = sold.included.toDouble() / q;
    } else {
        out.soldTaxes = unit;
    }
    return out;
}

} // namespace

LinePricing priceLine(const LineInput &line, bool phase2)
{
    const double unitPrice = Zatca::zatcaRound(line.unitPrice, phase2);
    const double q = line.quantity;
    const TaxBreakdown unit = getTax(line.rates, unitPrice, phase2);
    const Amounts list = listAmounts(line.rates, unit, unitPrice, q, phase2);
    const Money asSold = list.net + list.included;

    // The line's discount, never negative, never above the line.
    const Money off = std::clamp(loweredBy(asSold, line.discountPerUnit * q), Money(), std::max(Money(), asSold));
    const Amounts sold = off.isZero() ? list : amountsAsSold(line.rates, q, asSold - off);
    return assemble(unitPrice, q, unit, list, sold);
}

LinePricing priceLineLowered(const LineInput &line, Money dueOff, bool phase2)
{
    const double unitPrice = Zatca::zatcaRound(line.unitPrice, phase2);
    const double q = line.quantity;
    const TaxBreakdown unit = getTax(line.rates, unitPrice, phase2);
    const Amounts list = listAmounts(line.rates, unit, unitPrice, q, phase2);
    const Money off = std::clamp(dueOff, Money(), std::max(Money(), list.due()));
    const Amounts sold = off.isZero() ? list : amountsDue(line.rates, q, list.due() - off);
    return assemble(unitPrice, q, unit, list, sold);
}

void CartTotals::add(const LinePricing &line)
{
    subTotal += line.net;
    discount += line.discount;
    tax += line.tax;
    total += line.total;
    grossTotal += line.gross;
}
