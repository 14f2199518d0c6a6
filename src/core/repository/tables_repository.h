#pragma once

#include <QFuture>
#include <QList>
#include <optional>

#include "core/dto/transfer_table.h"
#include "core/model/tables/table.h"

class QObject;

class ApiClient;
class LocalStore;
class Session;

// The store's restaurant tables: loaded from the back office, cached under
// "tables", freed and moved, in the session's store through its REST client.
class TablesRepository
{
public:
    static inline const QString tablesError = QStringLiteral("tablesError");

    explicit TablesRepository(Session &session);

    // The tables of the back office, stored under "tables". A failed call
    // gives an empty list (and the notice "tablesError" while `context` is
    // still open); a refused status gives an empty list and stores nothing.
    // A table of the wrong form fails the future with DataFormatError.
    QFuture<QList<Table>> getTables(QObject *context = nullptr) const;
    // The same, but none (instead of an empty list) when the call failed or
    // was refused, so a caller can keep the tables it has. With an owner,
    // a reply arriving once it is gone (a sign-out) stores nothing and the
    // call fails with OwnerGone.
    QFuture<std::optional<QList<Table>>> loadTables(QObject *context = nullptr, QObject *owner = nullptr) const;
    // Stores the list under "tables"; a storage failure is logged and dropped.
    void saveTables(const QList<Table> &tables) const;
    // The stored tables; none when nothing or an empty list is stored.
    // Throws DataFormatError when the stored list cannot be read.
    std::optional<QList<Table>> getCachedTables() const;
    // Frees the table on the back office; true on status 200.
    QFuture<bool> deleteTable(qint64 tableId) const;
    // Moves an order to another table; true on status 200.
    QFuture<bool> transferTable(const TransferTableDTO &transfer) const;

    // Orders this till took payment for: such an order is never offered for
    // payment again, whatever a table list or a pushed order still says.
    static constexpr qsizetype paidOrdersKept = 500;
    // Remembers the order as paid; false when the store refused the write.
    bool markOrderPaid(qint64 orderId) const;
    bool isOrderPaid(qint64 orderId) const;
    // Takes paid orders off the tables (the table becomes free); true when
    // one was taken off.
    bool dropPaidOrders(QList<Table> &tables) const;
    // A sale paid for the order (posted or queued): the order is remembered
    // as paid, taken off the stored tables, and the sale's table and every
    // stored table holding the order are freed on the back office. Runs
    // with the sale's posting, whatever became of the window that paid.
    void closePaidOrder(qint64 orderId, std::optional<qint64> tableId) const;

private:
    LocalStore *_store;
    ApiClient *_api;
};
