/*
 * Serves the restaurant floor by editing shared JSON in place: b.data() hands out references, so a
 * change made through a table pointer is a change to the stored "tables" collection. Each action
 * checks its request, finds the table by its own id or by the id of its current order, then writes
 * and answers through message(). Confirming and cancelling work differently: they leave the tables
 * alone and append the order id to a list of their own.
 */
#include "back_office.h"

namespace {

using Json = BackOffice::Json;
using Response = BackOffice::Response;
using Request = BackOffice::Request;

// The body's "status" is a flag derived from the HTTP code: 200 gives 1, while 404 or 422 gives 0.
Response message(int status, const char *text)
{
    return {status, Json{{"status", status == 200 ? 1 : 0}, {"message", text}}, {}};
}

Json *tableById(BackOffice &b, qint64 id)
{
    // Returns a pointer into the stored array, so it must not be kept across anything that adds or
    // removes tables. An entry without an id counts as -1.
    for (Json &t : b.data(QStringLiteral("tables")))
        if (t.value("id", qint64(-1)) == id)
            return &t;
    return nullptr;
}

// The table whose current order has this id.
Json *tableOfOrder(BackOffice &b, qint64 orderId)
{
    // Free tables hold a null order, and value() throws on anything but an object, hence the
    // is_object() test before the id is read.
    for (Json &t : b.data(QStringLiteral("tables")))
        if (t.contains("order") && t["order"].is_object() && t["order"].value("id", qint64(-1)) == orderId)
            return &t;
    return nullptr;
}

bool isInt(const Json &body, const char *key)
{
    // The order of the tests matters: indexing a const object with a missing key is undefined. A
    // quoted "5" or a 5.0 does not pass as an integer.
    return body.is_object() && body.contains(key) && body[key].is_number_integer();
}

Response emptyTable(BackOffice &b, const Request &r)
{
    // Path text that is not a number converts to 0 and is then looked up as table id 0.
    Json *table = tableById(b, r.args.value(0).toLongLong());
    if (!table)
        return message(404, "Table not found");
    (*table)["order"] = nullptr;
    (*table)["availability"] = 0;
    return message(200, "Table is empty now");
}

Response transfer(BackOffice &b, const Request &r)
{
    if (!isInt(r.json, "table_id") || !isInt(r.json, "old_table_id"))
        return message(422, "The table fields are required.");
    Json *to = tableById(b, r.json["table_id"].get<qint64>());
    Json *from = tableById(b, r.json["old_table_id"].get<qint64>());
    // Both tables are checked before the first write, so a 404 leaves the order where it was.
    if (!to || !from)
        return message(404, "Table not found");
    (*to)["order"] = from->value("order", Json(nullptr));
    (*to)["availability"] = from->value("availability", Json(0));
    (*from)["order"] = nullptr;
    (*from)["availability"] = 0;
    return message(200, "Order moved");
}

Response ready(BackOffice &b, const Request &r)
{
    // The one change accepted is 3 to 10 on type "order", as in {"id": 7, "status": 3,
    // "new_status": 10, "type": "order"}. isInt() runs first because it also proves the body is an
    // object, which value() needs.
    if (!isInt(r.json, "id") || r.json.value("status", -1) != 3 || r.json.value("new_status", -1) != 10
        || r.json.value("type", std::string()) != "order")
        return message(422, "The status change is not allowed.");
    Json *table = tableOfOrder(b, r.json["id"].get<qint64>());
    if (!table)
        return message(404, "Order not found");
    (*table)["order"]["status"] = 10;
    return message(200, "Order is ready");
}

Response confirm(BackOffice &b, const Request &r)
{
    if (!isInt(r.json, "order_id"))
        return message(422, "The order id field is required.");
    Json &confirmed = b.data(QStringLiteral("confirmed_orders"));
    // On first use the collection may not be an array yet; since this is a reference, the
    // assignment replaces the stored value too.
    if (!confirmed.is_array())
        confirmed = Json::array();
    confirmed.push_back(r.json["order_id"]);
    return message(200, "Order confirmed");
}

Response cancel(BackOffice &b, const Request &r)
{
    if (!r.json.is_object() || r.json.value("type", std::string()) != "order")
        return message(422, "The type field is required.");
    Json &cancelled = b.data(QStringLiteral("cancelled_orders"));
    if (!cancelled.is_array())
        cancelled = Json::array();
    cancelled.push_back(r.args.value(0).toLongLong());
    return message(200, "Order cancelled");
}

} // namespace

// Restaurant tables and sections (data/tables.json, data/sections.json) and
// the cashier's actions on their orders.
void registerTableRoutes(BackOffice &bo)
{
    bo.route(QStringLiteral("GET"), QStringLiteral("/api/load-all-tables"), [](BackOffice &b, const Request &) {
        return Response{200, Json{{"status", 1}, {"tables", b.data(QStringLiteral("tables"))}}, {}};
    });
    bo.route(QStringLiteral("GET"), QStringLiteral("/api/load-sections"), [](BackOffice &b, const Request &) {
        return Response{200, Json{{"status", 1}, {"sections", b.data(QStringLiteral("sections"))}}, {}};
    });
    // The text matched by "{}" reaches the handler as r.args.value(0).
    bo.route(QStringLiteral("PUT"), QStringLiteral("/api/menu-tables/empty-table/{}"), emptyTable);
    bo.route(QStringLiteral("POST"), QStringLiteral("/api/change-order-table"), transfer);
    bo.route(QStringLiteral("PUT"), QStringLiteral("/api/change-invoice-status"), ready);
    bo.route(QStringLiteral("PUT"), QStringLiteral("/api/confirm-new-menu-order"), confirm);
    bo.route(QStringLiteral("PUT"), QStringLiteral("/api/cancel-order/{}"), cancel);
}
