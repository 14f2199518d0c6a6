#pragma once

#include <QFuture>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "core/model/tables/order.h"
#include "core/model/tables/table.h"

class QWidget;
struct PendingInvoice;

// The restaurant's notices, dialogs and desktop notifications. The home
// screen gives the real ones; the default does nothing (tables without
// screens): the order dialog counts as closed, the transfer as declined.
class TablesFeedback
{
public:
    virtual ~TablesFeedback() = default;
    // A desktop notification (waiter call, new menu order, rent time used up).
    virtual void notification(const QString &title, const QString &body)
    {
        Q_UNUSED(title)
        Q_UNUSED(body)
    }
    // A short notice with a locale key.
    virtual void toast(const QString &key) { Q_UNUSED(key) }
    // The menu-order dialog for an order.
    virtual void showOrder(const Order &order) { Q_UNUSED(order) }
    // The table to move an order to: chosen among `free`, searchable among
    // `all`; none when the dialog closed without a choice.
    virtual QFuture<std::optional<Table>> chooseTable(const QWidget *context, const QList<Table> &free,
                                                      const QList<Table> &all)
    {
        Q_UNUSED(context)
        Q_UNUSED(free)
        Q_UNUSED(all)
        return QtFuture::makeReadyFuture(std::optional<Table>());
    }
};

// What the tables read of and hand to the cart, at the moment of use.
struct TablesCart
{
    // The cart takes a table's order; false when the cashier declined (the
    // cart holds another sale).
    std::function<QFuture<bool>(const PendingInvoice &order, const QWidget *context)> selectPending;
    // The rent product of a rented table goes into the cart.
    std::function<void(const Product &product)> selectProduct;
    // The till's record of a customer (its discount), none when it holds none.
    std::function<std::optional<Customer>(qint64 id)> customer;
};
