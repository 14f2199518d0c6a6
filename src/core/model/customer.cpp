/*
 * Moves customers between the back office's JSON and Customer records through one field table that
 * serves both reading and writing. A list passes each element through Customer::fromJson and then
 * requireBounds. The two steps fail differently: a value of the wrong kind stops the whole list,
 * while an amount out of range drops just that customer with a warning.
 */
#include "core/model/customer.h"

using namespace JsonRead;

#include "base/log.h"
#include "core/model/json_fields.h"
#include "core/pricing/input_bounds.h"

namespace {

using JsonFields::NotWritten;
using JsonFields::field;

// Each entry ties a JSON key to a member, so a field added here is both read and written unless
// its entry is marked NotWritten or, like "country", has no writer.
constexpr auto kCustomerFields = std::make_tuple(
    field<&Customer::className>("class_name"),
    field<&Customer::color>("color"),
    field<&Customer::address>("address"),
    field<&Customer::arAddress>("ar_address"),
    field<&Customer::enAddress>("en_address"),
    field<&Customer::arName>("ar_name"),
    field<&Customer::enName>("en_name"),
    field<&Customer::text>("text"),
    field<&Customer::discount>("discount"),
    field<&Customer::points>("points"),
    field<&Customer::classId>("class_id"),
    field<&Customer::number>("number"),
    field<&Customer::accountId>("account_id"),
    field<&Customer::id>("id"),
    field<&Customer::credit>("credit"),
    field<&Customer::phone>("phone"),
    field<&Customer::taxNumber, JsonFields::IntOrText>("tax_number"),
    field<&Customer::notAllowProducts, JsonFields::RawList>("not_allow_products"),
    field<&Customer::notAllowCats, JsonFields::RawList>("not_allow_cats"),
    field<&Customer::creditLimit>("credit_limit"),
    field<&Customer::wantedAmount>("wantedAmount"),
    field<&Customer::allowDays>("allow_days"),
    field<&Customer::arCity>("ar_city"),
    field<&Customer::enCity>("en_city"),
    field<&Customer::lat, JsonFields::NumberOrText>("lat", NotWritten),
    field<&Customer::lng, JsonFields::NumberOrText>("lng", NotWritten),
    field<&Customer::arCountry>("ar_country"),
    field<&Customer::enCountry>("en_country"),
    field<&Customer::gender, JsonFields::TextForm>("gender"),
    JsonFields::custom<Customer>(
        "country",
        [](Customer &c, const Json &j, const char *key) {
            // Just the nested "code" is kept from the object. Since the rest is dropped, "country"
            // could not be rebuilt and so has a null writer.
            if (const Json *country = optObject(j, key))
                c.countryCode = optString(*country, "code");
        },
        nullptr),
    field<&Customer::email>("email", NotWritten),
    JsonFields::custom<Customer>(
        "notes",
        [](Customer &c, const Json &j, const char *key) {
            if (const Json *notes = optArray(j, key)) {
                for (const Json &n : *notes) {
                    // A note of another kind throws instead of being skipped, so one bad note
                    // fails its customer and, through Customers::fromJson, the list.
                    if (!n.is_string())
                        throw DataFormatError(std::string("data format error: a customer note should be a text, got ")
                                              + n.type_name());
                    c.notes.append(toQString(n));
                }
            }
        },
        [](const Customer &c) {
            // Starting from an array makes a customer without notes write [] and not null.
            Json list = Json::array();
            for (const QString &n : c.notes)
                list.push_back(n.toStdString());
            return list;
        }),
    field<&Customer::customPrice>("custom_price"));
static_assert(JsonFields::distinct(kCustomerFields));

} // namespace

Customer Customer::fromJson(const Json &j)
{
    return JsonFields::read<Customer>(j, kCustomerFields, "a customer");
}

void Customer::requireBounds() const
{
    // Throws at once, so the message names the first key out of range, in the order of the checks
    // below.
    const auto refuse = [](const char *key) {
        throw DataFormatError(std::string("data format error: a customer's \"") + key
                              + "\" is beyond what a till takes");
    };
    if (!InputBounds::discountRate(discount.value()))
        refuse("discount");
    if (!InputBounds::amount(points.value()))
        refuse("points");
    // An absent credit limit or owed amount passes unchecked; discount and points have a value in
    // every customer and are tested each time.
    if (creditLimit && !InputBounds::amount(creditLimit->value()))
        refuse("credit_limit");
    if (wantedAmount && !InputBounds::amount(wantedAmount->value()))
        refuse("wantedAmount");
}

Json Customer::toJson() const
{
    return JsonFields::write(*this, kCustomerFields);
}

QList<Customer> Customers::fromJson(const Json &list)
{
    requireArray(list, "the customer list");
    QList<Customer> out;
    out.reserve(qsizetype(list.size()));
    for (const Json &e : list) {
        // Kept outside the try on purpose of scope: a DataFormatError from reading ends the whole
        // list, and just the one from requireBounds is caught. Moving this line inside would
        // silently drop customers with malformed fields.
        Customer c = Customer::fromJson(e);
        try {
            c.requireBounds();
        } catch (const DataFormatError &refused) {
            qCWarning(lcStore) << "a customer is left out:" << refused.what();
            continue;
        }
        out.append(std::move(c));
    }
    return out;
}

Json Customers::toJson(const QList<Customer> &customers)
{
    // An empty list is written as [], which the reader's requireArray accepts; a default Json
    // would be null.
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
