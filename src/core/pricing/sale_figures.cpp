/*
 * Carries priced lines into a sale record and reads them back out. applyLines writes per-unit
 * figures into each product but sums the lines' Money amounts, so no division remainder reaches
 * the totals. soldLine rebuilds a line's amounts from those per-unit figures, while listedLine
 * prices the line afresh with no discount.
 */
#include "core/pricing/sale_figures.h"

#include "core/pricing/cart_pricing.h"
#include "core/pricing/money.h"

namespace {

void addTax(QList<Tax> &taxes, const std::optional<qint64> &id, const std::optional<QString> &name,
            std::optional<qint64> rate, Money amount)
{
    // A tax with a number is listed even when it comes to zero.
    if (!id && amount.isZero())
        return;
    for (Tax &t : taxes) {
        // A number matches whatever the rate, and the entry keeps its first line's name and rate;
        // without numbers, 5 and 15 stay separate entries.
        if (t.taxNum == id && (id || t.rate == rate)) {
            t.tax = t.tax.value_or(Money()) + amount;
            return;
        }
    }
    taxes.append(Tax{id, name, rate, amount});
}

} // namespace

void applyLines(Invoice &sale, QList<Product> products, const QList<LinePricing> &lines, const QString &priceList)
{
    QList<Tax> taxes;
    Money subTotal, discount, tax, total;
    // The longer list is cut, so no product is recorded unpriced.
    const qsizetype n = std::min(products.size(), lines.size());
    products.resize(n);
    for (qsizetype i = 0; i < n; ++i) {
        Product &p = products[i];
        const LinePricing &line = lines[i];
        p.count = line.quantity;
        p.customPrice = p.price(priceList); // the record keeps the unit price it was sold at
        p.tax = JsonNumber(line.soldTaxes.tax1);
        p.tax2 = JsonNumber(line.soldTaxes.tax2);
        p.sellingPrice = line.soldTaxes.price;
        addTax(taxes, p.taxNum, p.taxName, p.taxRate, line.tax1);
        addTax(taxes, p.taxNum2, p.taxName2, p.taxRate2, line.tax2);
        subTotal += line.net;
        discount += line.discount;
        tax += line.tax;
        total += line.total;
    }
    sale.products = products;
    sale.taxesType = taxes;
    sale.subTotal = subTotal;
    sale.discount = KeptAmount(discount);
    sale.tax = tax;
    sale.total = total;
    sale.discountRate = JsonNumber(CartPricing::discountRate(lines.mid(0, n)));
}

SoldLine soldLine(const Product &line)
{
    SoldLine sold;
    sold.unitPrice = line.sellingPrice.value_or(line.price(PriceList::baseKey()));
    sold.unitTax = line.tax.value() + line.tax2.value();
    // A net of 10.00 over 3 units is carried as 3.333..., and rounding the product gives 10.00
    // again.
    sold.net = Money::of(line.count * sold.unitPrice);
    sold.tax = Money::of(line.count * sold.unitTax);
    return sold;
}

LinePricing listedLine(const Product &line, bool phase2)
{
    return priceLine(LineInput{line.price(PriceList::baseKey()), line.count, taxRatesOf(line), 0}, phase2);
}
