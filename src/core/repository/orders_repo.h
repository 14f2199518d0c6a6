#pragma once

#include <QFuture>

class ApiClient;

// The cashier's actions on an order: made ready from the table tile,
// confirmed or cancelled from a menu order's dialog. Each shows the back
// office's "message" as a notice, whatever the status, and gives true only
// for status 200; a reply without a text message gives false and no notice.
// Each goes through the REST client its caller hands it.
class OrdersRepo
{
public:
    static QFuture<bool> changeOrderStatusToReady(ApiClient &api, qint64 orderId);
    // Both close the dialog on top first.
    static QFuture<bool> confirmOrder(ApiClient &api, qint64 orderId);
    static QFuture<bool> cancelOrder(ApiClient &api, qint64 orderId);
};
