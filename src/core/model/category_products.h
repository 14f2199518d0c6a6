#pragma once

#include <QList>
#include <optional>

#include "core/model/json_reader.h"

// One link that places a product in a category.
struct CategoryProducts
{
    std::optional<qint64> id;
    std::optional<qint64> categoryId;
    std::optional<qint64> productId;

    static CategoryProducts fromJson(const Json &j);
    Json toJson() const;
};

// The links reply: a JSON list of link objects.
namespace CategoriesProducts {
QList<CategoryProducts> fromJson(const Json &list);
Json toJson(const QList<CategoryProducts> &links);
} // namespace CategoriesProducts
