#pragma once

#include <QString>
#include <optional>

#include "core/model/json_reader.h"

// A business activity that the back office offers for new products.
struct Activity
{
    std::optional<qint64> id;
    std::optional<QString> arName;
    std::optional<QString> enName;
    std::optional<QString> text;
    std::optional<QString> name;

    static Activity fromJson(const Json &j);
    Json toJson() const;
};
