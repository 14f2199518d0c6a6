/*
 * Serves a catalogue held as JSON collections inside BackOffice, which the handlers reach through
 * b.data() and share between requests. Adding a product first gathers field errors, then picks an
 * id, resolves the requested categories, writes one link row per match and finally appends the
 * product. The paged list reads the same "products" collection, so an added product turns up at
 * its end on the next request. The other routes hand out a collection as it stands, bare or
 * wrapped with "status".
 */
#include "back_office.h"

// The catalogue: categories, category-product links, the paged product list,
// new products, and the units and activities offered for new products.
//
// Test hooks: data("products_meta") = {"total": N} makes the product pages
// report N as "total" whatever the list holds (a back office whose count is
// off); tests may also replace data("products") with a list of their own.

namespace {

using Json = BackOffice::Json;

bool positiveInteger(const QString &value, qint64 *out)
{
    // toLongLong sets ok to false for empty text, so a missing query parameter fails here just
    // like "abc" or "0". *out is written even on failure, so callers may use it only after a true
    // result.
    bool ok = false;
    *out = value.toLongLong(&ok);
    return ok && *out >= 1;
}

qint64 nextId(const Json &list, qint64 floor)
{
    // Starting from the floor makes the first id floor + 1 in an empty list: 1001 for products
    // with floor 1000, 1 for links with floor 0. With ids 1001 and 1005 stored the result is 1006,
    // so gaps are not refilled. Entries without an integer id are passed over.
    qint64 id = floor;
    for (const Json &e : list)
        if (e.is_object() && e.value("id", Json()).is_number_integer())
            id = std::max(id, e["id"].get<qint64>());
    return id + 1;
}

BackOffice::Response productPage(BackOffice &b, const BackOffice::Request &r)
{
    qint64 limit = 0;
    qint64 page = 0;
    Json errors = Json::object();
    // Both parameters are checked before replying, so one refusal can name both. Past the errors
    // check limit is at least 1, which the division for the last page depends on.
    if (!positiveInteger(r.query.queryItemValue(QStringLiteral("limit")), &limit))
        errors["limit"] = Json::array({"The limit must be a positive integer."});
    if (!positiveInteger(r.query.queryItemValue(QStringLiteral("page")), &page))
        errors["page"] = Json::array({"The page must be a positive integer."});
    if (!errors.empty())
        return BackOffice::invalid(errors);

    // "limit" and "page" are all the list takes; anything else in the query
    // is ignored, as the real back office ignores it.
    const Json &all = b.data(QStringLiteral("products"));
    // A collection that is not an array counts as empty, so the loop below never indexes into it.
    const qint64 count = all.is_array() ? qint64(all.size()) : 0;
    Json slice = Json::array();
    // Pages count from 1. With limit 20 and 45 products, page 2 covers indexes 20 to 39, page 3
    // stops at 44, and page 4 would start at 60, so it returns an empty "data" with status 200.
    for (qint64 i = (page - 1) * limit; i < std::min(count, page * limit); ++i)
        slice.push_back(all[size_t(i)]);
    const Json &meta = b.data(QStringLiteral("products_meta"));
    // The override changes only the reported total and the last page worked out from it; the slice
    // above still follows the real count.
    const qint64 total = meta.is_object() && meta.contains("total") ? meta["total"].get<qint64>() : count;
    // Rounds up: 45 products at 20 a page give (45 + 19) / 20 = 3. An empty list gives 0, which is
    // raised to 1 so that there is still a first page.
    const qint64 lastPage = std::max<qint64>(1, (total + limit - 1) / limit);
    return {200,
            Json{{"data", slice},
                 {"links", {{"first", nullptr}, {"last", nullptr}, {"prev", nullptr}, {"next", nullptr}}},
                 {"meta", {{"current_page", page}, {"per_page", limit}, {"last_page", lastPage}, {"total", total}}}},
            {}};
}

BackOffice::Response addProduct(BackOffice &b, const BackOffice::Request &r)
{
    const Json &body = r.json;
    if (!body.is_object())
        return BackOffice::invalid({{"body", Json::array({"The request body must be a JSON object."})}});
    Json errors = Json::object();
    const std::string arName = BackOffice::text(body, "ar_name");
    const std::string enName = BackOffice::text(body, "en_name");
    const std::string barcode = BackOffice::text(body, "barcode");
    // The price is parsed from its text form, and priceOk tells a text that is no number apart
    // from a real price of 0, which is accepted.
    bool priceOk = false;
    const double price = QString::fromStdString(BackOffice::text(body, "price")).toDouble(&priceOk);
    if (arName.empty())
        errors["ar_name"] = Json::array({"The arabic name field is required."});
    if (enName.empty())
        errors["en_name"] = Json::array({"The english name field is required."});
    if (!priceOk || price < 0)
        errors["price"] = Json::array({"The price must be a number."});
    const std::string taxId = BackOffice::text(body, "tax_id");
    if (taxId != "1" && taxId != "2" && taxId != "3" && taxId != "4")
        errors["tax_id"] = Json::array({"The selected tax id is invalid."});
    Json &products = b.data(QStringLiteral("products"));
    // An empty barcode skips this check, so many products can go without one; it is stored as null
    // further down.
    if (!barcode.empty() && products.is_array())
        for (const Json &p : products)
            if (p.is_object() && p.value("barcode", Json()) == barcode)
                errors["barcode"] = Json::array({"The barcode has already been taken."});
    // Nothing has been written up to here, so a refused product leaves neither a link row nor a
    // used id behind.
    if (!errors.empty())
        return BackOffice::invalid(errors);

    // Tax ids 1 and 2 give a rate of 15 and tax status 1; ids 3 and 4 give 0 for both and the
    // exempt name. "tax_type" is split differently: 1 for id 1 and 2 for the other three.
    const bool taxed = taxId == "1" || taxId == "2";
    Json categories = Json::array();
    Json &links = b.data(QStringLiteral("products_categories"));
    // The id is needed before the product is stored, because the link rows written in the loop
    // below already carry it.
    const qint64 id = nextId(products, 1000);
    for (const Json &c : body.value("categories", Json::array())) {
        // A category may be sent as "5" or as 5: dump() turns the number into the text "5", so
        // both take the same path to the integer 5.
        const qint64 categoryId = QString::fromStdString(c.is_string() ? c.get<std::string>() : c.dump()).toLongLong();
        // An id that matches no category is dropped without an error: it gets no link row and does
        // not appear in the product's "categories".
        for (const Json &known : b.data(QStringLiteral("categories")))
            if (known.value("id", Json()) == categoryId) {
                categories.push_back(known);
                // nextId runs again for each link, since every push raises the highest id in the
                // list.
                links.push_back({{"id", nextId(links, 0)}, {"category_id", categoryId}, {"product_id", id}});
            }
    }
    Json product = {{"id", id}, {"father_id", nullptr}, {"ar_name", arName}, {"en_name", enName}, {"price", price},
                    {"cost", BackOffice::text(body, "cost")}, {"barcode", barcode.empty() ? Json(nullptr) : Json(barcode)},
                    {"image", nullptr}, {"unit_id", body.contains("unit_id") ? body["unit_id"] : Json(nullptr)},
                    {"unit_name", nullptr}, {"en_unit_name", nullptr}, {"extra", Json::array()},
                    {"type_id", 1}, {"product_type", "simple"}, {"tax_type", taxId == "1" ? 1 : 2}, {"tax", 0},
                    {"tax_minimum_1", 0}, {"tax_rate", taxed ? 15 : 0}, {"tax_status", taxed ? 1 : 0},
                    {"tax_name", taxed ? "ضريبة القيمة المضافة" : "معفى"}, {"tax_id", std::stoll(taxId)},
                    {"available_count", 0}, {"fixed", 0}, {"categories", categories}};
    products.push_back(product);
    return {200, Json{{"status", 1}, {"message", "Product added successfully"}, {"data", product}}, {}};
}

} // namespace

void registerCatalogueRoutes(BackOffice &bo)
{
    // Builds a handler that replies with one whole collection. The name is captured as a QString
    // of its own, so the handler can run long after this function has returned.
    const auto list = [](const char *collection) {
        return [name = QString::fromLatin1(collection)](BackOffice &b, const BackOffice::Request &) {
            return BackOffice::Response{200, b.data(name), {}};
        };
    };
    bo.route(QStringLiteral("GET"), QStringLiteral("/app/categories"), list("categories"));
    bo.route(QStringLiteral("GET"), QStringLiteral("/app/products-categories"), list("products_categories"));
    bo.route(QStringLiteral("GET"), QStringLiteral("/app/v2/products"), productPage);
    bo.route(QStringLiteral("POST"), QStringLiteral("/api/products"), addProduct);
    bo.route(QStringLiteral("GET"), QStringLiteral("/api/unit-selection"),
             [](BackOffice &b, const BackOffice::Request &) {
                 // Unlike the two plain category lists, this reply wraps the collection in an
                 // object with "status".
                 return BackOffice::Response{200, Json{{"status", 1}, {"units", b.data(QStringLiteral("units"))}}, {}};
             });
    bo.route(QStringLiteral("GET"), QStringLiteral("/api/activity-selection"),
             [](BackOffice &b, const BackOffice::Request &) {
                 return BackOffice::Response{
                     200, Json{{"status", 1}, {"activities", b.data(QStringLiteral("activities"))}}, {}};
             });
}
