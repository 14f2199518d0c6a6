#pragma once

#include "core/model/json_reader.h"

struct Product;

#include <optional>

// A product's two tax rates as the catalogue gives them.
struct TaxRates
{
    double rate1 = 0;       // whole percentages
    double rate2 = 0;
    bool included1 = false; // true: the rate is contained in the price
    bool included2 = false;
    std::optional<double> minimum1; // least tax of each rate per unit
    std::optional<double> minimum2;
};

// One unit price split into its net price and its taxes.
struct TaxBreakdown
{
    double tax = 0;         // added on top of the price (the rates not included)
    double price = 0;       // net unit price: the price less the included taxes
    double includedTax = 0; // contained in the price
    double tax1 = 0;
    double tax2 = 0;

    // What the customer pays for one unit.
    double unitAmount() const { return price + tax + includedTax; }
    double taxes() const { return tax1 + tax2; }
    // {"tax", "price", "included_tax", "tax1", "tax2"} in this order.
    Json toJson() const;
};

// Splits a unit price into net price and taxes. Every step goes through the
// ZATCA rounding (Zatca::zatcaRound) with the given phase-2 flag.
TaxBreakdown getTax(const TaxRates &rates, double price, bool phase2);

// A product's rates: "tax_rate"/"tax_rate_2" (absent: 0), "tax_type"/"tax_type_2"
// (true: included) and "tax_minimum_1"/"tax_minimum_2".
TaxRates taxRatesOf(const Product &product);
// The product's taxes at the given unit price.
TaxBreakdown getTax(const Product &product, bool phase2, double price);
