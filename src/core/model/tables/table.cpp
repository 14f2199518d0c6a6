#include "core/model/tables/table.h"

using namespace JsonRead;

Table::Site Table::Site::fromJson(const Json &j)
{
    requireObject(j, "a table's site");
    Site s;
    s.id = optJsonNumber(j, "id");
    s.storeName = optString(j, "store_name");
    s.storeLink = optString(j, "store_link");
    s.employeesCount = optJsonNumber(j, "employees_count");
    s.companiesCount = optJsonNumber(j, "companies_count");
    s.storesCount = optJsonNumber(j, "stores_count");
    s.icon = optString(j, "icon");
    s.logo = optString(j, "logo");
    s.siteUrl = optString(j, "site_url");
    s.verified = anyValue(j, "verified");
    return s;
}

Json Table::Site::toJson() const
{
    using JsonWrite::value;
    Json j = Json::object();
    j["id"] = value(id);
    j["store_name"] = value(storeName);
    j["store_link"] = value(storeLink);
    j["employees_count"] = value(employeesCount);
    j["companies_count"] = value(companiesCount);
    j["stores_count"] = value(storesCount);
    j["icon"] = value(icon);
    j["logo"] = value(logo);
    j["site_url"] = value(siteUrl);
    j["verified"] = verified;
    return j;
}

Table Table::fromJson(const Json &j)
{
    requireObject(j, "a table");
    Table t;
    t.id = optInt(j, "id");
    t.siteId = optJsonNumber(j, "site_id");
    t.tableNumber = optJsonNumber(j, "table_number");
    t.availability = optJsonNumber(j, "availability");
    t.sectionId = optJsonNumber(j, "section_id");
    t.productId = optJsonNumber(j, "product_id");
    t.qrLink = optString(j, "qr_link");
    const Json *forRent = detail::find(j, "for_rent");
    if (forRent) {
        if (forRent->is_boolean())
            t.forRent = forRent->get<bool>();
        else if (forRent->is_number_integer() || forRent->is_number_unsigned())
            t.forRent = forRent->get<qint64>() == 1;
        else
            detail::wrongKind("for_rent", "a boolean", *forRent);
    }
    if (const Json *section = optObject(j, "section"))
        t.section = Section::fromJson(*section);
    if (const Json *order = optObject(j, "order"))
        t.order = Order::fromJson(*order);
    if (const Json *product = optObject(j, "product"))
        t.product = Product::fromJson(*product);
    if (const Json *site = optObject(j, "site"))
        t.site = Site::fromJson(*site);
    return t;
}

Json Table::toJson() const
{
    using JsonWrite::value;
    Json j = JsonWrite::object(12);
    j["id"] = value(id);
    j["site_id"] = value(siteId);
    j["table_number"] = value(tableNumber);
    j["availability"] = value(availability);
    j["section_id"] = value(sectionId);
    j["product_id"] = value(productId);
    j["qr_link"] = value(qrLink);
    j["for_rent"] = forRent;
    if (section)
        j["section"] = section->toJson();
    if (product)
        j["product"] = product->toJson();
    if (order)
        j["order"] = order->toJson();
    if (site)
        j["site"] = site->toJson();
    return j;
}

Table::Table() = default;
Table::Table(const Table &) = default;
Table::Table(Table &&) noexcept = default;
Table &Table::operator=(const Table &) = default;
Table &Table::operator=(Table &&) noexcept = default;
Table::~Table() = default;
