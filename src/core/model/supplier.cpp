/*
 * Reads a supplier from a JSON object and writes it back under the same keys.
 */
#include "core/model/supplier.h"

using namespace JsonRead;

Supplier Supplier::fromJson(const Json &json)
{
    requireObject(json, "a supplier");
    // Filled by position: keep the struct's field order, since two swapped ids would still
    // compile.
    return Supplier{intOrText(json, "id"), intOrText(json, "account_id"), optString(json, "ar_name"),
                    optString(json, "en_name")};
}

Json Supplier::toJson() const
{
    using JsonWrite::value;
    Json j = Json::object();
    j["id"] = value(id);
    j["account_id"] = value(accountId);
    j["ar_name"] = value(arName);
    j["en_name"] = value(enName);
    return j;
}

bool Supplier::operator==(const Supplier &) const = default;
