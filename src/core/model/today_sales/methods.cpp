/*
 * Converts one payment method's total between JSON and its record; the amount goes through Money
 * on the way in and out as a double.
 */
#include "core/model/today_sales/methods.h"

using namespace JsonRead;

Methods Methods::fromJson(const Json &j)
{
    requireObject(j, "a payment method's total");
    Methods m;
    m.statusIn = optString(j, "statusIn");
    m.methodId = optInt(j, "method_id");
    // No amount leaves the field unset rather than zero, and toJson then writes null.
    if (const auto amount = optNumber(j, "amount"))
        m.amount = Money::of(*amount);
    m.text = optString(j, "text");
    m.arName = optString(j, "ar_name");
    m.enName = optString(j, "en_name");
    m.shortcut = optString(j, "shortcut");
    return m;
}

Json Methods::toJson() const
{
    Json j = Json::object();
    j["statusIn"] = JsonWrite::value(statusIn);
    j["method_id"] = JsonWrite::value(methodId);
    j["amount"] = amount ? Json(amount->toDouble()) : Json(nullptr);
    j["text"] = JsonWrite::value(text);
    j["ar_name"] = JsonWrite::value(arName);
    j["en_name"] = JsonWrite::value(enName);
    j["shortcut"] = JsonWrite::value(shortcut);
    return j;
}

// Compares the seven fields, so an unset amount differs from a zero one.
bool Methods::operator==(const Methods &) const = default;
