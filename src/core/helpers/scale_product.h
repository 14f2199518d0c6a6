#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "core/model/init/scale_settings.h"
#include "core/model/product.h"

class ProductCatalogue;

// The product a scanned barcode names. With scale settings and a barcode
// that starts with their prefix, the barcode is a scale label: the product
// whose barcode equals the label's item code, as a copy that carries the
// label's price (price scale) or weight as its count (weight scale); a label
// too short for its layout, with a value of more than seven digits or not
// all digits names nothing.
// Otherwise the product whose barcode equals the whole text. The last match
// in catalogue order wins.
std::optional<Product> getScaleProduct(const ProductCatalogue &catalogue, const QString &barcode,
                                       const std::optional<ScaleSettings> &scale);
// The same over an index: find gives the product whose barcode equals the
// text exactly (the last in list order), or null.
std::optional<Product> getScaleProduct(const std::function<const Product *(const QString &)> &find,
                                       const QString &barcode, const std::optional<ScaleSettings> &scale);
