#pragma once

#include <QFuture>

// The cashier's actions on an order: made ready from the table tile,
// confirmed or cancelled from a menu order's dialog. Each shows the back
// office's "message" as a notice, whatever the status, and gives true only
// for status 200; a reply without a text message gives false and no notice.
class OrdersRepo
{
public:
    static QFuture<bool> changeOrderStatusToReady(qint64 orderId);
    // Both close the dialog on top first.
    static QFuture<bool> confirmOrder(qint64 orderId);
    static QFuture<bool> cancelOrder(qint64 orderId);
};
