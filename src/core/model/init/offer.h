#pragma once

#include <QString>
#include <optional>

#include "core/model/init/attribute.h"
#include "core/model/json_reader.h"

// One of the store's offers ("offers_store").
struct Offer
{
    Json storeId;                  // a number as received, or null
    std::optional<Attribute> attribute; // none: the offer has no scope
    std::optional<double> discount; // none: the offer does not apply
    std::optional<QString> discountType;

    static Offer fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const Offer &) const;
};
