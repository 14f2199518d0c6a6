#pragma once

#include <QString>
#include <optional>

#include "core/enums/prod_type.h"
#include "core/enums/tax_type.h"
#include "core/model/json_reader.h"
#include "core/pricing/money.h"

struct Product;

// One line of an expense voucher. `currentPrice`, `unitName` and `lineTotal`
// serve the screen and the totals and are never written.
struct Items
{
    static constexpr qint64 vatRate = 15; // the expense VAT, in percent

    std::optional<qint64> id;
    std::optional<QString> price; // unit price as typed; posted unchanged
    std::optional<qint64> taxStatus;
    std::optional<qint64> unitId;
    std::optional<qint64> taxRate; // percent
    Json taxType;                  // as the catalogue gives it; true (or 1): included in the price
    int taxId = TaxTypeEx::taxId(TaxType::vatIncluded);
    double count = 1;
    ProdType type = ProdType::item;
    Money disVal;                 // discount for the whole line, to the halala
    std::optional<QString> tax;   // the line's tax for its count, two decimals
    std::optional<QString> text;  // the product's Arabic name

    QString currentPrice;         // the unit price the totals use
    std::optional<QString> unitName;
    QString lineTotal = QStringLiteral("0");

    // A line for a catalogue product (or a free-text one without id) with
    // the product's unit, taxed as the tax kind chosen with it says.
    static Items fromProduct(const Product &product, const QString &price, double count, TaxType taxType);

    // The tax kind as the line shows it is the tax it counts: VAT included
    // (15, taken out of the price), not included (15, added on top), exempt
    // or not taxable (0); the tax id names the kind, the status is 1.
    void setTaxType(TaxType kind);

    // Whether the line's rate is included in its price.
    bool taxIncluded() const;
    // "id", "price", "tax_status", "unit_id", "tax_rate", "tax_type", "tax_id",
    // "count", "type", "dis_val", "tax", "text" in this order.
    Json toJson() const;
};
