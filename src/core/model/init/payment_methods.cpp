/*
 * Reads a payment method member by member from its JSON object and writes it back under the same
 * keys. Nested rate entries go through Rates in both directions. sameFields builds on toJson, so
 * what the writer covers also decides what counts as alike.
 */
#include "core/model/init/payment_methods.h"

using namespace JsonRead;

PaymentMethods PaymentMethods::fromJson(const Json &json)
{
    requireObject(json, "a payment method");
    PaymentMethods m;
    m.name = optString(json, "name");
    m.text = optString(json, "text");
    m.id = optInt(json, "id");
    m.type = optInt(json, "type");
    m.siteId = optInt(json, "site_id");
    m.status = optInt(json, "status");
    // The list is built aside and set only once each entry has passed. Null entries keep their
    // place, so ["SA", null] gives two entries, while a number among them throws.
    if (const Json *countries = optArray(json, "countries")) {
        QList<std::optional<QString>> list;
        for (const Json &c : *countries) {
            if (c.is_null())
                list.append(std::nullopt);
            else if (c.is_string())
                list.append(toQString(c));
            else
                throw DataFormatError(std::string("data format error: \"countries\" should hold texts, got ")
                                      + c.type_name());
        }
        m.countries = list;
    }
    m.arName = optString(json, "ar_name");
    m.enName = optString(json, "en_name");
    // No "rates" array leaves the list empty, and toJson then writes [], so absent and empty are
    // not told apart here.
    if (const Json *rates = optArray(json, "rates"))
        for (const Json &r : *rates)
            m.rates.append(Rates::fromJson(r));
    m.pos = optInt(json, "pos");
    m.site = optInt(json, "site");
    m.methodUse = optInt(json, "method_use");
    return m;
}

Json PaymentMethods::toJson() const
{
    using JsonWrite::value;
    // Stays null when no list was read; an empty list is written as [], which keeps the two cases
    // apart.
    Json countriesJson = nullptr;
    if (countries) {
        countriesJson = Json::array();
        for (const auto &c : *countries)
            countriesJson.push_back(value(c));
    }
    Json ratesJson = Json::array();
    for (const Rates &r : rates)
        ratesJson.push_back(r.toJson());
    return Json{{"name", value(name)},       {"text", value(text)},       {"id", value(id)},
                {"type", value(type)},       {"site_id", value(siteId)},  {"status", value(status)},
                {"countries", countriesJson}, {"ar_name", value(arName)}, {"en_name", value(enName)},
                {"rates", ratesJson},        {"pos", value(pos)},         {"site", value(site)},
                {"method_use", value(methodUse)}};
}

bool PaymentMethods::sameFields(const PaymentMethods &o) const
{
    // operator== looks at the id alone, so the comparison goes through the JSON instead. A new
    // member missing from toJson would differ here unnoticed.
    return toJson() == o.toJson();
}

PaymentMethods::PaymentMethods() = default;
PaymentMethods::PaymentMethods(const PaymentMethods &) = default;
PaymentMethods::PaymentMethods(PaymentMethods &&) noexcept = default;
PaymentMethods &PaymentMethods::operator=(const PaymentMethods &) = default;
PaymentMethods &PaymentMethods::operator=(PaymentMethods &&) noexcept = default;
PaymentMethods::~PaymentMethods() = default;
