#pragma once

#include <QList>
#include <string>

#include "back_office.h"
#include "core/model/product.h"

// A catalogue of `n` products for the catalogue tests: copies of the back
// office's first product, each with its own id (from `firstId`), English name
// ("Item i") and barcode.
inline Json catalogue(BackOffice &b, int n, qint64 firstId = 100000)
{
    const Json first = b.data(QStringLiteral("products"))[0];
    Json list = Json::array();
    for (int i = 0; i < n; ++i) {
        Json p = first;
        p["id"] = firstId + i;
        p["en_name"] = "Item " + std::to_string(i);
        p["barcode"] = std::to_string(7000000000000LL + i);
        list.push_back(p);
    }
    return list;
}

// The records of a JSON product list.
inline QList<Product> records(const Json &list)
{
    QList<Product> out;
    for (const Json &p : list)
        out.append(Product::fromJson(p));
    return out;
}
