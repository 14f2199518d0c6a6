/*
 * Holds one section's id and names, each optional so that a missing value stays distinct from an
 * empty one.
 */
#pragma once

#include <QString>
#include <optional>

#include "core/model/json_reader.h"

// A section (group) of restaurant tables.
struct Section
{
    std::optional<qint64> id;
    std::optional<QString> arName;
    std::optional<QString> enName;
    std::optional<QString> name;

    static Section fromJson(const Json &j);
    Json toJson() const;
};
