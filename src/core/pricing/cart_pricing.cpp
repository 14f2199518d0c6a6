/*
 * Prices cart lines in one of two ways. With a positive invoice-wide discount the lines go
 * undiscounted to spreadInvoiceDiscount; otherwise lineDiscount settles each line's discount per
 * unit and priceLine applies it. Percentages, from an offer or from the customer, are taken of the
 * price that the customer's customPrice selects.
 */
#include "core/pricing/cart_pricing.h"

#include "core/pricing/invoice_discount.h"
#include "core/pricing/money.h"

namespace {

// Whether a list of ids as the back office sends them (numbers or numeric
// texts) names the id.
bool listNamesId(const Json &list, qint64 id)
{
    // A null or other non-array value names nothing, so it bars no product.
    if (!list.is_array())
        return false;
    for (const Json &entry : list) {
        if (entry.is_number_integer() && entry.get<qint64>() == id)
            return true;
        // 12.0 names id 12; 12.5 names no id.
        if (entry.is_number_float() && entry.get<double>() == double(id))
            return true;
        // Compared as text once trimmed: " 12 " names 12, "012" does not.
        if (entry.is_string() && QString::fromStdString(entry.get<std::string>()).trimmed() == QString::number(id))
            return true;
    }
    return false;
}

} // namespace

double CartPricing::offerDiscount(const Product &product) const
{
    // Offers name products and categories by their ids as texts.
    const QString productId = product.id ? QString::number(*product.id) : QString();
    for (const Offer &offer : offers) {
        // Tested before any matching, so such an offer stops the search even when it names other
        // products.
        if (!offer.discount)
            return 0; // an offer without a discount closes the list
        if (!offer.attribute)
            continue;
        bool matches = !productId.isEmpty() && offer.attribute->products.contains(productId);
        for (const Category &category : product.categories)
            matches = matches || (category.id && offer.attribute->cats.contains(QString::number(*category.id)));
        if (!matches)
            continue;
        // A "rate" is a percentage: 10 on a price of 50 gives 5 per unit. Any other type is taken
        // as money per unit.
        if (offer.discountType == QLatin1String("rate"))
            return *offer.discount / 100 * product.price(customer.customPrice);
        return *offer.discount;
    }
    return 0;
}

bool CartPricing::customerDiscountAllowed(const Product &product) const
{
    if (!product.id)
        return true;
    if (listNamesId(customer.notAllowProducts, *product.id))
        return false;
    for (const Category &category : product.categories)
        if (category.id && listNamesId(customer.notAllowCats, *category.id))
            return false;
    return true;
}

double CartPricing::lineDiscount(const Product &product) const
{
    // An offer replaces the customer's discount; it does not add to it.
    const double offer = offerDiscount(product);
    // An offer that is zero as Money counts as no offer, and the customer's rate gets its turn.
    if (!Money::of(offer).isZero())
        return offer;
    return customerDiscountAllowed(product) ? customer.discount.value() / 100 * product.price(customer.customPrice) : 0;
}

QList<LinePricing> CartPricing::price(const QList<Product> &products, const QList<double> &counts,
                                      Money invoiceDiscount) const
{
    // Only the lines present in both lists are priced.
    const qsizetype n = std::min(products.size(), counts.size());
    QList<LineInput> lines;
    lines.reserve(n);
    // The discount per unit starts at 0 and is filled in below only when no invoice discount
    // applies.
    for (qsizetype i = 0; i < n; ++i)
        lines.append(LineInput{products[i].price(customer.customPrice), counts[i], taxRatesOf(products[i]), 0});
    if (invoiceDiscount > Money())
        return spreadInvoiceDiscount(lines, invoiceDiscount, phase2);
    QList<LinePricing> priced;
    priced.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        lines[i].discountPerUnit = lineDiscount(products[i]);
        priced.append(priceLine(lines[i], phase2));
    }
    return priced;
}

double CartPricing::discountRate(const QList<LinePricing> &lines)
{
    // Lines with a gross of 200.00 and a total of 180.00 give (20000 - 18000) / 20000 * 100 = 10.
    Money gross, total;
    for (const LinePricing &line : lines) {
        gross += line.gross;
        total += line.total;
    }
    // Keeps an empty or zero-value cart from dividing by zero; a negative gross gives 0 as well.
    if (gross <= Money())
        return 0.0;
    // A percentage with two decimals, rounded as amounts are.
    return Money::of(double((gross - total).inHalalas()) / double(gross.inHalalas()) * 100).toDouble();
}

CartPricing CartPricing::ofStore(const std::optional<Init> &init, const Customer &customer)
{
    CartPricing rules;
    // Without start-up data the store has no offers and phase 2 stays off.
    if (init && init->offersStore)
        rules.offers = *init->offersStore;
    rules.phase2 = init && init->zatcaPhase2;
    rules.customer = customer;
    return rules;
}
