#pragma once

#include <QString>
#include <optional>

#include "core/model/init/scale_settings.h"
#include "core/model/json_reader.h"

// The store's point-of-sale options ("store"."pos_settings").
struct PosSettings
{
    std::optional<QString> productsCount; // an integer arrives as its decimal text
    std::optional<bool> payWithCustomerBalance;
    std::optional<ScaleSettings> scaleSettings;
    std::optional<QString> customPrice;
    std::optional<QString> formatDate;
    std::optional<qint64> digits;

    static PosSettings fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const PosSettings &) const;
};
