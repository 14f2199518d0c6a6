/*
 * Reads and writes one payment line; ids leave as text even when they came as numbers, and the
 * amount leaves as a real.
 */
#include "core/model/payments.h"

#include "core/model/json_number.h"

using namespace JsonRead;

Payments Payments::fromJson(const Json &j)
{
    requireObject(j, "a payment line");
    Payments p;
    // An absent amount stays unset and is written as null, not as zero.
    if (const auto amount = optNumber(j, "amount"))
        p.amount = Money::of(*amount);
    p.methodId = optTextForm(j, "method_id");
    p.accountId = optTextForm(j, "account_id");
    return p;
}

Json Payments::toJson() const
{
    Json j = Json::object();
    j["amount"] = amount ? Json(amount->toDouble()) : Json(nullptr);
    j["method_id"] = JsonWrite::value(methodId);
    j["account_id"] = JsonWrite::value(accountId);
    return j;
}
