/*
 * Parses a stored text into products indexed by barcode; search keys are derived from those
 * products in a separate, later call.
 */
#include "core/repository/loaded_catalogue.h"

#include "core/repository/product_cache_reader.h"

LoadedCatalogue LoadedCatalogue::read(const QString &storedText)
{
    LoadedCatalogue c;
    c.products = ProductCacheReader::read(storedText, "the stored products");
    c.barcodes.reserve(c.products.size());
    for (qsizetype i = 0; i < c.products.size(); ++i) {
        const std::optional<QString> &barcode = c.products[i].barcode;
        // If positions 2 and 5 share a barcode, insert replaces 2 with 5.
        if (barcode && !barcode->isEmpty())
            c.barcodes.insert(*barcode, i);
    }
    return c;
}

void LoadedCatalogue::buildSearchKeys()
{
    // Emptied first, so a repeated call keeps searchKeys[i] matching products[i].
    searchKeys.clear();
    searchKeys.reserve(products.size());
    for (const Product &p : std::as_const(products))
        searchKeys.append(ProductSearch::Key::of(p));
}
