#include "back_office.h"

namespace {

using Json = BackOffice::Json;

// A suspended cart reported in its sale form; kept in "synced_orders".
BackOffice::Response syncOrder(BackOffice &b, const BackOffice::Request &r)
{
    if (!r.json.is_object() || !r.json.contains("products") || !r.json["products"].is_array())
        return {422, Json{{"status", 0}, {"message", "The products field is required."}}, {}};
    Json &orders = b.data(QStringLiteral("synced_orders"));
    if (!orders.is_array())
        orders = Json::array();
    orders.push_back(r.json);
    return {200, Json{{"status", 1}, {"message", "order synced"}}, {}};
}

} // namespace

// "/app/sync-orders": suspended carts the cashier parked.
void registerOrderRoutes(BackOffice &bo)
{
    bo.route(QStringLiteral("POST"), QStringLiteral("/app/sync-orders"), syncOrder);
}
