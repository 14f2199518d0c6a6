/*
 * Turns a scanned text into a product. It first settles whether the text is a scale label, then
 * looks up the item code or the whole text, and for a label writes the weighed or priced value
 * into a copy. Both overloads take this path: the first wraps the catalogue's look-up as find.
 */
#include "core/helpers/scale_product.h"

#include "core/pricing/scale_barcode.h"
#include "core/model/product_catalogue.h"

std::optional<Product> getScaleProduct(const ProductCatalogue &catalogue, const QString &barcode,
                                       const std::optional<ScaleSettings> &scale)
{
    return getScaleProduct([&catalogue](const QString &key) { return catalogue.findByBarcode(key); }, barcode,
                           scale);
}

std::optional<Product> getScaleProduct(const std::function<const Product *(const QString &)> &find,
                                       const QString &barcode, const std::optional<ScaleSettings> &scale)
{
    if (barcode.isEmpty())
        return std::nullopt;
    std::optional<ScaleBarcode> label;
    const bool isLabel = scale && scale->startWith && ScaleBarcode::hasPrefix(barcode, *scale->startWith);
    if (isLabel) {
        label = ScaleBarcode::parse(barcode, *scale->startWith, scale->type);
        // A text with the scale's prefix that cannot be read as a label ends here; it is not tried
        // as an ordinary barcode.
        if (!label)
            return std::nullopt;
    }
    const QString &key = isLabel ? label->itemCode : barcode;
    const Product *match = find(key);
    if (!match)
        return std::nullopt;
    if (!isLabel)
        return *match;
    // find hands out a const product that others may share, so the label's value goes into a copy.
    Product copy = match->copyWith();
    if (scale->type == ScaleType::price) {
        // The label's price is what the item costs: it must win over the
        // price lists, which Product::price reads before the base price.
        copy.oPrice = label->value;
        copy.customPrice = label->value;
    } else {
        copy.count = label->value;
    }
    return copy;
}
