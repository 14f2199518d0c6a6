#include "core/model/init/offer.h"

using namespace JsonRead;

Offer Offer::fromJson(const Json &json)
{
    requireObject(json, "an offer");
    Offer o;
    o.storeId = numberAsReceived(json, "store_id");
    if (const Json *a = optObject(json, "attribute"))
        o.attribute = Attribute::fromJson(*a);
    o.discount = optNumber(json, "discount");
    o.discountType = optString(json, "discount_type");
    return o;
}

Json Offer::toJson() const
{
    return Json{{"store_id", storeId},
                {"attribute", attribute ? attribute->toJson() : Json(nullptr)},
                {"discount", JsonWrite::value(discount)},
                {"discount_type", JsonWrite::value(discountType)}};
}
