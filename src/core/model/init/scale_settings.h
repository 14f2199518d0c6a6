#pragma once

#include <optional>

#include "core/enums/scale_type.h"
#include "core/model/json_reader.h"

// Weighing-scale barcodes: what the barcode carries and its prefix.
struct ScaleSettings
{
    ScaleType type = ScaleType::weight;
    std::optional<bool> status;
    // The barcode prefix; none matches no barcode.
    std::optional<qint64> startWith;

    // A half-filled block (no "type" or no "start_with") reads as weight and
    // no prefix instead of failing the whole start-up data.
    static ScaleSettings fromJson(const Json &json)
    {
        using namespace JsonRead;
        requireObject(json, "\"scale_settings\"");
        return ScaleSettings{ScaleTypeEx::fromString(optString(json, "type")), optBool(json, "status"),
                             intOrText(json, "start_with")};
    }
    Json toJson() const
    {
        return Json{{"type", ScaleTypeEx::name(type).toStdString()},
                    {"status", JsonWrite::value(status)},
                    {"start_with", JsonWrite::value(startWith)}};
    }
    bool operator==(const ScaleSettings &) const = default;
};
