#include "core/model/customer.h"

using namespace JsonRead;

namespace {

Json requireList(const Json &j, const char *key)
{
    const Json *list = optArray(j, key);
    return list ? *list : Json::array();
}

} // namespace

Customer Customer::fromJson(const Json &j)
{
    requireObject(j, "a customer");
    Customer c;
    c.className = optString(j, "class_name");
    c.color = optString(j, "color");
    c.address = anyValue(j, "address");
    c.arAddress = optString(j, "ar_address");
    c.enAddress = optString(j, "en_address");
    c.arName = optString(j, "ar_name");
    c.enName = optString(j, "en_name");
    c.text = optString(j, "text");
    c.discount = optJsonNumber(j, "discount").value_or(JsonNumber());
    c.points = optJsonNumber(j, "points").value_or(JsonNumber());
    c.classId = optInt(j, "class_id");
    c.number = optString(j, "number");
    c.accountId = optInt(j, "account_id");
    c.id = optInt(j, "id");
    c.credit = optInt(j, "credit");
    c.phone = optString(j, "phone");
    c.taxNumber = intOrText(j, "tax_number");
    c.notAllowProducts = requireList(j, "not_allow_products");
    c.notAllowCats = requireList(j, "not_allow_cats");
    c.creditLimit = optJsonNumber(j, "credit_limit");
    c.wantedAmount = optJsonNumber(j, "wantedAmount");
    c.allowDays = optInt(j, "allow_days");
    c.arCity = optString(j, "ar_city");
    c.enCity = optString(j, "en_city");
    c.lat = numberOrText(j, "lat");
    c.lng = numberOrText(j, "lng");
    c.arCountry = optString(j, "ar_country");
    c.enCountry = optString(j, "en_country");
    c.gender = optTextForm(j, "gender").value_or(QStringLiteral("1"));
    if (const Json *country = optObject(j, "country"))
        c.countryCode = optString(*country, "code");
    c.email = optString(j, "email");
    c.customPrice = optString(j, "custom_price").value_or(QStringLiteral("price"));
    if (const Json *notes = optArray(j, "notes")) {
        for (const Json &n : *notes) {
            if (!n.is_string())
                throw DataFormatError(std::string("data format error: a customer note should be a text, got ")
                                      + n.type_name());
            c.notes.append(toQString(n));
        }
    }
    return c;
}

Json Customer::toJson() const
{
    Json j = JsonWrite::object(29);
    j["class_name"] = JsonWrite::value(className);
    j["color"] = JsonWrite::value(color);
    j["address"] = address;
    j["ar_address"] = JsonWrite::value(arAddress);
    j["en_address"] = JsonWrite::value(enAddress);
    j["ar_name"] = JsonWrite::value(arName);
    j["en_name"] = JsonWrite::value(enName);
    j["text"] = JsonWrite::value(text);
    j["discount"] = discount.toJson();
    j["points"] = points.toJson();
    j["class_id"] = JsonWrite::value(classId);
    j["number"] = JsonWrite::value(number);
    j["account_id"] = JsonWrite::value(accountId);
    j["id"] = JsonWrite::value(id);
    j["credit"] = JsonWrite::value(credit);
    j["phone"] = JsonWrite::value(phone);
    j["tax_number"] = JsonWrite::value(taxNumber);
    j["not_allow_products"] = notAllowProducts;
    j["not_allow_cats"] = notAllowCats;
    j["credit_limit"] = JsonWrite::value(creditLimit);
    j["wantedAmount"] = JsonWrite::value(wantedAmount);
    j["allow_days"] = JsonWrite::value(allowDays);
    j["ar_city"] = JsonWrite::value(arCity);
    j["en_city"] = JsonWrite::value(enCity);
    j["ar_country"] = JsonWrite::value(arCountry);
    j["en_country"] = JsonWrite::value(enCountry);
    j["gender"] = gender.toStdString();
    Json noteList = Json::array();
    for (const QString &n : notes)
        noteList.push_back(n.toStdString());
    j["notes"] = std::move(noteList);
    j["custom_price"] = customPrice.toStdString();
    return j;
}

QList<Customer> Customers::fromJson(const Json &list)
{
    requireArray(list, "the customer list");
    QList<Customer> out;
    out.reserve(qsizetype(list.size()));
    for (const Json &e : list)
        out.append(Customer::fromJson(e));
    return out;
}

Json Customers::toJson(const QList<Customer> &customers)
{
    Json list = Json::array();
    for (const Customer &c : customers)
        list.push_back(c.toJson());
    return list;
}

Customer::Customer() = default;
Customer::Customer(const Customer &) = default;
Customer::Customer(Customer &&) noexcept = default;
Customer &Customer::operator=(const Customer &) = default;
Customer &Customer::operator=(Customer &&) noexcept = default;
Customer::~Customer() = default;
