/*
 * Writes the add-product form as a JSON body. Prices and ids go out as text, and categories or
 * activities without an id are dropped from their lists.
 */
#include "core/dto/product_dto.h"

Json ProductDTO::toJson() const
{
    Json j = Json::object();
    j["barcode"] = barcode.toStdString();
    j["price"] = price.toStdString();
    j["type_id"] = 1;
    j["tax_id"] = std::to_string(TaxTypeEx::taxId(taxType));
    j["cost"] = cost.toStdString();
    // The list always has one entry; without a picture its "file" is null.
    j["images"] = Json::array({Json{{"file", file ? Json(file->toStdString()) : Json(nullptr)}}});
    j["ar_name"] = arName.toStdString();
    j["en_name"] = enName.toStdString();
    Json categoryIds = Json::array();
    for (const Category &c : categories)
        if (c.id)
            categoryIds.push_back(std::to_string(*c.id));
    j["categories"] = std::move(categoryIds);
    Json activityIds = Json::array();
    for (const Activity &a : activities)
        if (a.id)
            activityIds.push_back(std::to_string(*a.id));
    j["activities"] = std::move(activityIds);
    // Without a chosen unit the key is left out altogether, not written as null.
    if (unitId)
        j["unit_id"] = std::to_string(*unitId);
    return j;
}
