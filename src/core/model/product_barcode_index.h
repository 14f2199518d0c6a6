#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "core/model/product.h"

// Finds catalogue products by barcode in constant time (a scanned barcode
// must not walk a catalogue of 100,000 products). Built from a list and
// valid while that list is unchanged; the first product of a barcode wins.
class ProductBarcodeIndex
{
public:
    ProductBarcodeIndex() = default;
    explicit ProductBarcodeIndex(const QList<Product> &products);

    // Position of the product in the list it was built from, or -1.
    qsizetype indexOf(const QString &barcode) const { return _positions.value(barcode, -1); }
    qsizetype size() const { return _positions.size(); }

private:
    QHash<QString, qsizetype> _positions;
};
