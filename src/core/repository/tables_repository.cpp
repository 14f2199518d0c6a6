/*
 * Keeps the tables of the back office, their stored copy and a list of orders already paid here in
 * step. Loaded tables are stripped of paid orders before they are stored or returned, so a late
 * back office cannot bring such an order back. closePaidOrder is the writing side: it remembers
 * the order, clears the stored tables and then asks the back office to free them. The session's
 * store and client are borrowed and must outlive the calls.
 */
#include "core/repository/tables_repository.h"

#include <QPointer>

#include "core/utils/feedback_bridge.h"
#include "core/network/api_paths.h"
#include "core/network/api_service.h"
#include "core/repository/local_store.h"
#include "core/repository/json_cache.h"
#include "core/repository/storage_keys.h"
#include "base/future_anchor.h"
#include "base/log.h"
#include "core/repository/tables_list_reader.h"
#include "core/model/safe_json.h"
#include "core/session/session.h"

TablesRepository::TablesRepository(Session &session) : _store(&session.store()), _api(&session.api()) {}

QFuture<QList<Table>> TablesRepository::getTables(QObject *context) const
{
    // The continuation takes the value, so an exception in loadTables skips it and reaches the
    // caller through the returned future.
    return loadTables(context).then(QtFuture::Launch::Sync, [](const std::optional<QList<Table>> &tables) {
        return tables.value_or(QList<Table>());
    });
}

QFuture<std::optional<QList<Table>>> TablesRepository::loadTables(QObject *context, QObject *owner) const
{
    QPointer<QObject> ctx(context);
    // A null ctx alone is ambiguous: it means either that no context was given, where the notice
    // is still shown, or that the context has been destroyed, where it is not.
    const bool hadContext = context != nullptr;
    // The continuation holds a copy of this object, which is just two pointers, so the repository
    // itself may be gone when the reply arrives.
    return _api->get(ApiPaths::tables())
        .then(QtFuture::Launch::Sync, whileAlive(owner ? owner : futureAnchor(), [self = *this, ctx, hadContext](QFuture<ApiReply> done) -> std::optional<QList<Table>> {
            ApiReply reply;
            try {
                reply = done.result();
            } catch (const std::exception &e) {
                qCWarning(lcNetwork) << "tables could not be loaded:" << e.what();
                // No notice for a screen that is gone.
                if (!hadContext || ctx)
                    Feedback::toast(tablesError, ctx.data());
                return std::nullopt;
            }
            if (reply.status != 200)
                return std::nullopt;
            QList<Table> tables = TablesListReader::read<Table>(reply.body, "tables");
            // Must come before the save, or the stored copy would offer a paid order again. The
            // result is not needed, as the list is saved either way.
            self.dropPaidOrders(tables);
            self.saveTables(tables);
            return tables;
        }));
}

void TablesRepository::saveTables(const QList<Table> &tables) const
{
    try {
        if (!JsonCache::write(*_store, StorageKeys::tables, TablesListReader::write(tables)))
            qCWarning(lcStore) << "the tables could not be stored";
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the tables could not be stored:" << e.what();
    }
    qCDebug(lcStore) << "----------tables were saved----------: ";
}

std::optional<QList<Table>> TablesRepository::getCachedTables() const
{
    const auto tables = TablesListReader::cached<Table>(*_store, StorageKeys::tables, "the stored tables");
    qCDebug(lcStore) << "----------tables got----------";
    return tables;
}

QFuture<bool> TablesRepository::deleteTable(qint64 tableId) const
{
    return TablesListReader::statusIs200(_api->put(ApiPaths::deleteTable(tableId), Json::object()));
}

QFuture<bool> TablesRepository::transferTable(const TransferTableDTO &transfer) const
{
    return TablesListReader::statusIs200(_api->post(ApiPaths::transfer(), transfer.toJson()));
}

namespace {

// JSON text: the ids of the orders this till took payment for, the newest
// last, at most TablesRepository::paidOrdersKept.
const QString paidOrdersKey = QStringLiteral("paid_orders");

QList<qint64> paidOrders(LocalStore &store)
{
    QList<qint64> ids;
    const QString stored = store.getText(paidOrdersKey);
    if (stored.isEmpty())
        return ids;
    const Json list = SafeJson::parse(stored);
    if (!list.is_array()) {
        qCWarning(lcStore) << "the paid orders cannot be read";
        return ids;
    }
    // Entries that are not integers are skipped, so one bad entry does not cost the others.
    for (const Json &id : list)
        if (id.is_number_integer())
            ids.append(id.get<qint64>());
    return ids;
}

} // namespace

bool TablesRepository::markOrderPaid(qint64 orderId) const
{
    QList<qint64> ids = paidOrders(*_store);
    // An order already listed keeps its place and causes no write; being paid again does not make
    // it the newest.
    if (ids.contains(orderId))
        return true;
    ids.append(orderId);
    // The oldest ids stand first and go first: with 500 kept, a new one makes 501, and mid(1)
    // drops the one at the front.
    if (ids.size() > paidOrdersKept)
        ids = ids.mid(ids.size() - paidOrdersKept);
    Json list = Json::array();
    for (const qint64 id : std::as_const(ids))
        list.push_back(id);
    return _store->saveData(paidOrdersKey, QString::fromStdString(list.dump()));
}

bool TablesRepository::isOrderPaid(qint64 orderId) const
{
    return paidOrders(*_store).contains(orderId);
}

bool TablesRepository::dropPaidOrders(QList<Table> &tables) const
{
    const QList<qint64> paid = paidOrders(*_store);
    bool dropped = false;
    for (Table &t : tables) {
        // Both the order and its id are optional; a table whose order has no id is left alone.
        if (t.order && t.order->id && paid.contains(*t.order->id)) {
            t.order.reset();
            t.availability = JsonNumber::integer(0);
            dropped = true;
        }
    }
    return dropped;
}

// Works in an order that survives a failed request: the order is remembered first, so even if the
// back office keeps the table occupied, the next loadTables takes the order off again.
void TablesRepository::closePaidOrder(qint64 orderId, std::optional<qint64> tableId) const
{
    if (!markOrderPaid(orderId))
        qCWarning(lcStore) << "the paid order could not be remembered";
    QList<qint64> freed;
    // Added without looking at the stored tables, so the sale's table is freed even when they are
    // absent or unreadable.
    if (tableId)
        freed.append(*tableId);
    std::optional<QList<Table>> stored;
    try {
        stored = getCachedTables();
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the stored tables cannot be read:" << e.what();
    }
    if (stored) {
        // Finds further tables holding the order. If the sale names table 4 and the stored tables
        // 4 and 9 both hold the order, 4 is skipped as already listed and 9 is added, so each gets
        // one request.
        for (const Table &t : std::as_const(*stored))
            if (t.id && t.order && t.order->id == orderId && !freed.contains(*t.id))
                freed.append(*t.id);
        for (Table &t : *stored) {
            if (t.id && freed.contains(*t.id)) {
                t.order.reset();
                t.availability = JsonNumber::integer(0);
            }
        }
        saveTables(*stored);
    }
    for (const qint64 id : std::as_const(freed))
        deleteTable(id).then(QtFuture::Launch::Sync, [](bool) {}).onFailed([](const std::exception &e) {
            qCWarning(lcNetwork) << "the table could not be freed on the back office:" << e.what();
        });
}
