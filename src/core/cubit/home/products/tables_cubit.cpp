/*
 * Keeps the restaurant's tables and sections in memory, parks orders on tables and passes parked
 * orders to the cart. The table list comes from the local store or the back office, then changes
 * through cashier actions, sales and realtime events, which end in emitted states for the screen
 * to redraw. The cart is reached through callbacks, while the products cubit holds the selected
 * table and the choice between products and tables. Orders remembered as paid are checked at the
 * entry points, so that a late event or a tap does not sell one again.
 */
#include "core/cubit/home/products/tables_cubit.h"

#include <QPromise>
#include <QWidget>
#include <memory>

#include "base/future_anchor.h"
#include "core/cubit/home/products/products_cubit.h"
#include "core/helpers/app_name.h"
#include "core/helpers/web_socket_helper/web_socket_helper.h"
#include "core/model/invoice/pending_invoice.h"
#include "core/repository/tables_categories_repository.h"
#include "core/repository/tables_repository.h"
#include "core/repository/user_repository.h"
#include "core/utils/app_localizations.h"
#include "core/session/session.h"
#include "base/log.h"

namespace {

// A payload member as the notification shows it: texts as they are, other
// values as JSON, an absent member as "null".
QString memberText(const Json &payload, const char *key)
{
    // Used for the waiter notification, where a gap still has to read as something: 5 gives 5,
    // "window" gives window without the quotes dump() would add, and a missing member gives null.
    const auto it = payload.find(key);
    if (it == payload.end() || it->is_null())
        return QStringLiteral("null");
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

// Only a JSON string counts: a number, a null or a missing member all come back as absent, so the
// title lookup sees one kind of gap.
std::optional<QString> optText(const Json &payload, const char *key)
{
    const auto it = payload.find(key);
    if (it == payload.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// Completes when both have (failed or not).
QFuture<void> both(QFuture<void> first, QFuture<void> second)
{
    // The promise and the count are shared because the two continuations outlive this call. The
    // count is a plain int, so both futures are expected to finish on the same thread.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto left = std::make_shared<int>(2);
    auto one = [promise, left] {
        if (--*left == 0)
            promise->finish();
    };
    // For each future exactly one of the two handlers runs: a success goes through then and passes
    // by onFailed, a failure skips then and lands in onFailed. The count therefore drops once per
    // future, 2 to 1 to 0, and a failure is swallowed here rather than passed on.
    first.then(QtFuture::Launch::Sync, one).onFailed(one);
    second.then(QtFuture::Launch::Sync, one).onFailed(one);
    return promise->future();
}

// An order whose product list is empty counts as no order, so it neither stays parked by a suspend
// nor blocks a table from receiving another one.
bool hasLines(const std::optional<Order> &order)
{
    return order && !order->products.isEmpty();
}

// An order without an id cannot be looked up among the paid ones and so counts as unpaid.
bool paid(const TablesRepository &repository, const std::optional<Order> &order)
{
    return order && order->id && repository.isOrderPaid(*order->id);
}

} // namespace

// The products cubit may be null: each use below checks it, and without it no table can be
// selected, though the table list itself still works.
TablesCubit::TablesCubit(Session &session, ProductsCubit *products, QObject *parent)
    : Cubit(QStringLiteral("TablesCubit"), QStringLiteral("TablesInitial"), parent), _session(session), _repository(session), _products(products)
{
}

TablesCubit::~TablesCubit() = default;

// Null is allowed: notices are then dropped, and a table transfer ends without a choice.
void TablesCubit::setFeedback(TablesFeedback *feedback)
{
    _feedback = feedback;
}

// Each callback may be left empty. Without selectPending a parked order counts as refused by the
// cart; without selectProduct or customer that step is skipped.
void TablesCubit::setCart(TablesCart cart)
{
    _cart = std::move(cart);
}

// Tables and sections are settled separately: each comes from the store when that can be read, and
// from the back office otherwise. A broken store for one does not force a reload of the other, and
// the returned future completes even when a load fails.
QFuture<void> TablesCubit::init(bool same)
{
    QFuture<void> tables;
    QFuture<void> sections;
    std::optional<QList<Table>> cachedTables;
    std::optional<QList<Section>> cachedSections;
    // For a user of another site the stored lists are not even read, so both optionals stay empty
    // and both loads go to the back office.
    if (same) {
        try {
            cachedTables = _repository.getCachedTables();
        } catch (const std::exception &e) {
            qCWarning(lcState) << "the stored tables cannot be read:" << e.what();
        }
        try {
            cachedSections = TablesCategoriesRepository::getCachedTablesCategories(_session.store());
        } catch (const std::exception &e) {
            qCWarning(lcState) << "the stored table sections cannot be read:" << e.what();
        }
    }
    // A stored list that is empty still counts as stored: only an absent one leads to a request.
    if (cachedTables) {
        _tables = *cachedTables;
        // Paid orders are dropped before the first state goes out, so the pane does not show them
        // as open, and the list is written back only when the call reports true.
        if (_repository.dropPaidOrders(_tables))
            _repository.saveTables(_tables);
        emitState(QStringLiteral("GetTablesDone"));
        tables = QtFuture::makeReadyFuture();
    } else {
        tables = getTables();
    }
    if (cachedSections) {
        _sections = *cachedSections;
        emitState(QStringLiteral("GetTablesCategoriesDone"));
        sections = QtFuture::makeReadyFuture();
    } else {
        sections = getTablesCategories();
    }
    // Asked for on every init, since an earlier one may have found no user with a store; once
    // listening, the call returns at once.
    listen();
    return both(tables, sections);
}

// Emits the loading state, then the done state whether the load brought tables, brought nothing or
// failed, so that a waiting screen is released in each case.
QFuture<void> TablesCubit::getTables(QWidget *context)
{
    emitState(QStringLiteral("GetTablesLoading"));
    return _repository.loadTables(context, this)
        .then(QtFuture::Launch::Sync, whileAlive(this, [this](const std::optional<QList<Table>> &tables) {
                  // A failed load keeps what the pane shows: the tables carry
                  // the orders parked on them.
                  if (tables)
                      _tables = *tables;
                  emitState(QStringLiteral("GetTablesDone"));
              }))
        .onFailed(whileAlive(this, [this](const std::exception &e) {
            qCWarning(lcState) << "tables could not be read:" << e.what();
            emitState(QStringLiteral("GetTablesDone"));
        }));
}

// Follows the same pattern as getTables: a failure leaves the earlier sections in place and still
// ends with the done state.
QFuture<void> TablesCubit::getTablesCategories()
{
    emitState(QStringLiteral("GetTablesCategoriesLoading"));
    return TablesCategoriesRepository::getTablesCategories(_session, this)
        .then(QtFuture::Launch::Sync, whileAlive(this, [this](const QList<Section> &sections) {
                  _sections = sections;
                  emitState(QStringLiteral("GetTablesCategoriesDone"));
              }))
        .onFailed(whileAlive(this, [this](const std::exception &e) {
            qCWarning(lcState) << "table sections could not be read:" << e.what();
            emitState(QStringLiteral("GetTablesCategoriesDone"));
        }));
}

// Both requests start at once and the future completes when the slower one is through. The chosen
// section and the search text are left alone, so the filter applies to the new lists too.
QFuture<void> TablesCubit::reload()
{
    return both(getTables(), getTablesCategories());
}

// Only stores the filter: shownTables applies it when the view reads the list. An absent id shows
// the tables of all sections.
void TablesCubit::chooseTableCategory(std::optional<qint64> sectionId)
{
    _selectedSection = sectionId;
    emitState(QStringLiteral("ChooseCategory"));
}

void TablesCubit::searchTables(const QString &text)
{
    _tableSearch = text;
    emitState(QStringLiteral("Search"));
}

// Returns positions into the table list, in list order, so they hold only until that list is
// replaced. Section and number filters both have to match.
QList<qsizetype> TablesCubit::shownTables() const
{
    QList<qsizetype> shown;
    const QString number = _tableSearch.trimmed();
    for (qsizetype i = 0; i < _tables.size(); ++i) {
        const Table &t = _tables[i];
        // With a section chosen, a table that belongs to none is left out.
        if (_selectedSection) {
            if (!t.section || t.section->id != _selectedSection)
                continue;
        }
        if (!number.isEmpty()) {
            // The whole number has to match, not a part of it: a search for 1 finds table 1 but
            // not table 12, and text that is no number finds nothing. The cast makes the compared
            // text a whole number.
            if (!t.tableNumber || QString::number(qint64(t.tableNumber->value())) != number)
                continue;
        }
        shown.append(i);
    }
    return shown;
}

// The pointer leads into the list itself, so copy the table before anything replaces or changes
// the list. Null when no table has the id.
const Table *TablesCubit::tableById(qint64 id) const
{
    for (const Table &t : _tables)
        if (t.id == id)
            return &t;
    return nullptr;
}

// Turns a table held elsewhere, such as the selected one or a dialog's choice, into the entry of
// the live list, which is the one that has to be changed and saved.
Table *TablesCubit::find(const Table &table)
{
    if (!table.id)
        return nullptr; // equality is by id: a table without one is no table of the list
    for (Table &t : _tables)
        if (t == table)
            return &t;
    return nullptr;
}

// First the cart is asked to take what the table holds, and only when it agrees do the selection
// and the view change. An absent table clears the selection and passes without asking the cart.
QFuture<void> TablesCubit::selectTable(const std::optional<Table> &table, const QWidget *context)
{
    if (table && paid(_repository, table->order)) {
        // Paid here already: the table is free, its order is not sold again.
        toast(QStringLiteral("orderAlreadyPaid"));
        freeTablesOf(*table->order->id, table->id);
        return QtFuture::makeReadyFuture();
    }
    QFuture<bool> taken;
    // Without an order there is nothing the cart could refuse: the table's product, if it has one,
    // is put in the cart and the selection goes ahead at once.
    if (!table || !table->order) {
        if (table && table->product && _cart.selectProduct)
            _cart.selectProduct(*table->product);
        taken = QtFuture::makeReadyFuture(true);
    } else {
        // toPending may throw on an order it cannot convert; this is turned into a refusal with a
        // notice, so the selection stays as it was.
        try {
            const PendingInvoice pending = table->order->toPending();
            taken = _cart.selectPending ? _cart.selectPending(pending, context) : QtFuture::makeReadyFuture(false);
        } catch (const std::exception &e) {
            qCWarning(lcState) << "the table's order cannot be read:" << e.what();
            toast(QStringLiteral("thereWasAnError"));
            taken = QtFuture::makeReadyFuture(false);
        }
    }
    return taken
        .then(QtFuture::Launch::Sync, whileAlive(this, [this, table](bool isTaken) {
                  // Emitted before the answer is looked at, so listeners hear of the attempt even
                  // when the cart refused.
                  emitState(QStringLiteral("SelectTable"));
                  if (!isTaken || !_products)
                      return;
                  // The selection is set before the flip because toggleTables does nothing while a
                  // table is selected unless forced. Hence the flip is forced for a table and
                  // plain for none, where the selection has just been cleared.
                  _products->setSelectedTable(table);
                  _products->toggleTables(table.has_value());
                  emitState(QStringLiteral("SelectTable"));
              }))
        .onFailed(whileAlive(this, [](const std::exception &e) {
            qCWarning(lcState) << "the table was not taken:" << e.what();
        }));
}

// Takes one of two paths: a completed sale of an order with an id closes the order and frees its
// tables, while anything else is written onto the selected table. For example, when unmarked order
// 41 is sold at selected table 5, it is marked paid, table 5 is emptied and freed on the back
// office, and the selection is cleared.
QFuture<void> TablesCubit::updateTable(std::optional<Order> order, bool suspend)
{
    if (!suspend && order && order->id) {
        // The sale paid for a table's or a menu order: the order is closed
        // here for good and its table is free again, here and on the back
        // office. The sale's posting closed it already (and freed its
        // tables there); the tables shown follow.
        const bool closed = _repository.isOrderPaid(*order->id);
        if (!closed && !_repository.markOrderPaid(*order->id))
            qCWarning(lcStore) << "the paid order could not be remembered";
        // Copied, because the selection is cleared further on. The selected table goes before the
        // one the order names, and the last argument skips the back office when the order was
        // closed already.
        const std::optional<Table> selected = _products ? _products->selectedTable() : std::nullopt;
        freeTablesOf(*order->id, selected ? selected->id : order->tableId, !closed);
        return selected ? selectTable(std::nullopt) : QtFuture::makeReadyFuture();
    }
    if (!_products || !_products->selectedTable())
        return QtFuture::makeReadyFuture();
    // Suspending an empty cart parks nothing: the table's earlier order is replaced by none.
    if (!hasLines(order))
        order.reset();
    if (Table *table = find(*_products->selectedTable())) {
        // Reached by a sale whose order has no id: the order stays on the table with its lines
        // removed, so they are not offered for sale again.
        if (order && !suspend)
            order->products.clear();
        table->order = order;
        table->availability = JsonNumber::integer(1);
    }
    _repository.saveTables(_tables);
    return selectTable(std::nullopt);
}

// Empties the given table, or the cart's selected one when none is given; only in the second case
// is the selection cleared as well. With sync the back office is told too, even when the table is
// not in the list.
void TablesCubit::deleteTable(const std::optional<Table> &table, bool sync)
{
    // A copy is needed: selectedTable() returns a reference to the very value that is cleared a
    // few lines below.
    std::optional<Table> target = table;
    if (!target && _products) {
        target = _products->selectedTable();
        if (target)
            _products->setSelectedTable(std::nullopt);
    }
    Table *t = target ? find(*target) : nullptr;
    if (t) {
        t->order.reset();
        t->availability = JsonNumber::integer(0);
        // Stored only when a table changed: tables not loaded yet must not
        // overwrite the stored ones (and the orders parked on them).
        _repository.saveTables(_tables);
    }
    if (sync && target && target->id) {
        // The empty then turns the bool future into a void one, so the failure handler can return
        // nothing. A failure is only logged and the table stays free here.
        _repository.deleteTable(*target->id).then(QtFuture::Launch::Sync, [](bool) {}).onFailed([](const std::exception &e) {
            qCWarning(lcNetwork) << "the table could not be freed on the back office:" << e.what();
        });
    }
    emitState(QStringLiteral("DeleteTable"));
}

// Moves an order, with its availability, from the given table to one the cashier chooses. The list
// is changed first and the back office told afterwards, without waiting for its answer.
QFuture<void> TablesCubit::transferTable(const QWidget *context, const Table &table)
{
    // Availability 0 is what this class writes when it frees a table, so those are offered; a
    // table with no availability at all is not.
    QList<Table> free;
    for (const Table &t : std::as_const(_tables))
        if (t.availability && t.availability->value() == 0)
            free.append(t);
    QFuture<std::optional<Table>> chosen = _feedback ? _feedback->chooseTable(context, free, _tables)
                                                     : QtFuture::makeReadyFuture(std::optional<Table>());
    return chosen
        .then(QtFuture::Launch::Sync, whileAlive(this, [this, table](const std::optional<Table> &choice) {
                  if (!choice)
                      return;
                  // Both are looked up again because the list may have been reloaded while the
                  // dialog was open; if either is gone, nothing moves.
                  Table *from = find(table);
                  Table *to = find(*choice);
                  if (!from || !to)
                      return;
                  // Moving onto itself or onto a table that holds an order
                  // would lose an order: refused.
                  if (to == from || hasLines(to->order)) {
                      toast(QStringLiteral("tableNotFree"));
                      return;
                  }
                  // Copied before the source is changed, as the request, the comparison with the
                  // cart's table and the final clean-up all need its former order and id.
                  const Table old = *from;
                  to->order = old.order;
                  to->availability = old.availability;
                  from->availability = JsonNumber::integer(0);
                  TransferTableDTO transfer;
                  // Both ids are present here, since find returns nothing for a table without one
                  // and matches by id.
                  transfer.tableId = *to->id;
                  transfer.oldTableId = *old.id;
                  transfer.orderId = old.order ? old.order->id : std::nullopt;
                  _repository.transferTable(transfer).then(QtFuture::Launch::Sync, [](bool) {}).onFailed([](const std::exception &e) {
                      qCWarning(lcNetwork) << "the table move could not be sent:" << e.what();
                  });
                  // The cart serving the moved order serves it at its new table.
                  const bool followed = _products && _products->selectedTable()
                                        && *_products->selectedTable() == old;
                  // Taken after the order was moved over, so the table handed to the cart carries
                  // that order.
                  const Table moved = *to;
                  // Removes the order still left on the source table and saves the whole list, so
                  // the target's new order is stored by this call as well.
                  deleteTable(old);
                  if (followed)
                      _products->setSelectedTable(moved);
              }))
        .onFailed(whileAlive(this, [](const std::exception &e) {
            qCWarning(lcState) << "the table move failed:" << e.what();
        }));
}

// Hands an order to the cart without a tap on its table. The result is true only when the cart
// took it; a paid or unreadable order, or a missing cart callback, gives false. Unlike
// selectTable, it does not flip the view.
QFuture<bool> TablesCubit::takeOrder(const Order &order, const QWidget *context)
{
    if (paid(_repository, order)) {
        toast(QStringLiteral("orderAlreadyPaid"));
        return QtFuture::makeReadyFuture(false);
    }
    PendingInvoice pending;
    try {
        // Counts and products are filled in the same order, so the count at position 2 belongs to
        // the product at position 2.
        for (const Product &product : order.products)
            pending.counters.append(product.count);
        pending.customer = order.customer;
        pending.date = order.date;
        // The invoice number arrives as raw JSON: null becomes absent and any other value is
        // turned into text.
        pending.invoiceNo = order.invoiceId.is_null() ? std::nullopt : std::optional<QString>(JsonRead::textForm(order.invoiceId));
        pending.orderId = order.id;
        pending.products = order.products;
        pending.status = false;
        pending.tableId = order.tableId;
        pending.total = order.total ? order.total->toJson() : Json(nullptr);
    } catch (const std::exception &e) {
        qCWarning(lcState) << "the order cannot be read:" << e.what();
        toast(QStringLiteral("thereWasAnError"));
        return QtFuture::makeReadyFuture(false);
    }
    if (!_cart.selectPending)
        return QtFuture::makeReadyFuture(false);
    // The table the order is served at (the one holding it now, else the
    // one it names) becomes the cart's table, as when it is opened from its card.
    std::optional<Table> table;
    // The id is tested for presence first, because two absent ids compare equal and would match an
    // order that has none. If several tables hold the order, the last one wins.
    for (const Table &t : std::as_const(_tables))
        if (t.order && t.order->id && t.order->id == order.id)
            table = t;
    if (!table && order.tableId)
        if (const Table *named = tableById(*order.tableId))
            table = *named;
    // The table is captured by value, so a list reloaded while the cart is deciding does not
    // affect it.
    return _cart.selectPending(pending, context).then(QtFuture::Launch::Sync, whileAlive(this, [this, table](bool taken) {
        if (taken && table && _products) {
            _products->setSelectedTable(table);
            emitState(QStringLiteral("SelectTable"));
        }
        return taken;
    }));
}

// Computes the invoice on a copy, so the order is left as it is. When the cart knows the customer
// by id, its record replaces the one in the order; otherwise the order's own is used. Figures that
// cannot be computed give an absent result.
std::optional<Invoice> TablesCubit::chargedAs(const Order &order) const
{
    Order copy = order;
    if (_cart.customer && copy.customer && copy.customer->id)
        if (std::optional<Customer> known = _cart.customer(*copy.customer->id))
            copy.customer = std::move(known);
    try {
        return copy.toInvoice(_session.init(), _session.shiftId());
    } catch (const std::exception &e) {
        qCWarning(lcState) << "the order's figures cannot be computed:" << e.what();
        return std::nullopt;
    }
}

// Frees the tables holding the order and also the table named by id, whatever that one holds.
// Selling order 41 with table 5 given empties table 5 and any other table with order 41 on it. The
// list is saved once at the end, and only if something changed.
void TablesCubit::freeTablesOf(qint64 orderId, std::optional<qint64> tableId, bool onBackOffice)
{
    bool changed = false;
    for (Table &t : _tables) {
        const bool holdsOrder = t.order && t.order->id == orderId;
        // The check that tableId is present matters: two absent ids are equal, so without it each
        // table lacking an id would be freed.
        if (!holdsOrder && !(tableId && t.id == tableId))
            continue;
        t.order.reset();
        t.availability = JsonNumber::integer(0);
        changed = true;
        if (t.id && onBackOffice) {
            _repository.deleteTable(*t.id).then(QtFuture::Launch::Sync, [](bool) {}).onFailed([](const std::exception &e) {
                qCWarning(lcNetwork) << "the table could not be freed on the back office:" << e.what();
            });
        }
    }
    if (changed)
        _repository.saveTables(_tables);
    emitState(QStringLiteral("UpdateTable"));
}

void TablesCubit::releaseTable()
{
    // Has to come before deleteTable, which clears the selection this test relies on. The flip is
    // forced because a table is still selected.
    if (_products && !_products->showTables() && _products->selectedTable())
        _products->toggleTables(true);
    deleteTable();
}

// Applies a table change announced by the back office. Both tables are parsed before the list is
// touched, so an unreadable payload changes nothing.
void TablesCubit::updateTableFromSocket(const Json &payload)
{
    std::optional<Table> fresh;
    std::optional<Table> old;
    try {
        // A missing table is thrown into the same catch as a parse error, so both are logged and
        // ignored in one place.
        if (!payload.is_object() || !payload.contains("table") || !payload["table"].is_object())
            throw std::runtime_error("no table");
        fresh = Table::fromJson(payload["table"]);
        if (payload.contains("old_table") && payload["old_table"].is_object())
            old = Table::fromJson(payload["old_table"]);
    } catch (const std::exception &e) {
        qCWarning(lcState) << "table change ignored: the payload cannot be read:" << e.what();
        return;
    }
    if (!fresh->id) {
        qCWarning(lcState) << "table change ignored: the table has no id";
        return;
    }
    // An announcement can arrive after the order was paid here; the table is then shown as free
    // instead of getting the order back.
    if (paid(_repository, fresh->order)) {
        fresh->order.reset();
        fresh->availability = JsonNumber::integer(0);
    }
    for (Table &t : _tables) {
        if (t == *fresh) {
            // Only the order and the availability are taken over: number and section stay as
            // loaded, and a table not in the list is not added.
            t.order = fresh->order;
            t.availability = fresh->availability;
        }
        if (old && old->id && t == *old) {
            t.order.reset();
            t.availability = JsonNumber::integer(0);
        }
    }
    emitState(QStringLiteral("UpdateTable"));
}

// Subscribes to the events of the user's own store by adding its id to each event name. Repeated
// calls do nothing once this has succeeded.
void TablesCubit::listen()
{
    if (_listening)
        return;
    std::optional<UserModel> user;
    try {
        user = UserRepository(_session.store()).getUser();
    } catch (const std::exception &e) {
        qCWarning(lcState) << "realtime tables: the stored session cannot be read:" << e.what();
    }
    if (!user || !user->storeId)
        return;
    // Set only once a store id is known, so that a call made before that leaves the way open for
    // the next init to try again.
    _listening = true;
    const QString store = QString::number(*user->storeId);
    // The handlers may be called after this cubit is gone; the QPointer then reads null and they
    // do nothing.
    QPointer<TablesCubit> self(this);
    WebSocketHelper::listen(reloadTablesEvent + store, this, [self](const Json &event) {
        if (!self)
            return;
        const auto payload = WebSocketHelper::payloadOf(event);
        if (!payload) {
            qCWarning(lcState) << "table change ignored: no payload";
            return;
        }
        self->updateTableFromSocket(*payload);
    });
    WebSocketHelper::listen(menuOrderEvent + store, this, [self](const Json &event) {
        if (self)
            self->onMenuOrder(event);
    });
    WebSocketHelper::listen(waiterEvent + store, this, [self](const Json &event) {
        if (self)
            self->onWaiterRequest(event);
    });
    // Whatever was announced while the channel was down is read again.
    WebSocketHelper::onReconnected(this, [self] {
        if (self)
            self->reload();
    });
}

void TablesCubit::onWaiterRequest(const Json &event)
{
    const auto payload = WebSocketHelper::payloadOf(event);
    if (!payload || !payload->is_object()) {
        qCWarning(lcState) << "waiter call ignored: no payload";
        return;
    }
    // The body is three lines, each indented by eight spaces. With table_number 5 and no note, the
    // first ends in #5 and the last in null.
    const QString indent(8, QLatin1Char(' '));
    const QString body = indent + LocaleEx::tr(QStringLiteral("table_id")) + QStringLiteral(": #")
        + memberText(*payload, "table_number") + QLatin1Char('\n') + indent + LocaleEx::tr(QStringLiteral("order_type"))
        + QStringLiteral(": ") + memberText(*payload, "waiter_request") + QLatin1Char('\n') + indent
        + LocaleEx::tr(QStringLiteral("note")) + QStringLiteral(": ") + memberText(*payload, "note")
        + QLatin1Char('\n') + indent;
    notify(LocaleEx::tr(QStringLiteral("waiter_requests")), body);
}

// Parks the order on its table if that is possible, then notifies and shows it either way, so an
// order whose table is unknown or occupied still reaches the cashier.
void TablesCubit::onMenuOrder(const Json &event)
{
    const auto payload = WebSocketHelper::payloadOf(event);
    if (!payload || !payload->is_object() || !payload->contains("order") || !(*payload)["order"].is_object()) {
        qCWarning(lcState) << "menu order ignored: no order in the payload";
        return;
    }
    std::optional<Order> order;
    try {
        order = Order::fromJson((*payload)["order"]);
    } catch (const std::exception &e) {
        qCWarning(lcState) << "menu order ignored: the order cannot be read:" << e.what();
        return;
    }
    if (paid(_repository, order)) {
        qCInfo(lcState) << "menu order ignored: it is paid already";
        return;
    }
    // Its table shows it at once.
    if (order->tableId) {
        for (Table &t : _tables) {
            // A table with another order that has lines keeps it: if table 5 holds order 41, order
            // 42 does not replace it. The same order arriving again does replace its earlier form.
            if (t.id != order->tableId || (hasLines(t.order) && t.order->id != order->id))
                continue;
            t.order = order;
            t.availability = JsonNumber::integer(1);
            _repository.saveTables(_tables);
            emitState(QStringLiteral("UpdateTable"));
        }
    }
    notify(AppName::translate(optText(*payload, "ar_title"), optText(*payload, "en_title"), _session.language), QString());
    if (_feedback)
        _feedback->showOrder(*order);
}

// Without feedback the notice is dropped, so the realtime handlers can run before a screen is
// attached.
void TablesCubit::notify(const QString &title, const QString &body)
{
    if (_feedback)
        _feedback->notification(title, body);
}

void TablesCubit::toast(const QString &key)
{
    if (_feedback)
        _feedback->toast(key);
}

QString TablesCubit::translation(const std::optional<Table> &table)
{
    if (!table)
        return LocaleEx::tr(QStringLiteral("selectTable"));
    // The number follows the translated word directly, and a table without a number shows the word
    // alone.
    return LocaleEx::tr(QStringLiteral("table"))
        + (table->tableNumber ? QString::number(qint64(table->tableNumber->value())) : QString());
}
