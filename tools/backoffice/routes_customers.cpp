/*
 * Keeps the customers as JSON objects in the one "customers" collection, which every handler here
 * reads or changes. Adding and updating run the same two steps, validateCustomer and then
 * applyCustomer, so both accept the same bodies and store the same shape. Validation only reads
 * and gathers all its field errors, and the stored data is touched only when there are none.
 * Updates and notes write straight into the stored object through the pointer from findCustomer.
 */
#include <QRegularExpression>

#include "back_office.h"

// Customers: the list, adding and changing a customer, the look-up by phone
// and the notes the cashier adds. Refusals are 422 replies with "status" 0
// and field errors under "errors", as the real back office sends them.

namespace {

using Json = BackOffice::Json;

// Returns a pointer into the stored array, so a write through it changes the collection itself.
// Use it before anything is added to that array, since growth can move the elements. It is null
// when no customer has the id.
Json *findCustomer(BackOffice &b, qint64 id)
{
    for (Json &c : b.data(QStringLiteral("customers")))
        if (c.is_object() && c.value("id", Json()) == id)
            return &c;
    return nullptr;
}

// Field errors of an add or update body; `self` is the customer being changed.
Json validateCustomer(BackOffice &b, const Json &body, std::optional<qint64> self)
{
    Json errors = Json::object();
    // One name in either language is enough. When both are empty the error is filed under
    // "ar_name" alone.
    if (BackOffice::text(body, "ar_name").empty() && BackOffice::text(body, "en_name").empty())
        errors["ar_name"] = Json::array({"The name field is required."});
    const std::string phone = BackOffice::text(body, "phone");
    // An optional plus sign and then 7 to 15 digits, with no spaces or dashes. Being static, the
    // pattern is built once and reused by later calls.
    static const QRegularExpression digits(QStringLiteral("^\\+?[0-9]{7,15}$"));
    if (phone.empty())
        errors["phone"] = Json::array({"The phone field is required."});
    else if (!digits.match(QString::fromStdString(phone)).hasMatch())
        errors["phone"] = Json::array({"The phone format is invalid."});
    else
        for (const Json &c : b.data(QStringLiteral("customers")))
            if (c.value("phone", Json()) == phone && (!self || c.value("id", Json()) != *self))
                errors["phone"] = Json::array({"The phone has already been taken."});
    const std::string taxNumber = BackOffice::text(body, "tax_number");
    // A 3, thirteen digits and a closing 3 make the 15 digits. The field is optional, so an empty
    // text is not tested against the pattern.
    static const QRegularExpression vat(QStringLiteral("^3[0-9]{13}3$"));
    if (!taxNumber.empty() && !vat.match(QString::fromStdString(taxNumber)).hasMatch())
        errors["tax_number"] = Json::array({"The tax number must be 15 digits starting and ending with 3."});
    const std::string email = BackOffice::text(body, "email");
    if (!email.empty() && email.find('@') == std::string::npos)
        errors["email"] = Json::array({"The email must be a valid email address."});
    return errors;
}

// Copies the body's fields into the stored customer.
void applyCustomer(Json &customer, const Json &body)
{
    // This replaces rather than merges: each of these keys is written on every call, so an update
    // whose body has an empty email clears the stored one. Keys not handled in this function, such
    // as "id", "points" and "notes", keep their values.
    for (const char *key : {"ar_name", "en_name", "phone", "ar_address", "en_address", "email"})
        customer[key] = BackOffice::text(body, key);
    const std::string taxNumber = BackOffice::text(body, "tax_number");
    // An absent tax number is stored as null, not as empty text like the fields above.
    customer["tax_number"] = taxNumber.empty() ? Json(nullptr) : Json(taxNumber);
    const std::string country = BackOffice::text(body, "country_code");
    // The body sends a flat "country_code", but the stored customer nests it as {"code": ...}
    // under "country", or null when it is empty.
    customer["country"] = country.empty() ? Json(nullptr) : Json{{"code", country}};
    customer["gender"] = BackOffice::text(body, "gender").empty() ? "1" : BackOffice::text(body, "gender");
    // The display text prefers the English name and falls back to the Arabic one; validation has
    // made sure that one of them is filled.
    customer["text"] = BackOffice::text(body, "en_name").empty() ? BackOffice::text(body, "ar_name") : BackOffice::text(body, "en_name");
}

BackOffice::Response addCustomer(BackOffice &b, const BackOffice::Request &r)
{
    if (!r.json.is_object())
        return BackOffice::invalid({{"body", Json::array({"The request body must be a JSON object."})}});
    // No customer is excluded from the phone check here, because the new one has no id yet.
    const Json errors = validateCustomer(b, r.json, std::nullopt);
    if (!errors.empty())
        return BackOffice::invalid(errors);
    Json &list = b.data(QStringLiteral("customers"));
    // The new id is one above the highest stored, so an empty list gives id 1 and ids 3 and 9 give
    // 10.
    qint64 id = 0;
    for (const Json &c : list)
        id = std::max(id, c.value("id", Json(0)).get<qint64>());
    // Fields the request cannot set start from fixed values. The empty "notes" array is the one
    // addNote appends to later.
    Json customer = {{"id", id + 1}, {"discount", 0}, {"points", 0}, {"not_allow_products", Json::array()},
                     {"not_allow_cats", Json::array()}, {"custom_price", "price"}, {"notes", Json::array()}};
    // Must come before push_back, which stores a copy: fields applied afterwards would reach the
    // reply but not the list.
    applyCustomer(customer, r.json);
    list.push_back(customer);
    return {200, Json{{"status", 1}, {"message", "Customer added successfully"}, {"data", customer}}, {}};
}

BackOffice::Response updateCustomer(BackOffice &b, const BackOffice::Request &r)
{
    bool ok = false;
    // The id is the "{}" part of the path. One that is not a number ends in the same 404 as an
    // unknown id, before the body is looked at.
    const qint64 id = r.args.value(0).toLongLong(&ok);
    Json *customer = ok ? findCustomer(b, id) : nullptr;
    if (!customer)
        return {404, Json{{"status", 0}, {"message", "Customer not found"}}, {}};
    if (!r.json.is_object())
        return BackOffice::invalid({{"body", Json::array({"The request body must be a JSON object."})}});
    const Json errors = validateCustomer(b, r.json, id);
    if (!errors.empty())
        return BackOffice::invalid(errors);
    // Reached only with a valid body, so a refused update leaves the stored customer as it was.
    // The reply then shows the whole stored object, including the fields this request did not
    // touch.
    applyCustomer(*customer, r.json);
    return {200, Json{{"status", 1}, {"message", "Customer updated successfully"}, {"data", *customer}}, {}};
}

BackOffice::Response checkCustomer(BackOffice &b, const BackOffice::Request &r)
{
    const std::string phone = r.json.is_object() ? BackOffice::text(r.json, "phone") : std::string();
    if (phone.empty())
        return BackOffice::invalid({{"phone", Json::array({"The phone field is required."})}});
    for (const Json &c : b.data(QStringLiteral("customers")))
        if (c.value("phone", Json()) == phone)
            return {200, Json{{"status", 1}, {"customer", c}}, {}};
    // An unknown phone is a normal answer here: 200 with "status" 0 and a null customer. Only an
    // empty phone is refused.
    return {200, Json{{"status", 0}, {"customer", nullptr}, {"message", "Customer not found"}}, {}};
}

BackOffice::Response addNote(BackOffice &b, const BackOffice::Request &r)
{
    const Json &body = r.json;
    Json errors = Json::object();
    Json *customer = nullptr;
    // The assignment inside the second condition ties the two outcomes together: customer stays
    // null exactly when a "customer_id" error is recorded. The dereference after the errors check
    // relies on that.
    if (!body.is_object() || !body.value("customer_id", Json()).is_number_integer())
        errors["customer_id"] = Json::array({"The customer id field is required."});
    else if (!(customer = findCustomer(b, body["customer_id"].get<qint64>())))
        errors["customer_id"] = Json::array({"The selected customer id is invalid."});
    const std::string note = body.is_object() ? BackOffice::text(body, "note") : std::string();
    if (note.empty())
        errors["note"] = Json::array({"The note field is required."});
    else if (QString::fromStdString(note).size() > 255)
        errors["note"] = Json::array({"The note may not be greater than 255 characters."});
    if (!errors.empty())
        return BackOffice::invalid(errors);
    (*customer)["notes"].push_back(note);
    return {200, Json{{"status", 1}, {"message", "Note added successfully"}}, {}};
}

} // namespace

void registerCustomerRoutes(BackOffice &bo)
{
    // The list takes no query parameters: any are ignored, as the real back
    // office ignores them; a phone is looked up through "/api/check-customer".
    bo.route(QStringLiteral("GET"), QStringLiteral("/app/customers"),
             [](BackOffice &b, const BackOffice::Request &) {
                 return BackOffice::Response{200, b.data(QStringLiteral("customers")), {}};
             });
    bo.route(QStringLiteral("POST"), QStringLiteral("/app/customers"), addCustomer);
    // The "{}" segment reaches updateCustomer as its first path argument.
    bo.route(QStringLiteral("PUT"), QStringLiteral("/api/customers/{}"), updateCustomer);
    bo.route(QStringLiteral("POST"), QStringLiteral("/api/check-customer"), checkCustomer);
    bo.route(QStringLiteral("POST"), QStringLiteral("/api/customers-notes-admin"), addNote);
}
