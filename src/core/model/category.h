#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/model/json_reader.h"

// A product category of the store. Two categories are the same when their
// ids are equal.
struct Category
{
    // Made, copied and destroyed out of line: with this many members each
    // of these is large, and inline they were compiled again in every unit.
    Category();
    Category(const Category &);
    Category(Category &&) noexcept;
    Category &operator=(const Category &);
    Category &operator=(Category &&) noexcept;
    ~Category();

    std::optional<qint64> id;
    std::optional<QString> arName;
    std::optional<QString> enName;
    std::optional<qint64> fatherId;
    Json logo;        // kept as received
    Json description; // kept as received

    static Category fromJson(const Json &j);
    Json toJson() const;

    bool operator==(const Category &other) const { return id == other.id; }
};

inline size_t qHash(const Category &c, size_t seed = 0)
{
    return ::qHash(c.id.value_or(-1), seed);
}

// The categories reply: a JSON list of categories (null gives none).
namespace Categories {
QList<Category> fromJson(const Json &body);
Json toJson(const QList<Category> &categories);
} // namespace Categories
