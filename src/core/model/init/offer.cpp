#include "core/model/init/offer.h"

#include "core/pricing/input_bounds.h"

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
    // A rate outside 0..100 or an amount below zero or beyond a till's
    // would price lines wrongly (or raise them): the offer is malformed.
    if (o.discount
        && !(o.discountType == QLatin1String("rate") ? InputBounds::discountRate(*o.discount)
                                                     : InputBounds::discountAmount(*o.discount)))
        throw DataFormatError("data format error: an offer's \"discount\" is beyond what a till takes");
    return o;
}

Json Offer::toJson() const
{
    return Json{{"store_id", storeId},
                {"attribute", attribute ? attribute->toJson() : Json(nullptr)},
                {"discount", JsonWrite::value(discount)},
                {"discount_type", JsonWrite::value(discountType)}};
}

bool Offer::operator==(const Offer &) const = default;
