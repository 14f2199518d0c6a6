#pragma once

#include "core/helpers/tax_calculator.h"

// One sale line as plain numbers: what the cart, the sale record, the receipt
// and the QR code all price alike.
struct LineInput
{
    double unitPrice = 0;       // as sold: net for added taxes, gross for included ones
    double quantity = 0;
    TaxRates rates;
    double discountPerUnit = 0; // amount off the unit price (offer or customer discount)
};

// The priced line. A discount lowers the taxable base: the taxes are those of
// the discounted unit price, and "discount" is how much the base went down
// (for a tax-included price that is the discount without its tax share).
// So net - discount + tax = total for every line, and the sums of the lines
// give the sale's figures.
struct LinePricing
{
    double unitPrice = 0;       // the unit price after ZATCA rounding
    double quantity = 0;
    double discountPerUnit = 0; // as applied: never below 0 nor above the unit price
    TaxBreakdown listTaxes;     // taxes of the undiscounted unit price
    TaxBreakdown soldTaxes;     // taxes of the discounted unit price (what is charged)

    double net = 0;         // undiscounted net price x quantity
    double discount = 0;    // reduction of the taxable base x quantity
    double tax1 = 0;        // first rate's tax on the discounted base x quantity
    double tax2 = 0;
    double addedTax = 0;    // the part of tax1 + tax2 added on top of the price
    double includedTax = 0; // the part contained in the price
    double tax = 0;         // tax1 + tax2
    double gross = 0;       // undiscounted unit amount with every tax x quantity
    double total = 0;       // net - discount + tax: what the customer pays for the line

    // Net price after the discount (the taxable amount of the line).
    double taxable() const { return net - discount; }
};

LinePricing priceLine(const LineInput &line, bool phase2);
LinePricing priceLine(const LineInput &line); // process-wide phase-2 flag

// Sums of priced lines.
struct CartTotals
{
    double subTotal = 0;   // sum of the lines' net
    double discount = 0;   // sum of the lines' discount
    double tax = 0;        // sum of the lines' tax (added and included)
    double total = 0;      // sum of the lines' total = subTotal - discount + tax
    double grossTotal = 0; // sum of the lines' gross, before discounts

    void add(const LinePricing &line);
};
