#pragma once

#include <QFuture>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

#include "core/cubit/cubit.h"
#include "core/cubit/home/products/tables_cubit_hooks.h"
#include "core/model/invoice.h"
#include "core/model/json_reader.h"
#include "core/model/tables/section.h"
#include "core/model/tables/table.h"
#include "core/repository/tables_repository.h"

class ProductsCubit;
class Session;

// The restaurant half of the products pane: the tables and their sections,
// the chosen section and the table-number search, taking a table's order into
// the cart and writing the sale back onto it, freeing and moving tables, and
// the realtime events of the back office (waiter calls, new menu orders,
// table changes). Which table the cart serves and whether the pane shows
// tables stay with ProductsCubit.
class TablesCubit : public Cubit
{
    Q_OBJECT
public:
    static inline const QString waiterEvent = QStringLiteral("requestWaiterEvent-");
    static inline const QString menuOrderEvent = QStringLiteral("newMenuOrder-");
    static inline const QString reloadTablesEvent = QStringLiteral("reloadPosTable-");

    TablesCubit(Session &session, ProductsCubit *products, QObject *parent = nullptr);
    ~TablesCubit() override;

    void setFeedback(TablesFeedback *feedback); // not owned; null: silent
    void setCart(TablesCart cart);

    // Tables and sections from the local cache for a user of the same site
    // (the back office when nothing is cached), else from the back office;
    // then the realtime listeners.
    QFuture<void> init(bool same = true);
    // A failed or refused load keeps the tables (and sections) there were.
    QFuture<void> getTables(QWidget *context = nullptr);
    QFuture<void> getTablesCategories();
    // Both, from the back office (after the realtime channel came back).
    QFuture<void> reload();

    void chooseTableCategory(std::optional<qint64> sectionId);
    void searchTables(const QString &text);
    // The cart takes the table's order (or, for a free rented table, its
    // rent product) and the table becomes the selected one; none deselects.
    QFuture<void> selectTable(const std::optional<Table> &table, const QWidget *context = nullptr);
    // The cart's sale (or, with suspend, the parked cart) goes onto the
    // selected table, which stays occupied; then nothing is selected. A
    // sale that paid for an order closes that order instead: it is
    // remembered as paid and its table is free.
    QFuture<void> updateTable(std::optional<Order> order, bool suspend = false);
    // Frees a table (none: the selected one, which is deselected); with
    // sync the back office frees it too.
    void deleteTable(const std::optional<Table> &table = std::nullopt, bool sync = false);
    // Moves the table's order to a free table the cashier chooses.
    QFuture<void> transferTable(const QWidget *context, const Table &table);
    // The menu-order dialog's "update_order": the cart takes the order's
    // customer and lines, and the order's table becomes the cart's table.
    // False when the cart declined or the order is paid already.
    QFuture<bool> takeOrder(const Order &order, const QWidget *context = nullptr);
    // The order as the cart will charge it once taken in: its lines priced
    // by the sale's line computation for the till's record of its customer
    // (and so its discount). None when the order cannot be read as a sale.
    std::optional<Invoice> chargedAs(const Order &order) const;
    // Clearing the cart: the tables view comes back and the selected table
    // is freed here (not on the back office).
    void releaseTable();
    // A "reloadPosTable" payload: {"table": ..., "old_table": ... (optional)}.
    // A payload that cannot be read changes nothing.
    void updateTableFromSocket(const Json &payload);

    // Subscribes the three realtime events of the signed-in store (once)
    // and reloads after the channel came back from a drop.
    void listen();

    const QList<Table> &tables() const { return _tables; }
    const QList<Section> &sections() const { return _sections; }
    std::optional<qint64> selectedSection() const { return _selectedSection; }
    // Positions into tables() of the cards shown: in the chosen section and,
    // with a number typed, of exactly that number.
    QList<qsizetype> shownTables() const;
    // The table of this id in tables(), or null.
    const Table *tableById(qint64 id) const;

    // "selectTable" translated without a table; else "table" and its number.
    static QString translation(const std::optional<Table> &table);

private:
    Table *find(const Table &table);
    // The order was paid: every table holding it, and the table it was
    // served at, is free (stored, and freed on the back office unless the
    // sale's posting did that).
    void freeTablesOf(qint64 orderId, std::optional<qint64> tableId, bool onBackOffice = true);
    void onWaiterRequest(const Json &event);
    void onMenuOrder(const Json &event);
    void notify(const QString &title, const QString &body);
    void toast(const QString &key);

    Session &_session;
    TablesRepository _repository;
    QPointer<ProductsCubit> _products;
    TablesFeedback *_feedback = nullptr;
    TablesCart _cart;
    QList<Table> _tables;
    QList<Section> _sections;
    std::optional<qint64> _selectedSection;
    QString _tableSearch;
    bool _listening = false;
};
