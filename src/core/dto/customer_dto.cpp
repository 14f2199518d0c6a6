/*
 * Converts a customer between the form's plain texts, the Customer model and JSON. The form fields
 * written by toJson can be read back by fromJson, while its fixed entries are not read again. An
 * absent value in the model or the JSON becomes an empty text here, except the country code, which
 * falls back to "SA".
 */
#include "core/dto/customer_dto.h"

using namespace JsonRead;

Json CustomerDTO::toJson() const
{
    Json j = Json::object();
    j["en_name"] = enName.toStdString();
    j["ar_name"] = arName.toStdString();
    j["phone"] = phone.toStdString();
    j["country_code"] = countryCode.toStdString();
    j["tax_number"] = taxNumber.toStdString();
    j["ar_address"] = arAddress.toStdString();
    j["en_address"] = enAddress.toStdString();
    j["email"] = email.toStdString();
    // From here on the values are constants that no field of the struct feeds.
    j["lat"] = nullptr;
    j["lng"] = nullptr;
    j["build_number"] = "";
    j["additional_number"] = "";
    j["subdivision"] = "";
    j["zip"] = "";
    j["gender"] = "1";
    return j;
}

Customer CustomerDTO::toModel() const
{
    Customer c;
    c.enName = enName;
    c.arName = arName;
    c.phone = phone;
    c.arAddress = arAddress;
    c.enAddress = enAddress;
    c.email = email;
    c.countryCode = countryCode;
    bool ok = false;
    // The model holds the tax number as an integer: " 300 " gives 300, while "30A" or an empty
    // text leaves it unset. Leading zeros do not survive, so "0300" returns from fromModel as
    // "300".
    const qint64 n = taxNumber.trimmed().toLongLong(&ok);
    if (ok)
        c.taxNumber = n;
    return c;
}

CustomerDTO CustomerDTO::fromModel(const Customer &c)
{
    CustomerDTO d;
    d.enName = c.enName.value_or(QString());
    d.arName = c.arName.value_or(QString());
    d.phone = c.phone.value_or(QString());
    // Assigned only when present, so that the struct's default code stays in place otherwise.
    if (c.countryCode)
        d.countryCode = *c.countryCode;
    d.taxNumber = c.taxNumber ? QString::number(*c.taxNumber) : QString();
    d.arAddress = c.arAddress.value_or(QString());
    d.enAddress = c.enAddress.value_or(QString());
    d.email = c.email.value_or(QString());
    return d;
}

CustomerDTO CustomerDTO::fromJson(const Json &j)
{
    requireObject(j, "a customer body");
    CustomerDTO d;
    d.enName = optString(j, "en_name").value_or(QString());
    d.arName = optString(j, "ar_name").value_or(QString());
    d.phone = optString(j, "phone").value_or(QString());
    d.countryCode = optString(j, "country_code").value_or(QStringLiteral("SA"));
    d.taxNumber = optString(j, "tax_number").value_or(QString());
    d.arAddress = optString(j, "ar_address").value_or(QString());
    d.enAddress = optString(j, "en_address").value_or(QString());
    d.email = optString(j, "email").value_or(QString());
    return d;
}
