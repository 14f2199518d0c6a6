#include "core/model/tables/table.h"

#include "core/model/json_fields.h"

using namespace JsonRead;

namespace {

using JsonFields::field;

constexpr auto kSiteFields = std::make_tuple(field<&Table::Site::id>("id"),
                                             field<&Table::Site::storeName>("store_name"),
                                             field<&Table::Site::storeLink>("store_link"),
                                             field<&Table::Site::employeesCount>("employees_count"),
                                             field<&Table::Site::companiesCount>("companies_count"),
                                             field<&Table::Site::storesCount>("stores_count"),
                                             field<&Table::Site::icon>("icon"),
                                             field<&Table::Site::logo>("logo"),
                                             field<&Table::Site::siteUrl>("site_url"),
                                             field<&Table::Site::verified>("verified"));
static_assert(JsonFields::distinct(kSiteFields));

} // namespace

Table::Site Table::Site::fromJson(const Json &j)
{
    return JsonFields::read<Site>(j, kSiteFields, "a table's site");
}

Json Table::Site::toJson() const
{
    return JsonFields::write(*this, kSiteFields);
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
