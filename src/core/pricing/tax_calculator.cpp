#include "core/pricing/tax_calculator.h"

#include "core/pricing/money.h"
#include "core/pricing/zatca.h"
#include "core/model/product.h"

Json TaxBreakdown::toJson() const
{
    Json j = Json::object();
    j["tax"] = tax;
    j["price"] = price;
    j["included_tax"] = includedTax;
    j["tax1"] = tax1;
    j["tax2"] = tax2;
    return j;
}

TaxBreakdown getTax(const TaxRates &rates, double price, bool phase2)
{
    const auto Z = [phase2](double x) { return Zatca::zatcaRound(x, phase2); };
    const double r1 = rates.rate1;
    const double r2 = rates.rate2;
    const double b = Z(price);
    double net = b;
    double t1 = 0;
    double t2 = 0;

    // The order of the operations follows the tax authority's worked examples;
    // without phase-2 rounding the two orders can differ in the last bit.
    if (rates.included1 && rates.included2) {
        // Both rates come out of the price together, then each from the net.
        net = Z(b - Z(b - b / ((r1 + r2 + 100) / 100)));
        t1 = Z(Money::percentOf(r1, net));
        t2 = Z(Money::percentOf(r2, net));
    } else if (rates.included1) {
        t1 = Z(b - b / ((r1 + 100) / 100));
        net = Z(b - t1);
        t2 = Z(Money::percentOf(r2, net));
    } else if (rates.included2) {
        t2 = Z(b - b / ((r2 + 100) / 100));
        net = Z(b - t2);
        t1 = Z(Money::percentOf(r1, net));
    } else {
        t1 = Z(Money::percentOf(r1, b));
        t2 = Z(Money::percentOf(r2, b));
    }

    // A minimum raises the tax; the net price stays as computed.
    if (rates.minimum1 && Money::of(*rates.minimum1) > Money::of(t1))
        t1 = *rates.minimum1;
    if (rates.minimum2 && Money::of(*rates.minimum2) > Money::of(t2))
        t2 = *rates.minimum2;

    TaxBreakdown out;
    out.price = net;
    out.tax1 = t1;
    out.tax2 = t2;
    out.tax = (rates.included1 ? 0 : t1) + (rates.included2 ? 0 : t2);
    out.includedTax = (rates.included1 ? t1 : 0) + (rates.included2 ? t2 : 0);
    return out;
}

TaxRates taxRatesOf(const Product &product)
{
    TaxRates rates;
    rates.rate1 = double(product.taxRate.value_or(0));
    rates.rate2 = double(product.taxRate2.value_or(0));
    rates.included1 = product.taxType.value_or(false);
    rates.included2 = product.taxType2.value_or(false);
    if (product.minTax)
        rates.minimum1 = product.minTax->value();
    if (product.minTax2)
        rates.minimum2 = product.minTax2->value();
    return rates;
}

TaxBreakdown getTax(const Product &product, bool phase2, double price)
{
    return getTax(taxRatesOf(product), price, phase2);
}
