/*
 * Reads and writes the product and category ids an offer applies to; both lists are written as
 * arrays even when empty, so [] never turns into null.
 */
#include "core/model/init/attribute.h"

Attribute Attribute::fromJson(const Json &json)
{
    JsonRead::requireObject(json, "an offer's \"attribute\"");
    return Attribute{JsonRead::textList(json, "products"), JsonRead::textList(json, "cats")};
}

Json Attribute::toJson() const
{
    Json p = Json::array();
    for (const QString &id : products)
        p.push_back(id.toStdString());
    Json c = Json::array();
    for (const QString &id : cats)
        c.push_back(id.toStdString());
    return Json{{"products", p}, {"cats", c}};
}

bool Attribute::operator==(const Attribute &) const = default;
