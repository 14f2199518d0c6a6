/*
 * Converts the point-of-sale options between JSON and the record, with the scale block handed to
 * ScaleSettings. The product count is the one value that changes form on the way.
 */
#include "core/model/init/pos_settings.h"

using namespace JsonRead;

PosSettings PosSettings::fromJson(const Json &json)
{
    requireObject(json, "\"pos_settings\"");
    PosSettings p;
    // Fetched unconverted to see its kind first: 50 becomes "50", and anything but an integer is
    // left to optString. toJson writes the text form back.
    const Json count = anyValue(json, "products_count");
    if (count.is_number_integer())
        p.productsCount = QString::number(count.get<qint64>());
    else
        p.productsCount = optString(json, "products_count");
    p.payWithCustomerBalance = optBool(json, "pay_with_customer_balance");
    if (const Json *scale = optObject(json, "scale_settings"))
        p.scaleSettings = ScaleSettings::fromJson(*scale);
    p.customPrice = optString(json, "custom_price");
    p.formatDate = optString(json, "format_date");
    p.digits = optInt(json, "digits");
    return p;
}

Json PosSettings::toJson() const
{
    using JsonWrite::value;
    Json j{{"products_count", value(productsCount)}, {"pay_with_customer_balance", value(payWithCustomerBalance)}};
    // The key is left out, not written as null, when there is no scale block.
    if (scaleSettings)
        j["scale_settings"] = scaleSettings->toJson();
    j["custom_price"] = value(customPrice);
    j["format_date"] = value(formatDate);
    j["digits"] = value(digits);
    return j;
}

bool PosSettings::operator==(const PosSettings &) const = default;
