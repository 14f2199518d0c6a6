#pragma once

#include "core/model/tailoring/size.h"
#include "core/model/tailoring/sizes_model.h"

// A measurement set with every male (40, 41, …) and female (70, 71, …)
// measurement filled, and optionally two parts chosen.
inline Size sampleMeasurementSet(int id, bool withParts)
{
    Json sizes = Json::object();
    const auto &male = SizesModel::maleKeys();
    for (size_t i = 0; i < male.size(); ++i)
        sizes[male[i]] = std::to_string(40 + i);
    const auto &female = SizesModel::femaleKeys();
    for (size_t i = 0; i < female.size(); ++i)
        sizes[female[i]] = std::to_string(70 + i);
    Size s = Size::fromJson(Json{{"id", id}, {"name", "Eid"}, {"sizes", sizes}});
    if (withParts)
        s.partChoices = {{0, 3}, {2, 1}};
    return s;
}
