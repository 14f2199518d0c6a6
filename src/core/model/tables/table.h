#pragma once

#include <QString>
#include <optional>

#include "core/model/json_number.h"
#include "core/model/product.h"
#include "core/model/tables/order.h"
#include "core/model/tables/section.h"

// A restaurant table with its section, its current order and, for a rented
// table, the product sold by time.
struct Table
{
    // Made, copied and destroyed out of line: with this many members each
    // of these is large, and inline they were compiled again in every unit.
    Table();
    Table(const Table &);
    Table(Table &&) noexcept;
    Table &operator=(const Table &);
    Table &operator=(Table &&) noexcept;
    ~Table();

    // The site a table belongs to (not the start-up data's site record).
    struct Site
    {
        std::optional<JsonNumber> id;
        std::optional<QString> storeName;
        std::optional<QString> storeLink;
        std::optional<JsonNumber> employeesCount;
        std::optional<JsonNumber> companiesCount;
        std::optional<JsonNumber> storesCount;
        std::optional<QString> icon;
        std::optional<QString> logo;
        std::optional<QString> siteUrl;
        Json verified; // kept as received

        static Site fromJson(const Json &j);
        Json toJson() const;
    };

    std::optional<qint64> id;
    std::optional<JsonNumber> siteId;
    std::optional<JsonNumber> tableNumber;
    std::optional<JsonNumber> availability; // 0 free, 1 occupied
    std::optional<JsonNumber> sectionId;
    std::optional<JsonNumber> productId; // the rent product
    std::optional<QString> qrLink;
    bool forRent = false; // true, or the integer 1
    std::optional<Section> section;
    std::optional<Order> order;
    std::optional<Product> product;
    std::optional<Site> site;

    // Throws DataFormatError when a key (nested records included) holds a
    // value of another kind.
    static Table fromJson(const Json &j);
    // The eight own keys, then section, product, order and site when set.
    Json toJson() const;

    // Tables are the same table when their ids are equal.
    bool operator==(const Table &other) const { return id == other.id; }
};
