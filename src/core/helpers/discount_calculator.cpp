#include "core/helpers/discount_calculator.h"

#include "core/helpers/tax_calculator.h"

namespace {

bool barred(const Product &product, const QSet<qint64> &barredCategories, const QSet<qint64> &barredProducts)
{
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
    double discountable = 0;
    // A stored cart whose counters and products disagree in length is priced
    // over the lines present in both, never beyond either list.
    const qsizetype lines = std::min(counters.size(), products.size());
    for (qsizetype i = 0; i < lines; ++i) {
        const Product &product = products[i];
        const double quantity = counters[i];
        const double unitPrice = product.price();
        if (!barred(product, barredCategories, barredProducts))
            discountable += unitPrice * quantity;
        const TaxBreakdown taxes = getTax(product, unitPrice);
        out.net += taxes.price * quantity;
        out.tax1 += taxes.tax1 * quantity;
        out.tax2 += taxes.tax2 * quantity;
        if (product.taxRate.value_or(0) > 0)
            out.rate1 = double(*product.taxRate);
        if (product.taxRate2.value_or(0) > 0)
            out.rate2 = double(*product.taxRate2);
    }
    out.discount = discountable * discountRate / 100;
    out.total = out.net - out.discount + out.tax1 + out.tax2;
    return out;
}

QSet<qint64> integerEntries(const Json &list)
{
    QSet<qint64> out;
    if (!list.is_array())
        return out;
    for (const Json &e : list)
        if (e.is_number_integer() || e.is_number_unsigned())
            out.insert(e.get<qint64>());
    return out;
}
