#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "core/helpers/product_search.h"
#include "core/model/product.h"

// The catalogue read from the local store, ready to sell from: the records,
// the barcode index and the search texts.
struct LoadedCatalogue
{
    QList<Product> products;
    // Barcode -> position; the last product of a barcode wins, as a scan does.
    QHash<QString, qsizetype> barcodes;
    QList<ProductSearch::Key> searchKeys;

    // Reads a stored catalogue text (any thread): records and barcode index.
    // A text that is not a list of products throws DataFormatError.
    static LoadedCatalogue read(const QString &storedText);
    // Adds the search texts (kept apart: a scan does not need them).
    void buildSearchKeys();
};
