#include "core/model/init/store.h"

using namespace JsonRead;

bool Store::hasTaxNumber() const
{
    if (taxNumber.is_null())
        return false;
    return !(taxNumber.is_string() && taxNumber.get<std::string>().empty());
}

Store Store::fromJson(const Json &json)
{
    requireObject(json, "\"store\"");
    Store s;
    s.id = optInt(json, "id");
    s.arName = optString(json, "ar_name");
    s.enName = optString(json, "en_name");
    s.logo = optString(json, "logo");
    s.logoBlack = optString(json, "logo_black");
    s.posLogo = optString(json, "pos_logo");
    s.storePhone = anyValue(json, "store_phone");
    s.countryId = optInt(json, "country_id");
    s.cityId = optInt(json, "city_id");
    s.arAddress = anyValue(json, "ar_address");
    s.enAddress = anyValue(json, "en_address");
    s.commercialNum = anyValue(json, "commercial_num");
    s.taxNumber = anyValue(json, "tax_number");
    s.name = optString(json, "name");
    s.address = anyValue(json, "address");
    if (const Json *pos = optObject(json, "pos_settings"))
        s.posSettings = PosSettings::fromJson(*pos);
    return s;
}

Json Store::toJson() const
{
    using JsonWrite::value;
    return Json{{"id", value(id)},
                {"ar_name", value(arName)},
                {"en_name", value(enName)},
                {"logo", value(logo)},
                {"logo_black", value(logoBlack)},
                {"pos_logo", value(posLogo)},
                {"store_phone", storePhone},
                {"country_id", value(countryId)},
                {"city_id", value(cityId)},
                {"ar_address", arAddress},
                {"en_address", enAddress},
                {"commercial_num", commercialNum},
                {"tax_number", taxNumber},
                {"name", value(name)},
                {"address", address},
                {"pos_settings", posSettings ? posSettings->toJson() : Json(nullptr)}};
}

Store::Store() = default;
Store::Store(const Store &) = default;
Store::Store(Store &&) noexcept = default;
Store &Store::operator=(const Store &) = default;
Store &Store::operator=(Store &&) noexcept = default;
Store::~Store() = default;
