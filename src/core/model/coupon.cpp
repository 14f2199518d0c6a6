/*
 * Converts the answer to a coupon code from and to JSON. The nested terms are left to Code, while
 * the other five keys are written in any case.
 */
#include "core/model/coupon.h"

using namespace JsonRead;

Coupon Coupon::fromJson(const Json &j)
{
    requireObject(j, "a coupon");
    Coupon c;
    c.siteId = optJsonNumber(j, "site_id");
    c.status = optJsonNumber(j, "status");
    c.currency = optString(j, "currency");
    c.currencySession = optString(j, "currency_session");
    c.message = optString(j, "message");
    // Without terms the member stays empty, and toJson() then leaves the key out.
    if (const Json *terms = optObject(j, "code"))
        c.code = Code::fromJson(*terms);
    return c;
}

Json Coupon::toJson() const
{
    Json j = Json::object();
    j["site_id"] = JsonWrite::value(siteId);
    j["status"] = JsonWrite::value(status);
    j["currency"] = JsonWrite::value(currency);
    j["currency_session"] = JsonWrite::value(currencySession);
    j["message"] = JsonWrite::value(message);
    if (code)
        j["code"] = code->toJson();
    return j;
}
