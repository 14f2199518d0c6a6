/*
 * Maps the store's profile to and from JSON through one table of key and member pairs, which both
 * fromJson and toJson walk. The rest is the tax number test and the members defined out of line.
 */
#include "core/model/init/store.h"

#include "core/model/json_fields.h"

bool Store::hasTaxNumber() const
{
    // Only null and an empty text count as unset. The value is kept as received, so a number
    // counts as set, even 0.
    if (taxNumber.is_null())
        return false;
    return !(taxNumber.is_string() && taxNumber.get<std::string>().empty());
}

namespace {

using JsonFields::field;

// A key is entered once for both directions; a member without an entry is neither read nor
// written.
constexpr auto kStoreFields = std::make_tuple(
    field<&Store::id>("id"),
    field<&Store::arName>("ar_name"),
    field<&Store::enName>("en_name"),
    field<&Store::logo>("logo"),
    field<&Store::logoBlack>("logo_black"),
    field<&Store::posLogo>("pos_logo"),
    field<&Store::storePhone>("store_phone"),
    field<&Store::countryId>("country_id"),
    field<&Store::cityId>("city_id"),
    field<&Store::arAddress>("ar_address"),
    field<&Store::enAddress>("en_address"),
    field<&Store::commercialNum>("commercial_num"),
    field<&Store::taxNumber>("tax_number"),
    field<&Store::name>("name"),
    field<&Store::address>("address"),
    field<&Store::posSettings>("pos_settings"));
static_assert(JsonFields::distinct(kStoreFields));

} // namespace

Store Store::fromJson(const Json &json)
{
    return JsonFields::read<Store>(json, kStoreFields, "\"store\"");
}

Json Store::toJson() const
{
    return JsonFields::write(*this, kStoreFields);
}

Store::Store() = default;
Store::Store(const Store &) = default;
Store::Store(Store &&) noexcept = default;
Store &Store::operator=(const Store &) = default;
Store &Store::operator=(Store &&) noexcept = default;
Store::~Store() = default;

bool Store::operator==(const Store &) const = default;
