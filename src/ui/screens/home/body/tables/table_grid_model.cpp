/*
 * Lists the shown tables as rows and keeps the elapsed time of the rented ones current. A row
 * holds only a position in the cubit's table list, so a change of that list needs a refresh()
 * before the rows are right again. refresh() also starts or stops the one timer; tick() then marks
 * used-up rents, reports them and announces the affected rows. The set of timed-out keys links the
 * two: a rent whose key is in it no longer counts as running.
 */
#include "ui/screens/home/body/tables/table_grid_model.h"

#include "core/cubit/home/products/tables_cubit.h"
#include "core/pricing/money.h"
#include "core/helpers/rent_clock.h"
#include "core/session/session.h"

TableGridModel::TableGridModel(const Session &session, TablesCubit *tables, QObject *parent)
    : QAbstractListModel(parent), _session(session), _tables(tables)
{
    _clock.setInterval(1000);
    connect(&_clock, &QTimer::timeout, this, &TableGridModel::tick);
    refresh();
}

int TableGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

const Table *TableGridModel::tableAt(int row) const
{
    if (!_tables || row < 0 || row >= _rows.size())
        return nullptr;
    // With _rows holding 2 and 5, row 1 is the table at position 5 of the cubit's list. That list
    // may have shrunk since the last refresh, so the position is checked as well.
    const qsizetype at = _rows[row];
    return at < _tables->tables().size() ? &_tables->tables()[at] : nullptr;
}

bool TableGridModel::hasLines(const Table &table)
{
    return table.order && !table.order->products.isEmpty();
}

bool TableGridModel::occupied(const Table &table)
{
    // A given availability decides alone: a value other than 1 reads as free even when the order
    // has lines.
    if (table.availability)
        return table.availability->value() == 1;
    return hasLines(table);
}

QVariant TableGridModel::data(const QModelIndex &index, int role) const
{
    const Table *table = tableAt(index.row());
    if (!table)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return table->tableNumber ? QString::number(qint64(table->tableNumber->value())) : QStringLiteral("NA");
    case TableRole:
        return QVariant::fromValue(static_cast<const void *>(table));
    case ElapsedRole:
        if (!table->forRent || !table->order)
            return QString();
        return RentClock::elapsedText(*table, _session.clock().now(), _session.language);
    case OccupiedRole:
        return occupied(*table);
    case HasLinesRole:
        return hasLines(*table);
    case TotalRole: {
        // What the cart will charge for the order (after the customer's
        // discount), as its dialog says; the order's own total for a table
        // whose order holds no lines.
        Money total = table->order && table->order->total ? Money::of(table->order->total->value()) : Money();
        // An order for which the cubit gives no charged total keeps its own.
        if (hasLines(*table) && _tables)
            if (const std::optional<Invoice> charged = _tables->chargedAs(*table->order); charged && charged->total)
                total = *charged->total;
        return total.text();
    }
    default:
        return {};
    }
}

// The start is part of the key so that a new order on the same table, with another start, runs and
// is reported afresh. Table 7 with an order of unknown start gives "7@-".
QString TableGridModel::timeKey(const Table &table) const
{
    const auto start = table.order ? RentClock::startOf(*table.order) : std::nullopt;
    return QString::number(table.id.value_or(-1)) + QLatin1Char('@')
        + (start ? start->toString(Qt::ISODate) : QStringLiteral("-"));
}

bool TableGridModel::clockRuns(const Table &table) const
{
    return table.forRent && table.order && !_timedOut.contains(timeKey(table));
}

void TableGridModel::refresh()
{
    beginResetModel();
    _rows = _tables ? _tables->shownTables() : QList<qsizetype>();
    endResetModel();
    bool any = false;
    if (_tables)
        for (const Table &t : _tables->tables())
            any = any || clockRuns(t);
    // Starting an active QTimer begins its interval anew, so frequent refreshes would hold back
    // the tick.
    if (any && !_clock.isActive())
        _clock.start();
    else if (!any)
        _clock.stop();
}

void TableGridModel::tick()
{
    _lastTickRows = 0;
    if (!_tables)
        return;
    const QDateTime now = _session.clock().now();
    bool running = false;
    QSet<QString> justStopped;
    // Every rented table's clock runs, shown or not, so a used-up rent is told
    // while another section is on screen.
    for (const Table &table : _tables->tables()) {
        if (!clockRuns(table))
            continue;
        if (RentClock::timedOut(table, now)) {
            // _timedOut keeps this rent from being reported again, even if no notice is set yet;
            // justStopped lets its row be announced one last time below, as clockRuns() is already
            // false for it.
            _timedOut.insert(timeKey(table));
            justStopped.insert(timeKey(table));
            if (_notice) {
                const auto [title, body] = RentClock::timeoutNotification(table, _session.language);
                _notice(title, body);
            }
        } else {
            running = true;
        }
    }
    for (int row = 0; row < _rows.size(); ++row) {
        const Table *table = tableAt(row);
        if (table && (clockRuns(*table) || (table->forRent && table->order && justStopped.contains(timeKey(*table))))) {
            ++_lastTickRows;
            const QModelIndex at = index(row);
            emit dataChanged(at, at, {ElapsedRole});
        }
    }
    // refresh() starts the timer again when it finds a running rent.
    if (!running)
        _clock.stop();
}

void TableGridModel::setTimeoutNotice(std::function<void(const QString &, const QString &)> notice)
{
    _notice = std::move(notice);
}
