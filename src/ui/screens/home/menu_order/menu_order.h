#pragma once

#include <QFuture>
#include <QPointer>
#include <functional>
#include <optional>

#include "core/model/tables/order.h"
#include "ui/helper/rebuild.h"

class Session;
class AppButton;
class QTableView;
class OrderLinesModel;

// The content of the menu-order dialog ("view_order"): the order's ids and
// state, who sells to whom, its lines, its totals and what the cashier can
// do with it (confirm or cancel a new menu order, take it into the cart,
// print it, close).
class MenuOrder : public BuildableWidget
{
    Q_OBJECT
public:
    // Figures the order by the start-up data and shift of `session`.
    MenuOrder(Session &session, const Order &order, const QWidget *context, QWidget *parent = nullptr);

    // Opens the dialog over the context's window; completes when it closes.
    // An absent order opens nothing.
    static QFuture<void> showOrder(Session &session, const QWidget *context, const std::optional<Order> &order);
    // Closes the dialog and hands the order to the cart (through the tables
    // holder above the context).
    static void updateOrder(const Order &order, const QWidget *context);
    // The order's print: on A4 paper the quotation page (the printing side
    // installs it with setQuotationPrinter), otherwise the sales print routing.
    static void printOrder(Session &session, const QWidget *context, const Order &order);
    static void setQuotationPrinter(
        std::function<void(Session &session, const QWidget *context, const Order &order)> printer);

    const Order &order() const { return _order; }
    OrderLinesModel *lines() const { return _lines; }
    // The action buttons, by locale key ("confirm_order", "update_order", ...).
    AppButton *button(const QString &key) const;
    QStringList buttonKeys() const;

protected:
    void build() override;

private:
    Session &_session;
    QWidget *orderInfo();
    QWidget *parties();
    QWidget *productsList();
    QWidget *totals();
    QWidget *actions();
    void close();

    Order _order;
    QPointer<const QWidget> _context;
    OrderLinesModel *_lines = nullptr;
    QTableView *_linesView = nullptr;
    QList<std::pair<QString, AppButton *>> _buttons;
};
