/*
 * Reads and writes a single rate entry, a JSON object with one optional text, for the list that
 * PaymentMethods fills and writes back.
 */
#pragma once

#include <QString>
#include <optional>

#include "core/model/json_reader.h"

// One rate entry of a payment method.
struct Rates
{
    std::optional<QString> rate94;

    static Rates fromJson(const Json &json)
    {
        JsonRead::requireObject(json, "a payment method's rate");
        return Rates{JsonRead::optString(json, "rate94")};
    }
    Json toJson() const { return Json{{"rate94", JsonWrite::value(rate94)}}; }
    bool operator==(const Rates &) const = default;
};
