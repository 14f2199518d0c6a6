/*
 * Converts one tax total between JSON and its record, passing the amount through Money.
 */
#include "core/model/tax.h"

using namespace JsonRead;

Tax Tax::fromJson(const Json &j)
{
    requireObject(j, "a tax total");
    Tax t;
    t.taxNum = optInt(j, "tax_num");
    t.name = optString(j, "name");
    t.rate = optInt(j, "rate");
    // A missing amount stays unset and is written back as null, which keeps it distinct from zero.
    if (const auto tax = optNumber(j, "tax"))
        t.tax = Money::of(*tax);
    return t;
}

Json Tax::toJson() const
{
    Json j = Json::object();
    j["tax_num"] = JsonWrite::value(taxNum);
    j["name"] = JsonWrite::value(name);
    j["rate"] = JsonWrite::value(rate);
    j["tax"] = tax ? Json(tax->toDouble()) : Json(nullptr);
    return j;
}
