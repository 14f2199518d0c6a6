/*
 * Maps a restaurant table and its site to and from JSON through compile-time lists of fields,
 * which the shared JsonFields reader and writer walk. The table's list is built from four pieces
 * joined in two orders, one for reading and one for writing. Adding a key therefore means adding
 * it to a piece, not to the fromJson or toJson methods.
 */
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

// true, or the integer 1.
void readForRent(Table &t, const Json &j, const char *key)
{
    // An absent key leaves the flag at its default, false. The integer 1 gives true and 0 or 2
    // gives false, while 1.0 is not an integer in JSON terms and ends in the wrong-kind branch.
    const Json *forRent = detail::find(j, key);
    if (!forRent)
        return;
    if (forRent->is_boolean())
        t.forRent = forRent->get<bool>();
    else if (forRent->is_number_integer())
        t.forRent = forRent->get<qint64>() == 1;
    else
        detail::wrongKind(key, "a boolean", *forRent);
}

// The for_rent entry writes the decoded flag, not the received value, so a table read with 1 goes
// back with true.
constexpr auto kOwnFields = std::make_tuple(
    field<&Table::id>("id"),
    field<&Table::siteId>("site_id"),
    field<&Table::tableNumber>("table_number"),
    field<&Table::availability>("availability"),
    field<&Table::sectionId>("section_id"),
    field<&Table::productId>("product_id"),
    field<&Table::qrLink>("qr_link"),
    JsonFields::custom<Table>("for_rent", readForRent, [](const Table &t) { return Json(t.forRent); }),
    field<&Table::section>("section", JsonFields::Omit));
// Order, product and site each get a tuple of their own so that the two joins below can place them
// differently.
constexpr auto kOrderField = std::make_tuple(field<&Table::order>("order", JsonFields::Omit));
constexpr auto kProductField = std::make_tuple(field<&Table::product>("product", JsonFields::Omit));
constexpr auto kSiteField = std::make_tuple(field<&Table::site>("site", JsonFields::Omit));
// The order is read before the product and written after it, as stored tables have it.
constexpr auto kTableRead = std::tuple_cat(kOwnFields, kOrderField, kProductField, kSiteField);
// A piece joined here but not in the read list, or the other way round, would make its key survive
// in one direction only.
constexpr auto kTableWritten = std::tuple_cat(kOwnFields, kProductField, kOrderField, kSiteField);
// Checking one list is enough, since both are joined from the same four pieces.
static_assert(JsonFields::distinct(kTableRead));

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
    return JsonFields::read<Table>(j, kTableRead, "a table");
}

Json Table::toJson() const
{
    return JsonFields::write(*this, kTableWritten);
}

Table::Table() = default;
Table::Table(const Table &) = default;
Table::Table(Table &&) noexcept = default;
Table &Table::operator=(const Table &) = default;
Table &Table::operator=(Table &&) noexcept = default;
Table::~Table() = default;
