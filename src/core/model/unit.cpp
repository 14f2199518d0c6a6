/*
 * Converts a unit between JSON and its struct; both directions use the same four keys, so a key
 * renamed in one must be renamed in the other.
 */
#include "core/model/unit.h"

#include "core/model/json_number.h"

using namespace JsonRead;

Unit Unit::fromJson(const Json &j)
{
    requireObject(j, "a unit");
    Unit u;
    u.id = intOrText(j, "id");
    u.name = optString(j, "name");
    u.text = optString(j, "text");
    u.count = anyValue(j, "count");
    return u;
}

Json Unit::toJson() const
{
    Json j = Json::object();
    j["id"] = JsonWrite::value(id);
    j["name"] = JsonWrite::value(name);
    j["text"] = JsonWrite::value(text);
    j["count"] = count;
    return j;
}
