/*
 * Adds priced lines up into a cart's totals. getDiscount fills a CartPricing with just the
 * customer's rate, the barred ids and the phase, then hands its priced lines to sumLines. The rate
 * is copied into the totals as given, not worked out from the sums.
 */
#include "core/pricing/discount_calculator.h"

#include <vector>

#include "core/pricing/money.h"
#include "core/pricing/cart_pricing.h"
#include "core/pricing/zatca.h"

DiscountTotals sumLines(const QList<LinePricing> &lines, const QList<Product> &products, double discountRate)
{
    DiscountTotals out;
    out.rate = discountRate;
    out.lines = lines;
    // Needs a product for each line; CartPricing::price never returns more lines than products.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const LinePricing &line = lines[i];
        out.net += line.net;
        out.discount += line.discount;
        out.tax1 += line.tax1;
        out.tax2 += line.tax2;
        out.total += line.total;
        const Product &product = products[i];
        // A missing or zero rate keeps the earlier one: 15 followed by 0 leaves 15.
        if (product.taxRate.value_or(0) > 0)
            out.rate1 = double(*product.taxRate);
        if (product.taxRate2.value_or(0) > 0)
            out.rate2 = double(*product.taxRate2);
    }
    return out;
}

DiscountTotals getDiscount(const QList<double> &counters, double discountRate, const QSet<qint64> &barredCategories,
                           const QSet<qint64> &barredProducts, const QList<Product> &products, bool phase2)
{
    CartPricing rules;
    rules.phase2 = phase2;
    rules.customer.discount = JsonNumber(discountRate);
    // Turned into JSON arrays because customerDiscountAllowed looks ids up in that form.
    rules.customer.notAllowCats = Json(std::vector<qint64>(barredCategories.begin(), barredCategories.end()));
    rules.customer.notAllowProducts = Json(std::vector<qint64>(barredProducts.begin(), barredProducts.end()));
    return sumLines(rules.price(products, counters), products, discountRate);
}
