/*
 * Turns the customer display's message into JSON text and back. On the way in, the text is parsed,
 * checked to be JSON, then read part by part, with the totals and products handled by their own
 * readers. All failures shown here surface as DataFormatError, so a receiver has one exception
 * type to handle.
 */
#include "core/model/customer_pov_model.h"

#include "core/model/safe_json.h"

Total Total::fromJson(const Json &json)
{
    using namespace JsonRead;
    requireObject(json, "\"total\"");
    return Total{optString(json, "total"), optString(json, "sub_total"), optString(json, "discount"),
                 optString(json, "count"), optString(json, "tax")};
}

Json Total::toJson() const
{
    Json j = Json::object();
    j["total"] = JsonWrite::value(total);
    j["sub_total"] = JsonWrite::value(subTotal);
    j["discount"] = JsonWrite::value(discount);
    j["count"] = JsonWrite::value(count);
    j["tax"] = JsonWrite::value(tax);
    return j;
}

CustomerPOVModel CustomerPOVModel::fromJson(const Json &json)
{
    using namespace JsonRead;
    requireObject(json, "the customer-display message");
    CustomerPOVModel model;
    // The totals are the one required part: absent or null, they fail the message, while missing
    // products or slides leave the model's defaults.
    const Json *total = optObject(json, "total");
    if (!total)
        throw DataFormatError("data format error: the customer-display message has no \"total\"");
    model.total = Total::fromJson(*total);
    if (const Json *slider = optObject(json, "slider_images"))
        model.sliderImages = Slider::fromJson(*slider);
    if (const Json *products = optArray(json, "products")) {
        for (const Json &p : *products) {
            requireObject(p, "a product of the customer-display message");
            model.products.append(Product::fromJson(p));
        }
    }
    return model;
}

Json CustomerPOVModel::toJson() const
{
    Json j = Json::object();
    // A model without totals still writes an object here, because a null "total" would be refused
    // by fromJson. Read back, such a model holds a Total with five unset texts instead of no
    // Total.
    j["total"] = total.value_or(Total{}).toJson();
    Json products = Json::array();
    for (const Product &p : this->products)
        products.push_back(p.toJson());
    j["products"] = std::move(products);
    j["slider_images"] = sliderImages ? sliderImages->toJson() : Json(nullptr);
    return j;
}

CustomerPOVModel CustomerPOVModel::fromJsonText(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const Json json = SafeJson::parse(utf8);
    // The parser reports bad text through a discarded value, which has to be turned into an
    // exception before fromJson looks at it.
    if (json.is_discarded())
        throw DataFormatError("data format error: the customer-display message is not JSON");
    return fromJson(json);
}

QString CustomerPOVModel::toJsonText() const
{
    return QString::fromStdString(toJson().dump());
}

bool Total::operator==(const Total &) const = default;
