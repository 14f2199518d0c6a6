#pragma once
// The 100,000-product store the catalogue benchmarks share: a catalogue in
// the cache's own form, with the variety of a real one.
#include <QString>
#include <string>

#include "core/model/product.h"
#include "core/repository/app_local_storage.h"
#include "core/repository/products_repository.h"

namespace catalogue_fixture {

constexpr int kProducts = 100000;

inline QString barcodeOf(int i)
{
    return QString::number(6280000000000LL + i * 7);
}

inline void storeCatalogue()
{
    Json list = Json::array();
    for (int i = 0; i < kProducts; ++i) {
        Json p = {{"id", 1000 + i},
                  {"ar_name", "منتج رقم " + std::to_string(i)},
                  {"en_name", "Product " + std::to_string(i)},
                  {"price", 5 + (i % 300) * 0.25},
                  {"barcode", barcodeOf(i).toStdString()},
                  {"unit_id", 1 + i % 4},
                  {"unit_name", "حبة"},
                  {"en_unit_name", "Piece"},
                  {"type_id", i % 50 == 0 ? 12 : 1},
                  {"tax_type", i % 2 == 0},
                  {"tax_rate", 15},
                  {"tax_id", 1},
                  {"available_count", i % 97}};
        if (i % 5 == 0)
            p["wholesale_price"] = 4.5 + (i % 300) * 0.2;
        list.push_back(Product::fromJson(p).toJson());
    }
    AppLocalStorage::saveData(ProductsRepository::productsKey, QString::fromStdString(list.dump()));
}

inline QString storedText()
{
    return AppLocalStorage::getData(ProductsRepository::productsKey).toString();
}

} // namespace catalogue_fixture
