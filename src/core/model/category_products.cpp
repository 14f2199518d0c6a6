/*
 * Converts the links between products and categories from and to JSON, singly and as a list. The
 * list functions go through CategoryProducts element by element, keeping the order and any
 * duplicates.
 */
#include "core/model/category_products.h"

using namespace JsonRead;

CategoryProducts CategoryProducts::fromJson(const Json &j)
{
    requireObject(j, "a category link");
    CategoryProducts l;
    l.id = optInt(j, "id");
    l.categoryId = optInt(j, "category_id");
    l.productId = optInt(j, "product_id");
    return l;
}

Json CategoryProducts::toJson() const
{
    Json j = Json::object();
    j["id"] = JsonWrite::value(id);
    j["category_id"] = JsonWrite::value(categoryId);
    j["product_id"] = JsonWrite::value(productId);
    return j;
}

QList<CategoryProducts> CategoriesProducts::fromJson(const Json &list)
{
    // Unlike Categories::fromJson(), this does not take null for an empty list: the links must
    // come as an array.
    requireArray(list, "the category links");
    QList<CategoryProducts> out;
    out.reserve(qsizetype(list.size()));
    for (const Json &e : list)
        out.append(CategoryProducts::fromJson(e));
    return out;
}

Json CategoriesProducts::toJson(const QList<CategoryProducts> &links)
{
    Json list = Json::array();
    for (const CategoryProducts &l : links)
        list.push_back(l.toJson());
    return list;
}
