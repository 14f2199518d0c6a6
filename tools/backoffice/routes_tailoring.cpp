/*
 * Keeps measurement sets in one JSON array that the handlers search and edit in place. Adding and
 * updating share one path: the body must be an object, validateSizes() gathers the field errors,
 * and only an error-free body goes to applySizes(), which reads fields without checking them
 * again. Updating and deleting first find the set by the id in the path, so an unknown id is
 * answered with 404 before the body is looked at.
 */
#include <QDateTime>

#include "back_office.h"

// Customers' measurement sets for made-to-measure goods: the list of one
// customer's sets, adding, changing and deleting a set. Refusals are 422
// replies with "status" 0 and field errors under "errors"; an unknown set
// is a 404.

namespace {

using Json = BackOffice::Json;

const QString collection = QStringLiteral("tailoring_sizes");

// Every measurement key the back office keeps, male ones first.
constexpr const char *measurementKeys[] = {
    "k_size", "r_size", "e_size", "n_size", "ch_size", "d_size", "bt_size", "w_size",
    "j_size", "kle_size", "b_size", "m_size", "l_size", "bk_size",
    "Back_slit", "Front_neck", "Chest", "com_gionese", "com1", "comLong", "middle",
    "Buttocks", "Tail_length_back", "Front_length"};

BackOffice::Response notFound()
{
    return {404, Json{{"status", 0}, {"message", "Size not found"}}, {}};
}

std::string now()
{
    // The fraction is literal text, not real microseconds: a time of 09:05:07 UTC ends in
    // "09:05:07.000000Z".
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.000000Z")).toStdString();
}

bool customerExists(BackOffice &b, const Json &id)
{
    // An entry without an id yields null here, which never equals the integer id that
    // validateSizes() passes in.
    for (const Json &c : b.data(QStringLiteral("customers")))
        if (c.is_object() && c.value("id", Json()) == id)
            return true;
    return false;
}

Json *findSet(BackOffice &b, const QString &idText)
{
    // The ok flag keeps text such as "abc" from being searched as id 0. The result points into the
    // stored array and is good only until a set is added or erased.
    bool ok = false;
    const qint64 id = idText.toLongLong(&ok);
    if (!ok)
        return nullptr;
    for (Json &s : b.data(collection))
        if (s.is_object() && s.value("id", Json()) == id)
            return &s;
    return nullptr;
}

// "1" or 1 -> 1, "2" or 2 -> 2; anything else none.
std::optional<int> genderOf(const Json &body)
{
    const auto it = body.find("gender");
    if (it == body.end())
        return std::nullopt;
    // Comparing JSON of different types is simply false, so the text and number forms can be
    // tested side by side without a type check.
    if (*it == "1" || *it == 1)
        return 1;
    if (*it == "2" || *it == 2)
        return 2;
    return std::nullopt;
}

Json validateSizes(BackOffice &b, const Json &body)
{
    // Errors are collected for all fields instead of stopping at the first; an empty object means
    // the body is valid. The body itself must already be an object, because value() throws on
    // other types.
    Json errors = Json::object();
    // A missing field reads as null and so fails the type test like a wrong one. is_string() has
    // to come before get(), which throws on a non-string.
    const Json name = body.value("name", Json());
    if (!name.is_string() || name.get<std::string>().empty())
        errors["name"] = Json::array({"The name field is required."});
    const Json customer = body.value("customer_id", Json());
    if (!customer.is_number_integer())
        errors["customer_id"] = Json::array({"The customer id field is required."});
    else if (!customerExists(b, customer))
        errors["customer_id"] = Json::array({"The selected customer id is invalid."});
    if (!genderOf(body))
        errors["gender"] = Json::array({"The selected gender is invalid."});
    const Json sizes = body.value("sizes", Json());
    if (!sizes.is_object()) {
        errors["sizes"] = Json::array({"The sizes field is required."});
    } else {
        // Keys outside measurementKeys are checked as well, although applySizes() does not store
        // them. A number is refused: {"Chest": 92} produces an error under "sizes.Chest", while
        // "92" passes.
        for (const auto &[key, value] : sizes.items())
            if (!value.is_string())
                errors["sizes." + key] = Json::array({"The sizes." + key + " must be a string."});
    }
    // Leaving "types" out is allowed and counts as an empty list.
    if (!body.value("types", Json::array()).is_array())
        errors["types"] = Json::array({"The types must be an array."});
    return errors;
}

// Copies a valid body into a stored set: empty inputs are kept as null, and
// only the garment parts that carry a choice.
void applySizes(Json &set, const Json &body)
{
    // The body must have passed validateSizes(): the indexing below needs the keys to exist, and
    // the gender is dereferenced without a test. The id, site, store and creation time of the set
    // are left untouched.
    set["customer_id"] = body["customer_id"];
    set["name"] = body["name"];
    Json sizes = Json::object();
    // Walking the fixed key list gives every stored set the same keys. With {"Chest": "92",
    // "l_size": ""}, Chest is kept as "92" and l_size becomes null, as do the keys that were not
    // sent. An update therefore clears the measurements it leaves out.
    for (const char *key : measurementKeys) {
        const Json v = body["sizes"].value(key, Json(""));
        sizes[key] = v.get<std::string>().empty() ? Json(nullptr) : v;
    }
    set["sizes"] = sizes;
    Json types = Json::array();
    // Entries without "selected_child" are dropped without an error; the key's presence is what
    // counts, not its value.
    for (const Json &t : body.value("types", Json::array()))
        if (t.is_object() && t.contains("selected_child"))
            types.push_back(t);
    set["types"] = types;
    // Stored as a number whichever form was sent, so "2" is saved as 2.
    set["gender"] = *genderOf(body);
    set["updated_at"] = now();
}

Json sizeSellerOf(BackOffice &b, const BackOffice::Request &r)
{
    // A token without a user becomes id 0; if no user has that id, both fields come back null and
    // the set is still saved.
    const qint64 userId = b.userOfToken(r.token).value_or(0);
    for (const Json &u : b.data(QStringLiteral("users")))
        if (u.value("id", qint64(-1)) == userId)
            return Json{{"site_id", u.value("site_id", Json())}, {"store_id", u.value("store_id", Json())}};
    return Json{{"site_id", nullptr}, {"store_id", nullptr}};
}

BackOffice::Response listSets(BackOffice &b, const BackOffice::Request &r)
{
    bool ok = false;
    // A missing query item is empty text, which fails the conversion and is refused like any
    // non-number. A customer without sets gets an empty list, not an error.
    const qint64 customerId = r.query.queryItemValue(QStringLiteral("customer_id")).toLongLong(&ok);
    if (!ok)
        return BackOffice::invalid({{"customer_id", Json::array({"The customer id field is required."})}});
    Json data = Json::array();
    for (const Json &s : b.data(collection))
        if (s.value("customer_id", Json()) == customerId)
            data.push_back(s);
    return {200, Json{{"status", 1}, {"data", data}}, {}};
}

BackOffice::Response addSet(BackOffice &b, const BackOffice::Request &r)
{
    if (!r.json.is_object())
        return BackOffice::invalid({{"body", Json::array({"The request body must be a JSON object."})}});
    const Json errors = validateSizes(b, r.json);
    if (!errors.empty())
        return BackOffice::invalid(errors);
    Json &list = b.data(collection);
    // The new id is one above the highest stored: sets 3 and 8 lead to 9, and an empty list starts
    // at 1. Gaps are not filled.
    qint64 id = 0;
    for (const Json &s : list)
        id = std::max(id, s.value("id", Json(0)).get<qint64>());
    const Json seller = sizeSellerOf(b, r);
    // The null fields are filled by applySizes() below; the id, seller fields and creation time
    // are set only here.
    Json set = {{"id", id + 1}, {"site_id", seller["site_id"]}, {"store_id", seller["store_id"]}, {"customer_id", nullptr},
                {"name", nullptr}, {"sizes", nullptr}, {"types", nullptr}, {"gender", nullptr},
                {"created_at", now()}, {"updated_at", nullptr}};
    applySizes(set, r.json);
    list.push_back(set);
    return {200, Json{{"status", 1}, {"message", "Size added successfully"}, {"data", set}}, {}};
}

BackOffice::Response updateSet(BackOffice &b, const BackOffice::Request &r)
{
    Json *set = findSet(b, r.args.value(0));
    if (!set)
        return notFound();
    if (!r.json.is_object())
        return BackOffice::invalid({{"body", Json::array({"The request body must be a JSON object."})}});
    const Json errors = validateSizes(b, r.json);
    if (!errors.empty())
        return BackOffice::invalid(errors);
    // The pointer from findSet() is still good, since validation only reads. Writing through it
    // changes the stored set directly.
    applySizes(*set, r.json);
    return {200, Json{{"status", 1}, {"message", "Size updated successfully"}, {"data", *set}}, {}};
}

BackOffice::Response deleteSet(BackOffice &b, const BackOffice::Request &r)
{
    Json *set = findSet(b, r.args.value(0));
    if (!set)
        return notFound();
    Json &list = b.data(collection);
    // This has to be a copy: the set pointer refers to an element of the list that is about to be
    // erased.
    const Json id = (*set)["id"];
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->value("id", Json()) == id) {
            list.erase(it);
            // Erasing invalidates the iterator, so the loop must end here rather than advance.
            break;
        }
    }
    return {200, Json{{"status", 1}, {"message", "Size deleted successfully"}}, {}};
}

} // namespace

void registerTailoringRoutes(BackOffice &bo)
{
    bo.route(QStringLiteral("GET"), QStringLiteral("/api/tailoring-sizes"), listSets);
    bo.route(QStringLiteral("POST"), QStringLiteral("/api/tailoring-sizes"), addSet);
    bo.route(QStringLiteral("PUT"), QStringLiteral("/api/tailoring-sizes/{}"), updateSet);
    bo.route(QStringLiteral("DELETE"), QStringLiteral("/api/tailoring-sizes/{}"), deleteSet);
}
