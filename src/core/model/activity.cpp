/*
 * Converts a business activity from and to JSON under the same five keys. The input must be an
 * object, and writing sets all five keys even when members are empty.
 */
#include "core/model/activity.h"

using namespace JsonRead;

Activity Activity::fromJson(const Json &j)
{
    requireObject(j, "an activity");
    Activity a;
    a.id = optInt(j, "id");
    a.arName = optString(j, "ar_name");
    a.enName = optString(j, "en_name");
    a.text = optString(j, "text");
    a.name = optString(j, "name");
    return a;
}

Json Activity::toJson() const
{
    Json j = Json::object();
    j["id"] = JsonWrite::value(id);
    j["ar_name"] = JsonWrite::value(arName);
    j["en_name"] = JsonWrite::value(enName);
    j["text"] = JsonWrite::value(text);
    j["name"] = JsonWrite::value(name);
    return j;
}
