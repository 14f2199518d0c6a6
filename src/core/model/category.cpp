/*
 * Converts categories and lists of them between JSON and structs. The list functions hand each
 * element to the single-category ones and keep the order, so one element that is not an object
 * fails the whole read.
 */
#include "core/model/category.h"

#include "core/model/json_number.h"

using namespace JsonRead;

Category Category::fromJson(const Json &j)
{
    requireObject(j, "a category");
    Category c;
    c.id = optInt(j, "id");
    c.arName = optString(j, "ar_name");
    c.enName = optString(j, "en_name");
    c.fatherId = optInt(j, "father_id");
    c.logo = anyValue(j, "logo");
    c.description = anyValue(j, "description");
    return c;
}

Json Category::toJson() const
{
    Json j = Json::object();
    j["id"] = JsonWrite::value(id);
    j["ar_name"] = JsonWrite::value(arName);
    j["en_name"] = JsonWrite::value(enName);
    j["father_id"] = JsonWrite::value(fatherId);
    j["logo"] = logo;
    j["description"] = description;
    return j;
}

QList<Category> Categories::fromJson(const Json &body)
{
    QList<Category> out;
    // Has to come before requireArray(), since null is not an array and would be refused there.
    if (body.is_null())
        return out;
    requireArray(body, "the category list");
    // The JSON size is unsigned while QList counts in the signed qsizetype, hence the cast.
    out.reserve(qsizetype(body.size()));
    for (const Json &e : body)
        out.append(Category::fromJson(e));
    return out;
}

Json Categories::toJson(const QList<Category> &categories)
{
    Json list = Json::array();
    for (const Category &c : categories)
        list.push_back(c.toJson());
    return list;
}

Category::Category() = default;
Category::Category(const Category &) = default;
Category::Category(Category &&) noexcept = default;
Category &Category::operator=(const Category &) = default;
Category &Category::operator=(Category &&) noexcept = default;
Category::~Category() = default;
