// The pricing figures the cashier sees and the back office stores, held to
// the computation they came from before money became a type of its own:
// random lines (prices, counts and weights, both rates in or on top, least
// taxes, offers and invoice discounts) priced both ways give the same
// doubles, bit for bit, line by line and summed. The reference below is that
// computation as it stood, kept unchanged but for the rounding of a line's
// own discount, which changed since (marked there).
#include <rapidcheck.h>

#include <QTest>
#include <algorithm>
#include <cmath>

#include "core/pricing/invoice_discount.h"
#include "core/pricing/line_pricing.h"
#include "core/pricing/money.h"
#include "core/pricing/zatca.h"

namespace before {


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
    out.net = Money::fromHalalas(list.net);
    out.gross = Money::fromHalalas(list.due());
    out.discount = Money::fromHalalas(list.net - sold.net);
    out.tax1 = Money::fromHalalas(sold.tax1);
    out.tax2 = Money::fromHalalas(sold.tax2);
    out.tax = Money::fromHalalas(sold.tax1 + sold.tax2);
    out.addedTax = Money::fromHalalas(sold.added);
    out.includedTax = Money::fromHalalas(sold.included);
    out.total = Money::fromHalalas(sold.due());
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


LinePricing priceLine(const LineInput &line, bool phase2)
{
    const double unitPrice = Zatca::zatcaRound(line.unitPrice, phase2);
    const double q = line.quantity;
    const TaxBreakdown unit = getTax(line.rates, unitPrice, phase2);
    const Amounts list = listAmounts(line.rates, unit, unitPrice, q, phase2);
    const qint64 asSold = list.net + list.included;

    // The line's discount lowers its price as sold, and the lowered price is
    // rounded once, half away from zero, the discount taken to the millionth:
    // never negative, never above the line. (Changed since: the discount
    // itself was rounded, which took 0.13 off 2.50 at 5 %.)
    qint64 off = 0;
    if (std::isfinite(line.discountPerUnit)) {
        const qint64 lowered = asSold * 10000 - std::llround(line.discountPerUnit * q * 1e6);
        off = asSold - (lowered >= 0 ? (lowered + 5000) / 10000 : -((-lowered + 5000) / 10000));
    }
    off = std::clamp<qint64>(off, 0, std::max<qint64>(0, asSold));
    const Amounts sold = off == 0 ? list : amountsAsSold(line.rates, q, asSold - off);
    return assemble(line.rates, unitPrice, q, unit, list, sold);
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


QList<LinePricing> spreadInvoiceDiscount(const QList<LineInput> &lines, double discount, bool phase2)
{
    QList<qint64> value; // each line's amount due in halalas, before discounts
    qint64 whole = 0;
    value.reserve(lines.size());
    for (const LineInput &line : lines) {
        value.append(std::max<qint64>(0, priceLineLowered(line, 0, phase2).gross.inHalalas()));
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

void add(CartTotals &t, const LinePricing &line)
{
    // The sums as they were made: doubles rounded after each line.
    const auto sum = [](Money m, Money x) { return Money::of(m.toDouble() + x.toDouble()); };
    t.subTotal = sum(t.subTotal, line.net);
    t.discount = sum(t.discount, line.discount);
    t.tax = sum(t.tax, line.tax);
    t.total = sum(t.total, line.total);
    t.grossTotal = sum(t.grossTotal, line.gross);
}

} // namespace before

namespace {

// A line as a cart holds it: prices to the halala or with three decimals
// (a price list's), counts or weights, rates 0-25 % with either included.
rc::Gen<LineInput> lines()
{
    return rc::gen::exec([] {
        LineInput l;
        const int decimals = *rc::gen::element(2, 3);
        l.unitPrice = *rc::gen::inRange(0, decimals == 2 ? 100000 : 1000000) / std::pow(10.0, decimals);
        l.quantity = *rc::gen::element(1, 2, 3, 7, 12) * 1.0;
        if (*rc::gen::element(false, true))
            l.quantity = *rc::gen::inRange(1, 5000) / 1000.0; // a weight
        l.rates.rate1 = *rc::gen::element(0, 5, 15, 15, 25);
        l.rates.rate2 = *rc::gen::element(0, 0, 5, 100);
        l.rates.included1 = *rc::gen::element(false, true);
        l.rates.included2 = *rc::gen::element(false, true);
        if (*rc::gen::element(false, false, true))
            l.rates.minimum1 = *rc::gen::inRange(0, 500) / 100.0;
        if (*rc::gen::element(false, false, true))
            l.rates.minimum2 = *rc::gen::inRange(0, 500) / 100.0;
        if (*rc::gen::element(false, true))
            l.discountPerUnit = *rc::gen::element(0.1, 0.15, 0.333) * l.unitPrice; // a rate off the price
        else if (*rc::gen::element(false, true))
            l.discountPerUnit = *rc::gen::inRange(0, 3000) / 100.0;               // an amount
        return l;
    });
}

void same(const TaxBreakdown &a, const TaxBreakdown &b)
{
    RC_ASSERT(a.tax == b.tax);
    RC_ASSERT(a.price == b.price);
    RC_ASSERT(a.includedTax == b.includedTax);
    RC_ASSERT(a.tax1 == b.tax1);
    RC_ASSERT(a.tax2 == b.tax2);
}

void same(const LinePricing &a, const LinePricing &b)
{
    RC_ASSERT(a.unitPrice == b.unitPrice);
    RC_ASSERT(a.quantity == b.quantity);
    RC_ASSERT(a.discountPerUnit == b.discountPerUnit);
    same(a.listTaxes, b.listTaxes);
    same(a.soldTaxes, b.soldTaxes);
    RC_ASSERT(a.net == b.net);
    RC_ASSERT(a.discount == b.discount);
    RC_ASSERT(a.tax1 == b.tax1);
    RC_ASSERT(a.tax2 == b.tax2);
    RC_ASSERT(a.addedTax == b.addedTax);
    RC_ASSERT(a.includedTax == b.includedTax);
    RC_ASSERT(a.tax == b.tax);
    RC_ASSERT(a.gross == b.gross);
    RC_ASSERT(a.total == b.total);
}

void same(const CartTotals &a, const CartTotals &b)
{
    RC_ASSERT(a.subTotal == b.subTotal);
    RC_ASSERT(a.discount == b.discount);
    RC_ASSERT(a.tax == b.tax);
    RC_ASSERT(a.total == b.total);
    RC_ASSERT(a.grossTotal == b.grossTotal);
}

} // namespace

class TestMoneyPricing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linesPriceAsBefore()
    {
        QVERIFY(rc::check("a line at its own discount", [] {
            const LineInput line = *lines();
            const bool phase2 = *rc::gen::arbitrary<bool>();
            same(priceLine(line, phase2), before::priceLine(line, phase2));
        }));
        QVERIFY(rc::check("a line lowered by a share of an invoice discount", [] {
            const LineInput line = *lines();
            const bool phase2 = *rc::gen::arbitrary<bool>();
            const qint64 off = *rc::gen::inRange<qint64>(-100, 200000);
            same(priceLineLowered(line, Money::fromHalalas(off), phase2), before::priceLineLowered(line, off, phase2));
        }));
    }

    void cartsPriceAsBefore()
    {
        QVERIFY(rc::check("a cart, with or without an invoice discount, and its sums", [] {
            const auto cart = *rc::gen::container<QList<LineInput>>(lines());
            const bool phase2 = *rc::gen::arbitrary<bool>();
            const double discount = *rc::gen::element(0, 0, 1, 2) * *rc::gen::inRange(0, 50000) / 100.0;
            QList<LinePricing> now, then;
            if (discount > 0) {
                now = spreadInvoiceDiscount(cart, Money::of(discount), phase2);
                then = before::spreadInvoiceDiscount(cart, discount, phase2);
            } else {
                for (const LineInput &l : cart) {
                    now.append(priceLine(l, phase2));
                    then.append(before::priceLine(l, phase2));
                }
            }
            RC_ASSERT(now.size() == then.size());
            CartTotals sumNow, sumThen;
            for (qsizetype i = 0; i < now.size(); ++i) {
                same(now[i], then[i]);
                sumNow.add(now[i]);
                before::add(sumThen, then[i]);
            }
            same(sumNow, sumThen);
        }));
    }
};

QTEST_GUILESS_MAIN(TestMoneyPricing)
#include "tst_money_pricing.moc"
