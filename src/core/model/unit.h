#pragma once

#include <QString>
#include <optional>

#include "core/model/json_reader.h"

// A unit of sale that the back office offers for new products.
struct Unit
{
    std::optional<qint64> id; // a numeric text is taken as its number; other text gives none
    std::optional<QString> name;
    std::optional<QString> text;
    Json count; // kept as received

    static Unit fromJson(const Json &j);
    Json toJson() const;
};
