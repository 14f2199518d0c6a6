/*
 * Maps each non-empty barcode of a product list to the position of the first product that carries
 * it, compared case-sensitively.
 */
#include "core/model/product_barcode_index.h"

ProductBarcodeIndex::ProductBarcodeIndex(const QList<Product> &products)
{
    _positions.reserve(products.size());
    for (qsizetype i = 0; i < products.size(); ++i) {
        const std::optional<QString> &barcode = products[i].barcode;
        if (barcode && !barcode->isEmpty() && !_positions.contains(*barcode))
            _positions.insert(*barcode, i);
    }
}
