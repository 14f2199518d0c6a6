/*
 * Turns one account's JSON object into a plain record and back under the same six keys. The record
 * holds its own values and keeps no link to the JSON it was read from.
 */
#pragma once

#include <QString>
#include <optional>

#include "core/model/json_reader.h"

// An account that receives payments ("payment_accounts").
struct PaymentAccounts
{
    std::optional<QString> text;
    std::optional<QString> arName;
    std::optional<QString> enName;
    std::optional<qint64> id;
    std::optional<qint64> storeId;
    Json type; // kept as received

    static PaymentAccounts fromJson(const Json &json)
    {
        using namespace JsonRead;
        requireObject(json, "a payment account");
        // The values fill the members by position, so their order must follow the declarations;
        // "ar_name" and "en_name" swapped would still compile.
        return PaymentAccounts{optString(json, "text"), optString(json, "ar_name"), optString(json, "en_name"),
                               optInt(json, "id"),      optInt(json, "store_id"),   anyValue(json, "type")};
    }
    Json toJson() const
    {
        using JsonWrite::value;
        return Json{{"text", value(text)}, {"ar_name", value(arName)}, {"en_name", value(enName)},
                    {"id", value(id)},     {"store_id", value(storeId)}, {"type", type}};
    }
    bool operator==(const PaymentAccounts &) const = default;
};
