#pragma once

#include <QtGlobal>

#include "core/pricing/money.h"
#include "core/pricing/tax_calculator.h"

// One sale line as plain numbers: what the cart, the sale record, the receipt
// and the QR code all price alike.
struct LineInput
{
    double unitPrice = 0;       // as sold: net for added taxes, gross for included ones
    double quantity = 0;
    TaxRates rates;
    double discountPerUnit = 0; // amount off the unit price (offer or customer discount), unrounded
};

// The priced line. The line's amounts are Money, computed first; the
// per-unit figures a record carries are derived from them (divided by the
// count, so not whole halalas) and never fed back. A discount lowers the
// taxable base: the taxes are those of the discounted line, and "discount"
// is how much the net went down (for a tax-included price that is the
// discount without its tax share). So net - discount + tax = total exactly
// for every line, and the sums of the lines give the sale's figures.
struct LinePricing
{
    double unitPrice = 0;       // the unit price after ZATCA rounding (unrounded before phase 2)
    double quantity = 0;
    double discountPerUnit = 0; // derived: the line's discount off the price as sold / quantity
    TaxBreakdown listTaxes;     // taxes of the undiscounted unit price
    TaxBreakdown soldTaxes;     // derived: the discounted line's figures / quantity

    Money net;         // undiscounted net amount of the line
    Money discount;    // reduction of the net amount
    Money tax1;        // first rate's tax on the discounted line
    Money tax2;
    Money addedTax;    // the part of tax1 + tax2 added on top of the price
    Money includedTax; // the part contained in the price
    Money tax;         // tax1 + tax2
    Money gross;       // undiscounted amount due for the line, every tax in
    Money total;       // net - discount + tax: what the customer pays for the line

    // Net amount after the discount (the taxable amount of the line).
    Money taxable() const { return net - discount; }
};

// A line discounted by its own discount per unit (offer or customer
// discount): the line's discount is that amount times the quantity, rounded
// once, never more than the line is worth.
LinePricing priceLine(const LineInput &line, bool phase2);

// A line whose amount due is lowered by exactly `dueOff` (its share of an
// invoice-wide discount, at most the line's amount due); the line's own
// discount per unit is ignored.
LinePricing priceLineLowered(const LineInput &line, Money dueOff, bool phase2);

// Sums of priced lines, exact in halalas.
struct CartTotals
{
    Money subTotal;   // sum of the lines' net
    Money discount;   // sum of the lines' discount
    Money tax;        // sum of the lines' tax (added and included)
    Money total;      // sum of the lines' total = subTotal - discount + tax
    Money grossTotal; // sum of the lines' gross, before discounts

    void add(const LinePricing &line);
};
