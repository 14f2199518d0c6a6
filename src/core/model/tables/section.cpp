/*
 * Reads a section record from a JSON object and writes it back; an unset field stays in the output
 * as its key, so the shape is fixed.
 */
#include "core/model/tables/section.h"

using namespace JsonRead;

Section Section::fromJson(const Json &j)
{
    requireObject(j, "a section");
    Section s;
    s.id = optInt(j, "id");
    s.arName = optString(j, "ar_name");
    s.enName = optString(j, "en_name");
    s.name = optString(j, "name");
    return s;
}

Json Section::toJson() const
{
    using JsonWrite::value;
    Json j = Json::object();
    j["id"] = value(id);
    j["ar_name"] = value(arName);
    j["en_name"] = value(enName);
    j["name"] = value(name);
    return j;
}
