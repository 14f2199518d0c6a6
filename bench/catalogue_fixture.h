#pragma once
// The 100,000-product store the catalogue benchmarks share, with the variety
// of a real catalogue: as rows, and as the one text older versions kept.
#include <QString>
#include <string>

#include "core/model/product.h"
#include "core/repository/local_store.h"
#include "core/repository/products_repository.h"
#include "core/session/session.h"

namespace catalogue_fixture {

constexpr int kProducts = 100000;

inline QString barcodeOf(int i)
{
    return QString::number(6280000000000LL + i * 7);
}

inline Json productJson(int i)
{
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
    return Product::fromJson(p).toJson();
}

// The catalogue as one JSON list text under "products", the form older
// versions kept.
inline void storeCatalogue(LocalStore &store)
{
    Json list = Json::array();
    for (int i = 0; i < kProducts; ++i)
        list.push_back(productJson(i));
    store.saveData(ProductsRepository::productsKey, QString::fromStdString(list.dump()));
}

// One page of the back office's catalogue (1000 products from `first`;
// products past `products` repeat the first ones).
inline QList<Product> page(int first, int products = kProducts)
{
    QList<Product> out;
    for (int i = first; i < first + ProductsRepository::pageSize; ++i)
        out.append(Product::fromJson(productJson(i % products)));
    return out;
}

// The catalogue one row per product, stored page by page as loading does.
inline void storeRows(LocalStore &store, int products = kProducts)
{
    Session session(store);
    const ProductsRepository repo{session};
    for (int n = 0; n < products / ProductsRepository::pageSize; ++n)
        repo.saveProducts(page(n * ProductsRepository::pageSize, products), n + 1, products);
}

inline QString storedText(const LocalStore &store)
{
    return store.getData(ProductsRepository::productsKey).toString();
}

} // namespace catalogue_fixture
