/*
 * Makes an expense line from a product and the chosen tax kind, and writes it as JSON. fromProduct
 * copies the product's data and leaves every tax field to setTaxType, which keeps id, rate and
 * included flag in step. The discount and the line's tax keep their defaults until other code sets
 * them.
 */
#include "core/dto/items.h"

#include "core/model/product.h"

namespace {

// The product keeps its unit id as received: an integer or a decimal text.
std::optional<qint64> unitIdOf(const Json &unitId)
{
    if (unitId.is_number_integer())
        return unitId.get<qint64>();
    if (unitId.is_string()) {
        bool ok = false;
        // A text such as " 12 " gives 12; "12.5" or "abc" falls through to none.
        const qint64 id = toQString(unitId).trimmed().toLongLong(&ok);
        if (ok)
            return id;
    }
    return std::nullopt;
}

} // namespace

Items Items::fromProduct(const Product &product, const QString &price, double count, TaxType taxType)
{
    Items line;
    line.id = product.id;
    line.price = price;
    line.currentPrice = price;
    line.count = count;
    line.unitId = unitIdOf(product.unitId);
    line.unitName = product.unitName;
    line.setTaxType(taxType);
    // Having an id is what separates a catalogue product from a free-text line.
    line.type = product.id ? ProdType::product : ProdType::item;
    line.text = product.arName;
    return line;
}

void Items::setTaxType(TaxType kind)
{
    taxId = TaxTypeEx::taxId(kind);
    taxStatus = 1;
    const bool vat = kind == TaxType::vatIncluded || kind == TaxType::vatNotIncluded;
    taxRate = vat ? vatRate : 0;
    // Both VAT kinds carry rate 15, so this flag alone tells them apart in the sums.
    taxType = kind == TaxType::vatIncluded;
}

bool Items::taxIncluded() const
{
    // The type is tested before each get, which would throw on a JSON value of another kind, such
    // as null.
    return (taxType.is_boolean() && taxType.get<bool>()) || (taxType.is_number_integer() && taxType.get<qint64>() == 1);
}

Json Items::toJson() const
{
    using JsonWrite::value;
    Json j = Json::object();
    j["id"] = value(id);
    j["price"] = value(price);
    j["tax_status"] = value(taxStatus);
    j["unit_id"] = value(unitId);
    j["tax_rate"] = value(taxRate);
    j["tax_type"] = taxType;
    j["tax_id"] = taxId;
    j["count"] = count;
    j["type"] = ProdTypeEx::name(type).toStdString();
    j["dis_val"] = disVal.toDouble();
    j["tax"] = value(tax);
    j["text"] = value(text);
    return j;
}
