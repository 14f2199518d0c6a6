#include "core/model/init/init.h"

using namespace JsonRead;

namespace {

template <typename T>
std::optional<QList<T>> readList(const Json &json, const char *key)
{
    const Json *list = optArray(json, key);
    if (!list)
        return std::nullopt;
    QList<T> out;
    for (const Json &element : *list)
        out.append(T::fromJson(element));
    return out;
}

template <typename T>
Json writeList(const std::optional<QList<T>> &list)
{
    if (!list)
        return nullptr;
    Json out = Json::array();
    for (const T &element : *list)
        out.push_back(element.toJson());
    return out;
}

} // namespace

Init Init::fromJson(const Json &json)
{
    requireObject(json, "the start-up data");
    Init i;
    i.zatcaPhase2 = optBool(json, "zatca_phase_2").value_or(false);
    if (const Json *store = optObject(json, "store"))
        i.store = Store::fromJson(*store);
    if (const Json *site = optObject(json, "siteInfo"))
        i.siteInfo = Site::fromJson(*site);
    if (const Json *slider = optObject(json, "slider_images"))
        i.sliderImages = Slider::fromJson(*slider);
    i.defaultLang = optString(json, "default_lang");
    i.currency = optString(json, "currency");
    i.pointValue = optNumber(json, "point_value");
    i.offersStore = readList<Offer>(json, "offers_store");
    i.lastInvoiceNo = optString(json, "last_invoice_no");
    i.userSettings = UserSettings::fromJson(requiredObject(json, "user_settings"));
    i.invoiceConfig = InvoiceSettings::fromJson(requiredObject(json, "invoice_config"));
    i.paymentMethods = readList<PaymentMethods>(json, "payment_methods");
    i.paymentAccounts = readList<PaymentAccounts>(json, "payment_accounts");
    return i;
}

Json Init::toJson() const
{
    using JsonWrite::value;
    return Json{{"zatca_phase_2", zatcaPhase2},
                {"store", store ? store->toJson() : Json(nullptr)},
                {"siteInfo", siteInfo ? siteInfo->toJson() : Json(nullptr)},
                {"slider_images", sliderImages ? sliderImages->toJson() : Json(nullptr)},
                {"default_lang", value(defaultLang)},
                {"currency", value(currency)},
                {"point_value", value(pointValue)},
                {"invoice_config", invoiceConfig.toJson()},
                {"user_settings", userSettings.toJson()},
                {"last_invoice_no", value(lastInvoiceNo)},
                {"payment_methods", writeList(paymentMethods)},
                {"offers_store", writeList(offersStore)},
                {"payment_accounts", writeList(paymentAccounts)}};
}
