/*
 * Builds the start-up data from one JSON object and writes it back under the same keys, leaving
 * each section to its own type. Reading has no partial result: the first exception leaves fromJson
 * and the half-filled Init is discarded. Sections that are optional stay unset when absent and are
 * written as null, so a cached copy can be read again.
 */
#include "core/model/init/init.h"

#include "core/pricing/input_bounds.h"

using namespace JsonRead;

Init Init::fromJson(const Json &json)
{
    requireObject(json, "the start-up data");
    Init i;
    // Absent and null both count as off, so after one round trip the key holds a plain true or
    // false.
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
    // Checked just when present. Here a value out of range refuses all the start-up data, whereas
    // an out-of-range customer is merely left out of its list.
    if (i.pointValue && !InputBounds::discountAmount(*i.pointValue))
        throw DataFormatError("data format error: \"point_value\" is beyond what a till takes");
    i.offersStore = optList<Offer>(json, "offers_store");
    i.lastInvoiceNo = optString(json, "last_invoice_no");
    // These two use requiredObject because their members are not optional: Init has no way to
    // record that they were missing.
    i.userSettings = UserSettings::fromJson(requiredObject(json, "user_settings"));
    i.invoiceConfig = InvoiceSettings::fromJson(requiredObject(json, "invoice_config"));
    i.paymentMethods = optList<PaymentMethods>(json, "payment_methods");
    i.paymentAccounts = optList<PaymentAccounts>(json, "payment_accounts");
    return i;
}

Json Init::toJson() const
{
    using JsonWrite::value;
    // The list of key and value pairs makes a JSON object. A key added to fromJson needs its line
    // here as well, or the cached copy loses it.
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
                {"payment_methods", JsonWrite::list(paymentMethods)},
                {"offers_store", JsonWrite::list(offersStore)},
                {"payment_accounts", JsonWrite::list(paymentAccounts)}};
}

Init::Init() = default;
Init::Init(const Init &) = default;
Init::Init(Init &&) noexcept = default;
Init &Init::operator=(const Init &) = default;
Init &Init::operator=(Init &&) noexcept = default;
Init::~Init() = default;
