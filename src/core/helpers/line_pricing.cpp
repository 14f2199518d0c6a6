#include "core/helpers/line_pricing.h"

#include "core/helpers/money.h"
#include "core/helpers/zatca.h"

LinePricing priceLine(const LineInput &line, bool phase2)
{
    const auto Z = [phase2](double x) { return Zatca::zatcaRound(x, phase2); };
    LinePricing out;
    out.quantity = line.quantity;
    out.unitPrice = Z(line.unitPrice);

    // A discount never makes a price negative and never raises it.
    double d = Z(line.discountPerUnit);
    if (Money::less(d, 0))
        d = 0;
    if (Money::greater(d, out.unitPrice))
        d = Money::greater(out.unitPrice, 0) ? out.unitPrice : 0;
    out.discountPerUnit = d;

    out.listTaxes = getTax(line.rates, out.unitPrice, phase2);
    out.soldTaxes = Money::isZero(d) ? out.listTaxes : getTax(line.rates, out.unitPrice - d, phase2);

    const double q = line.quantity;
    out.net = Z(out.listTaxes.price * q);
    out.discount = Z((out.listTaxes.price - out.soldTaxes.price) * q);
    out.tax1 = Z(out.soldTaxes.tax1 * q);
    out.tax2 = Z(out.soldTaxes.tax2 * q);
    out.addedTax = (line.rates.included1 ? 0 : out.tax1) + (line.rates.included2 ? 0 : out.tax2);
    out.includedTax = (line.rates.included1 ? out.tax1 : 0) + (line.rates.included2 ? out.tax2 : 0);
    out.tax = Z(out.tax1 + out.tax2);
    // Rounded part by part like the sold figures, so an undiscounted line has gross == total.
    out.gross = Z(out.net + Z(out.listTaxes.tax1 * q) + Z(out.listTaxes.tax2 * q));
    out.total = Z(out.net - out.discount + out.tax);
    return out;
}

LinePricing priceLine(const LineInput &line)
{
    return priceLine(line, Zatca::phase2());
}

void CartTotals::add(const LinePricing &line)
{
    subTotal += line.net;
    discount += line.discount;
    tax += line.tax;
    total += line.total;
    grossTotal += line.gross;
}
