#pragma once

#include <QString>
#include <optional>

#include "core/model/json_number.h"

// Who made an advance payment on an invoice.
struct PaymentBy
{
    std::optional<JsonNumber> id;
    std::optional<QString> arName;
    std::optional<QString> enName;
    std::optional<QString> name;
    std::optional<QString> image;
    Json banner; // kept as received
    std::optional<QString> genderName;
    std::optional<JsonNumber> remainingTicketsCount;
    std::optional<JsonNumber> haveValidContract;
    std::optional<QString> idImage;

    static PaymentBy fromJson(const Json &j);
    Json toJson() const;
};
