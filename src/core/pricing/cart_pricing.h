#pragma once

#include <QList>

#include "core/pricing/line_pricing.h"
#include "core/model/customer.h"
#include "core/model/init/init.h"
#include "core/model/init/offer.h"
#include "core/model/product.h"

// The one computation that prices a cart's lines: the live cart, the pay
// dialog, checkout, a parked cart and every record made from them call it,
// so the same lines give the same figures wherever they are shown or sent.
struct CartPricing
{
    QList<Offer> offers; // the store's offers, in the order the back office lists them
    Customer customer;   // its discount rate and the products and categories it may not lower
    bool phase2 = false; // ZATCA phase-2 rounding

    // Offer discount per unit of a product: the first offer naming the
    // product or one of its categories; an offer without a discount ends the
    // list with none.
    double offerDiscount(const Product &product) const;
    // Whether the customer's discount may lower the product.
    bool customerDiscountAllowed(const Product &product) const;
    // The line's own discount per unit: its offer, else the customer's rate.
    double lineDiscount(const Product &product) const;

    // The lines at their own discounts; with an invoice-wide discount (money
    // off the amount due) that discount replaces them, spread over the lines.
    QList<LinePricing> price(const QList<Product> &products, const QList<double> &counts, Money invoiceDiscount = Money()) const;

    // The share of the lines' value given as discount, in percent with two
    // decimals: 10 when a 10 % discount was typed, whatever the taxes.
    static double discountRate(const QList<LinePricing> &lines);

    // The rules of a store (its offers and phase, from its start-up data)
    // for a customer.
    static CartPricing ofStore(const std::optional<Init> &init, const Customer &customer);
};
