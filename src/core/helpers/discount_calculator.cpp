/*
 * Prices a cart line by line under one customer's percentage discount and adds the lines up.
 * getDiscount asks barred whether a line gets the discount, hands the per-unit amount to priceLine
 * and sums what comes back; integerEntries reads a JSON list into an id set like those barred
 * searches.
 */
#include "core/helpers/discount_calculator.h"

#include "core/helpers/money.h"
#include "core/helpers/tax_calculator.h"

namespace {

bool barred(const Product &product, const QSet<qint64> &barredCategories, const QSet<qint64> &barredProducts)
{
    // A product without an id can still be barred through a category; a category without an id
    // matches nothing.
    if (product.id && barredProducts.contains(*product.id))
        return true;
    for (const Category &category : product.categories)
        if (category.id && barredCategories.contains(*category.id))
            return true;
    return false;
}

} // namespace

DiscountTotals getDiscount(const QList<double> &counters, double discountRate, const QSet<qint64> &barredCategories,
                           const QSet<qint64> &barredProducts, const QList<Product> &products)
{
    DiscountTotals out;
    out.rate = discountRate;
    qint64 net = 0, discount = 0, tax1 = 0, tax2 = 0, total = 0;
    // A stored cart whose counters and products disagree in length is priced
    // over the lines present in both, never beyond either list.
    const qsizetype lines = std::min(counters.size(), products.size());
    for (qsizetype i = 0; i < lines; ++i) {
        const Product &product = products[i];
        const double unitPrice = product.price();
        // A rate of 10 on a unit price of 50 takes 5 off each unit.
        const double perUnit =
            barred(product, barredCategories, barredProducts) ? 0 : discountRate / 100 * unitPrice;
        const LinePricing line = priceLine(LineInput{unitPrice, counters[i], taxRatesOf(product), perUnit});
        out.lines.append(line);
        // Summing whole halalas avoids the drift of added doubles: three nets of 0.10 make 30,
        // then 0.30.
        net += Money::halalas(line.net);
        discount += Money::halalas(line.discount);
        tax1 += Money::halalas(line.tax1);
        tax2 += Money::halalas(line.tax2);
        total += Money::halalas(line.total);
        // A line without a rate leaves the earlier one standing.
        if (product.taxRate.value_or(0) > 0)
            out.rate1 = double(*product.taxRate);
        if (product.taxRate2.value_or(0) > 0)
            out.rate2 = double(*product.taxRate2);
    }
    out.net = double(net) / 100;
    out.discount = double(discount) / 100;
    out.tax1 = double(tax1) / 100;
    out.tax2 = double(tax2) / 100;
    out.total = double(total) / 100;
    return out;
}

QSet<qint64> integerEntries(const Json &list)
{
    QSet<qint64> out;
    if (!list.is_array())
        return out;
    // The text "5" and the number 5.0 are both skipped; duplicates merge.
    for (const Json &e : list)
        if (e.is_number_integer() || e.is_number_unsigned())
            out.insert(e.get<qint64>());
    return out;
}
