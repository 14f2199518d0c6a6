#include "core/repository/product_store.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <atomic>
#include <limits>

#include "core/model/product_search.h"
#include "core/pricing/input_bounds.h"
#include "core/repository/local_store.h"
#include "base/log.h"

namespace {

// What read() takes for a product; store() counts rows by the same rule. A
// price beyond what a till takes (a row an older version or a damaged disk
// left) is no product: it stays stored and is never served.
QByteArray readableRows()
{
    return "typeof(id) IN ('integer', 'null') AND typeof(pinned) = 'integer'"
           " AND typeof(price) IN ('integer', 'real') AND typeof(parent) IN ('integer', 'null')"
           " AND typeof(barcode) IN ('text', 'null') AND typeof(ar_key) IN ('text', 'null')"
           " AND typeof(en_key) IN ('text', 'null') AND typeof(barcode_key) IN ('text', 'null')"
           " AND abs(price) <= "
        + QByteArray::number(InputBounds::maxAmount, 'f', 0);
}

class Statement
{
public:
    Statement(sqlite3 *db, const char *sql)
    {
        if (db && sqlite3_prepare_v2(db, sql, -1, &_st, nullptr) != SQLITE_OK) {
            qCWarning(lcStore) << "catalogue statement failed:" << sql << sqlite3_errmsg(db);
            sqlite3_finalize(_st);
            _st = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(_st); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    explicit operator bool() const { return _st != nullptr; }
    sqlite3_stmt *get() const { return _st; }

    void bind(int i, std::optional<qint64> v)
    {
        v ? sqlite3_bind_int64(_st, i, *v) : sqlite3_bind_null(_st, i);
    }
    void bind(int i, double v) { sqlite3_bind_double(_st, i, v); }
    // A null text is bound as NULL, an empty one as an empty text.
    void bind(int i, const QByteArray &utf8, bool isNull = false)
    {
        isNull ? sqlite3_bind_null(_st, i)
               : sqlite3_bind_text(_st, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bind(int i, const std::optional<QByteArray> &utf8)
    {
        bind(i, utf8 ? *utf8 : QByteArray(), !utf8);
    }
    // Runs a statement that returns no rows, ready to be bound again.
    bool run()
    {
        const int rc = sqlite3_step(_st);
        sqlite3_reset(_st);
        sqlite3_clear_bindings(_st);
        if (rc != SQLITE_DONE) {
            qCWarning(lcStore) << "catalogue write failed:" << sqlite3_errmsg(sqlite3_db_handle(_st));
            return false;
        }
        return true;
    }

private:
    sqlite3_stmt *_st = nullptr;
};

using Row = ProductStore::Row;

// Inserts rows at the end, inside the caller's transaction: into the stored
// catalogue, or (refresh) into the set that will replace it.
class Inserter
{
public:
    explicit Inserter(sqlite3 *db, bool refresh = false)
        : _db(db),
          _product(db, refresh ? "INSERT INTO catalogue_product_next (position, id, pinned, price, parent, barcode,"
                                 " ar_key, en_key, barcode_key) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"
                               : "INSERT INTO catalogue_product (position, id, pinned, price, parent, barcode,"
                                 " ar_key, en_key, barcode_key) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          _record(db, refresh ? "INSERT INTO catalogue_record_next (position, record) VALUES (?, ?)"
                              : "INSERT INTO catalogue_record (position, record) VALUES (?, ?)")
    {
    }
    bool ready() const { return _product && _record; }

    // `position`: none gives the next one of the stored catalogue's own count.
    bool insert(const Row &row, std::optional<qint64> position = std::nullopt)
    {
        _product.bind(1, position);
        _product.bind(2, row.id);
        _product.bind(3, std::optional<qint64>(row.pinned ? 1 : 0));
        _product.bind(4, row.price);
        _product.bind(5, row.parent);
        _product.bind(6, row.barcode);
        _product.bind(7, row.arKey);
        _product.bind(8, row.enKey);
        _product.bind(9, row.barcodeKey);
        if (!_product.run())
            return false;
        _record.bind(1, std::optional<qint64>(position ? *position : sqlite3_last_insert_rowid(_db)));
        _record.bind(2, row.record);
        return _record.run();
    }

private:
    sqlite3 *_db;
    Statement _product;
    Statement _record;
};

bool execute(sqlite3 *db, const QByteArray &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        qCWarning(lcStore) << "catalogue statement failed:" << sql.left(80) << error;
        sqlite3_free(error);
        return false;
    }
    return true;
}

std::optional<qint64> singleInteger(sqlite3 *db, const QByteArray &sql)
{
    Statement st(db, sql.constData());
    if (!st || sqlite3_step(st.get()) != SQLITE_ROW || sqlite3_column_type(st.get(), 0) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int64(st.get(), 0);
}

bool refreshUnderWay(sqlite3 *db)
{
    return singleInteger(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'"
                             " AND name IN ('catalogue_product_next', 'catalogue_record_next')")
        == 2;
}

// The last position handed out, by the stored catalogue or a refresh: the
// two sets draw from one count, so a position never names two products.
qint64 lastPosition(sqlite3 *db)
{
    qint64 last = singleInteger(db, "SELECT seq FROM sqlite_sequence WHERE name = 'catalogue_product'").value_or(0);
    last = std::max(last, singleInteger(db, "SELECT max(position) FROM catalogue_product").value_or(0));
    if (refreshUnderWay(db))
        last = std::max(last, singleInteger(db, "SELECT max(position) FROM catalogue_product_next").value_or(0));
    return last;
}

bool setLastPosition(sqlite3 *db, qint64 last)
{
    Statement update(db, "UPDATE sqlite_sequence SET seq = ? WHERE name = 'catalogue_product'");
    Statement insert(db, "INSERT INTO sqlite_sequence (name, seq) VALUES ('catalogue_product', ?)");
    if (!update || !insert)
        return false;
    update.bind(1, std::optional<qint64>(last));
    if (!update.run())
        return false;
    if (sqlite3_changes(db) == 1)
        return true;
    insert.bind(1, std::optional<qint64>(last));
    return insert.run();
}

// The definition of a stored table as the store made it, so a table of the
// same shape is made the same way wherever the store declares its tables.
QByteArray tableDefinition(sqlite3 *db, const char *table)
{
    Statement st(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?");
    if (!st)
        return {};
    st.bind(1, QByteArray(table));
    if (sqlite3_step(st.get()) != SQLITE_ROW)
        return {};
    return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0)));
}

// A table of the same shape as `table` under `table` + `suffix`.
bool createLike(sqlite3 *db, const char *table, const char *suffix)
{
    QByteArray definition = tableDefinition(db, table);
    const qsizetype at = definition.indexOf(table);
    if (at < 0)
        return false;
    definition.insert(at + qsizetype(qstrlen(table)), suffix);
    return execute(db, definition);
}

bool tableExists(sqlite3 *db, const QByteArray &name)
{
    Statement st(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    if (!st)
        return false;
    st.bind(1, name);
    return sqlite3_step(st.get()) == SQLITE_ROW;
}

// Rows set aside are kept under "catalogue_aside_<n>" until emptied.
const char *const kAsideNames = "SELECT name FROM sqlite_master WHERE type = 'table'"
                                " AND name GLOB 'catalogue_aside_[0-9]*' ORDER BY name";

// Sets a table aside under a name no table has: renaming touches the
// schema alone, where dropping walks every page of the table.
bool setAside(sqlite3 *db, const char *table)
{
    for (int n = 1;; ++n) {
        const QByteArray name = "catalogue_aside_" + QByteArray::number(n);
        if (!tableExists(db, name))
            return execute(db, QByteArray("ALTER TABLE ") + table + " RENAME TO " + name);
    }
}

// A setting of the store's connection for the time of one catalogue write,
// then back to what it was. The connection is asked for again at the end: a
// write of unknown outcome opens the store afresh.
class PragmaFor
{
public:
    PragmaFor(LocalStore &store, const char *name, const char *value) : _store(&store), _name(name)
    {
        if (sqlite3 *db = _store->nativeHandle()) {
            _was = singleInteger(db, "PRAGMA " + _name);
            set(db, value);
        }
    }
    ~PragmaFor()
    {
        sqlite3 *db = _store->nativeHandle();
        if (db && _was)
            set(db, QByteArray::number(*_was));
    }
    PragmaFor(const PragmaFor &) = delete;
    PragmaFor &operator=(const PragmaFor &) = delete;

private:
    void set(sqlite3 *db, const QByteArray &value)
    {
        sqlite3_exec(db, ("PRAGMA " + _name + " = " + value).constData(), nullptr, nullptr, nullptr);
    }
    LocalStore *_store;
    QByteArray _name;
    std::optional<qint64> _was;
};

// Catalogue writes whose loss in a power cut costs nothing but their own
// repetition (rows set aside being emptied, the pages of a refresh not yet
// in place) skip the sync of their commit: the log keeps its order, so the
// durable commit that puts a refresh in place syncs every page before it.
// Against a killed process nothing changes. Their log is also copied into
// the file after fewer pages, each copy a short part of a commit: copying
// 1,000 pages (the store's own rule) took the window's thread about 17 ms.
class RelaxedSync
{
public:
    explicit RelaxedSync(LocalStore &store)
        : _sync(store, "synchronous", "NORMAL"), _checkpoint(store, "wal_autocheckpoint", "128")
    {
    }

private:
    PragmaFor _sync;
    PragmaFor _checkpoint;
};

// Rows going away in bulk leave their pages as they are: the store's rule
// wipes each freed page, which writes it to the log. Catalogue rows hold
// nothing to hide.
class UnwipedDeletes
{
public:
    explicit UnwipedDeletes(LocalStore &store) : _secure(store, "secure_delete", "FAST") {}

private:
    PragmaFor _secure;
};

// Whether a table may hold enough rows for dropping it in one step to hold
// the store noticeably (about a millisecond a thousand rows with their
// records). Told by the span of its positions: two seeks, where counting
// walks the rows.
bool many(sqlite3 *db, const char *table)
{
    const QByteArray t(table);
    return singleInteger(db, "SELECT (SELECT max(rowid) FROM " + t + ") - (SELECT min(rowid) FROM " + t + ")")
               .value_or(0)
        >= 1999;
}

// Counts the times every row was removed: a reader that spans several
// slices starts over when the rows it began with were replaced meanwhile.
std::atomic<quint64> g_replacements{0};

// Empties the stored catalogue and forgets the pins, inside the caller's
// transaction. The rows are set aside and two empty tables take their
// place; positions go on from the last one handed out. The caller counts
// the replacement once the transaction is over: a reader on another
// connection may read between its start and its commit.
bool removeAll(sqlite3 *db)
{
    const qint64 last = lastPosition(db);
    if (!execute(db, "DELETE FROM catalogue_pin;"))
        return false;
    if (!many(db, "catalogue_product") && !many(db, "catalogue_record"))
        return execute(db, "DELETE FROM catalogue_product; DELETE FROM catalogue_record;");
    if (!createLike(db, "catalogue_product", "_empty") || !createLike(db, "catalogue_record", "_empty")
        || !setAside(db, "catalogue_product") || !setAside(db, "catalogue_record")
        || !execute(db, "ALTER TABLE catalogue_product_empty RENAME TO catalogue_product;"
                        " ALTER TABLE catalogue_record_empty RENAME TO catalogue_record;")) {
        qCWarning(lcStore) << "the stored catalogue could not be emptied";
        return false;
    }
    return setLastPosition(db, last);
}

// Appends rows from `from` on to the refresh under way for about
// `budgetMs` of `clock` (one row at least), inside the caller's
// transaction: where the next part starts, or -1 when it failed.
qsizetype appendRefreshRows(sqlite3 *db, const QList<Row> &rows, qsizetype from, const QElapsedTimer &clock,
                            qint64 budgetMs)
{
    if (!refreshUnderWay(db))
        return -1;
    Inserter inserter(db, true);
    if (!inserter.ready())
        return -1;
    qint64 position = lastPosition(db);
    qsizetype next = from;
    while (next < rows.size()) {
        if (!inserter.insert(rows.at(next), ++position))
            return -1;
        ++next;
        if (clock.elapsed() >= budgetMs)
            break;
    }
    // Rows appended to the stored catalogue meanwhile take later positions.
    return setLastPosition(db, position) ? next : -1;
}

// Empties rows set aside for about `budgetMs` and at most emptySliceRows
// rows, inside the caller's transaction; `more` tells whether some remain.
bool emptySlice(sqlite3 *db, qint64 budgetMs, bool &more)
{
    QList<QByteArray> tables;
    {
        Statement names(db, kAsideNames);
        if (!names)
            return false;
        while (sqlite3_step(names.get()) == SQLITE_ROW)
            tables.append(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(names.get(), 0))));
    }
    more = !tables.isEmpty();
    QElapsedTimer clock;
    clock.start();
    int removed = 0;
    for (const QByteArray &table : std::as_const(tables)) {
        // Batches of rows from the start of the table, where the rows
        // removed before leave nothing to step over; an empty table is
        // dropped, which then costs next to nothing.
        {
            const QByteArray sql =
                "DELETE FROM " + table + " WHERE rowid IN (SELECT rowid FROM " + table + " ORDER BY rowid LIMIT 100)";
            Statement batch(db, sql.constData());
            if (!batch)
                return false;
            for (;;) {
                if (!batch.run())
                    return false;
                const int changes = sqlite3_changes(db);
                if (changes == 0)
                    break;
                removed += changes;
                if (clock.elapsed() >= budgetMs || removed >= ProductStore::emptySliceRows)
                    return true;
            }
        }
        if (!execute(db, "DROP TABLE " + table))
            return false;
        if (table == tables.constLast())
            more = false;
        else if (clock.elapsed() >= budgetMs)
            return true;
    }
    return true;
}

// A connection of a worker's job of its own to the store's file (the
// store's own connection belongs to the window's thread). Its writes are
// the catalogue's bulk ones: their commits skip the sync and their log is
// copied into the file every 128 pages (RelaxedSync), freed pages are not
// wiped (UnwipedDeletes). It waits long for the file: the store's own
// writes go first.
class OwnConnection
{
public:
    explicit OwnConnection(const QString &path)
    {
        if (path.isEmpty())
            return;
        if (sqlite3_open_v2(path.toUtf8().constData(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            LocalStore::sqliteVfs)
            != SQLITE_OK) {
            qCWarning(lcStore) << "the store's worker could not open it:" << sqlite3_errmsg(_db);
            sqlite3_close(_db);
            _db = nullptr;
            return;
        }
        sqlite3_busy_timeout(_db, 30000);
        if (!execute(_db, "PRAGMA synchronous = NORMAL; PRAGMA wal_autocheckpoint = 128;"
                          " PRAGMA secure_delete = FAST; PRAGMA journal_size_limit = 8388608;")) {
            sqlite3_close(_db);
            _db = nullptr;
        }
    }
    ~OwnConnection() { sqlite3_close(_db); }
    OwnConnection(const OwnConnection &) = delete;
    OwnConnection &operator=(const OwnConnection &) = delete;

    explicit operator bool() const { return _db != nullptr; }
    sqlite3 *get() const { return _db; }

private:
    sqlite3 *_db = nullptr;
};

// One transaction of a worker's connection, the file taken for writing
// first; committed when `work` returns true, else rolled back.
template <typename Work>
bool writeApart(sqlite3 *db, Work &&work)
{
    if (!execute(db, "BEGIN IMMEDIATE"))
        return false;
    if (work() && execute(db, "COMMIT"))
        return true;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

constexpr int kReaderPadding = 64;

// Records are fetched by one statement the store keeps prepared: preparing
// it for every record cost more than the fetch itself.
class StoredRecords : public ProductCatalogue::RecordSource
{
public:
    explicit StoredRecords(LocalStore &store) : _store(&store) {}
    std::optional<QByteArray> record(qint64 row) const override
    {
        sqlite3_stmt *st = _store->cachedStatement("SELECT record FROM catalogue_record WHERE position = ?");
        if (!st)
            return std::nullopt;
        sqlite3_bind_int64(st, 1, row);
        std::optional<QByteArray> out;
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) == SQLITE_TEXT) {
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            const int bytes = sqlite3_column_bytes(st, 0);
            out.emplace();
            out->reserve(bytes + kReaderPadding); // the record reader's padding goes on without a copy
            out->append(text, bytes);
        } else
            qCWarning(lcStore) << "the stored record of row" << row << "is gone";
        // Reset at once: a statement left stepping keeps the store's read open.
        sqlite3_reset(st);
        return out;
    }

private:
    LocalStore *_store;
};

bool isTextOrNull(int type)
{
    return type == SQLITE_TEXT || type == SQLITE_NULL;
}

bool isIntegerOrNull(int type)
{
    return type == SQLITE_INTEGER || type == SQLITE_NULL;
}

std::optional<qint64> optionalInteger(sqlite3_stmt *st, int i)
{
    if (sqlite3_column_type(st, i) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int64(st, i);
}

} // namespace

bool ProductStore::hasRows() const
{
    Statement st(_store->nativeHandle(), "SELECT 1 FROM catalogue_product LIMIT 1");
    return st && sqlite3_step(st.get()) == SQLITE_ROW;
}

qsizetype ProductStore::count() const
{
    Statement st(_store->nativeHandle(), "SELECT count(*) FROM catalogue_product");
    return st && sqlite3_step(st.get()) == SQLITE_ROW ? qsizetype(sqlite3_column_int64(st.get(), 0)) : 0;
}

ProductStore::Reader::Reader(LocalStore &store) : _store(&store) {}

ProductStore::Reader::~Reader()
{
    sqlite3_finalize(_ownRow);
}

sqlite3 *ProductStore::Reader::connection() const
{
    return _own ? _own : _store->nativeHandle();
}

void ProductStore::Reader::readOn(sqlite3 *db)
{
    sqlite3_finalize(std::exchange(_ownRow, nullptr));
    _own = db;
}

bool ProductStore::Reader::catchUp()
{
    readOn(nullptr);
    if (_replacements != g_replacements)
        return false;
    if (_failed)
        return true;
    _done = false;
    while (readFor(std::numeric_limits<qint64>::max())) {
    }
    return true;
}

void ProductStore::Reader::start()
{
    _started = true;
    _failed = false;
    _done = false;
    _replacements = g_replacements;
    _after = std::numeric_limits<qint64>::min();
    _first = 0;
    _span = 0;
    _skipped = 0;
    _catalogue = ProductCatalogue(std::make_shared<StoredRecords>(*_store));
    _pins.clear();
    {
        Statement pins(connection(), "SELECT id, pinned FROM catalogue_pin");
        if (!pins) {
            _failed = true;
            return;
        }
        while (sqlite3_step(pins.get()) == SQLITE_ROW)
            _pins.insert(sqlite3_column_int64(pins.get(), 0), sqlite3_column_int64(pins.get(), 1) != 0);
    }
    // Each bound by itself: one seek at either end of the table (both in one
    // SELECT walk every row, a quarter of a second at 1,000,000 products).
    Statement span(connection(),
                   "SELECT first, (SELECT max(position) FROM catalogue_product) - first + 1"
                   " FROM (SELECT min(position) AS first FROM catalogue_product)");
    if (!span) {
        _failed = true;
        return;
    }
    if (sqlite3_step(span.get()) == SQLITE_ROW && sqlite3_column_type(span.get(), 0) == SQLITE_INTEGER) {
        _first = sqlite3_column_int64(span.get(), 0);
        _span = qsizetype(sqlite3_column_int64(span.get(), 1));
        // Positions rise without gaps but for removed rows: room for the span.
        _catalogue.reserve(_span, _span * 40); // letters: two short names and a barcode
    }
}

bool ProductStore::Reader::readFor(qint64 budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    if (!_started || _replacements != g_replacements)
        start(); // the rows were replaced since: what was read is gone
    if (_failed || _done)
        return false;
    // One slice at a time, by position: nothing is held open between slices.
    // Steps of 256 rows (a fraction of a millisecond) keep a slice near its budget.
    static constexpr char kRows[] = "SELECT position, id, pinned, price, barcode, ar_key, en_key, barcode_key, parent"
                                    " FROM catalogue_product WHERE position > ? ORDER BY position LIMIT 256";
    if (_own && !_ownRow && sqlite3_prepare_v2(_own, kRows, -1, &_ownRow, nullptr) != SQLITE_OK) {
        sqlite3_finalize(std::exchange(_ownRow, nullptr));
        qCWarning(lcStore) << "the stored catalogue could not be read:" << sqlite3_errmsg(_own);
    }
    sqlite3_stmt *row = _own ? _ownRow : _store->cachedStatement(kRows);
    if (!row) {
        _failed = true;
        return false;
    }
    const auto text = [row](int i) {
        // Asked for before its length, as SQLite wants it.
        const char *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(row, i));
        return QByteArrayView(utf8, sqlite3_column_bytes(row, i));
    };
    for (;;) {
        sqlite3_bind_int64(row, 1, _after);
        int rc;
        int rows = 0;
        while ((rc = sqlite3_step(row)) == SQLITE_ROW) {
            ++rows;
            _after = sqlite3_column_int64(row, 0);
            // The same rule as readableRows().
            const int idType = sqlite3_column_type(row, 1);
            const int priceType = sqlite3_column_type(row, 3);
            const int barcodeType = sqlite3_column_type(row, 4);
            const int barcodeKeyType = sqlite3_column_type(row, 7);
            if ((idType != SQLITE_INTEGER && idType != SQLITE_NULL) || sqlite3_column_type(row, 2) != SQLITE_INTEGER
                || (priceType != SQLITE_INTEGER && priceType != SQLITE_FLOAT) || !isTextOrNull(barcodeType)
                || !isTextOrNull(sqlite3_column_type(row, 5)) || !isTextOrNull(sqlite3_column_type(row, 6))
                || !isTextOrNull(barcodeKeyType) || !isIntegerOrNull(sqlite3_column_type(row, 8))
                || !InputBounds::amount(sqlite3_column_double(row, 3))) {
                ++_skipped;
                continue;
            }
            ProductCatalogue::StoredRow stored;
            stored.row = _after;
            stored.id = optionalInteger(row, 1);
            stored.pinned = sqlite3_column_int64(row, 2) != 0;
            if (!_pins.isEmpty() && stored.id) {
                const auto pin = _pins.constFind(*stored.id);
                if (pin != _pins.constEnd())
                    stored.pinned = *pin;
            }
            stored.price = sqlite3_column_double(row, 3);
            stored.parent = optionalInteger(row, 8);
            if (barcodeType != SQLITE_NULL)
                stored.barcode = text(4);
            stored.arKey = text(5);
            stored.enKey = text(6);
            if (barcodeKeyType != SQLITE_NULL)
                stored.barcodeKey = text(7);
            _catalogue.appendRow(stored);
        }
        sqlite3_reset(row);
        if (rc != SQLITE_DONE) {
            qCWarning(lcStore) << "the stored catalogue could not be read:" << sqlite3_errmsg(connection());
            _failed = true;
            return false;
        }
        if (rows < 256) {
            _done = true;
            return false;
        }
        if (clock.elapsed() >= budgetMs)
            return true;
    }
}

qsizetype ProductStore::Reader::done() const
{
    if (_done)
        return _span;
    return _span == 0 || _after == std::numeric_limits<qint64>::min() ? 0 : qsizetype(_after - _first + 1);
}

std::optional<ProductCatalogue> ProductStore::Reader::take()
{
    if (_failed || !_done)
        return std::nullopt;
    if (_skipped > 0) {
        qCWarning(lcStore) << "the stored catalogue has" << _skipped << "unreadable products; they are left out";
        _catalogue.addSkipped(std::exchange(_skipped, 0));
    }
    return std::move(_catalogue);
}

std::optional<ProductCatalogue> ProductStore::read() const
{
    Reader reader(*_store);
    while (reader.readFor(std::numeric_limits<qint64>::max())) {
    }
    return reader.take();
}

ProductStore::Row ProductStore::Row::of(const Product &p)
{
    const ProductSearch::Key key = ProductSearch::Key::of(p);
    Row row{p.id,
            p.pinned,
            p.oPrice,
            ProductCatalogue::parentIdOf(p.fatherId),
            p.barcode ? std::optional<QByteArray>(p.barcode->toUtf8()) : std::nullopt,
            key.arName.toUtf8(),
            key.enName.toUtf8(),
            std::nullopt,
            QByteArray::fromStdString(p.toJson().dump())};
    if (key.barcode != p.barcode.value_or(QString()))
        row.barcodeKey = key.barcode.toUtf8();
    return row;
}

ProductStore::Rows::Rows(const QList<Product> &products)
{
    _rows.reserve(products.size());
    for (const Product &p : products)
        _rows.append(Row::of(p));
}

bool ProductStore::insertRows(const QList<Row> &rows, bool replace, const Values &values,
                              std::vector<qint64> *positions)
{
    const bool written = _store->saveDataWith(values, [&] {
        if (positions)
            positions->clear(); // a write tried again starts over
        sqlite3 *db = _store->nativeHandle();
        if (replace && !removeAll(db))
            return false;
        Inserter inserter(db);
        if (!inserter.ready())
            return false;
        for (const Row &row : rows) {
            if (!inserter.insert(row))
                return false;
            if (positions)
                positions->push_back(sqlite3_last_insert_rowid(db));
        }
        return true;
    });
    if (replace)
        ++g_replacements; // after the commit: see removeAll
    return written;
}

bool ProductStore::write(const Rows &products, bool replace, const Values &values)
{
    return insertRows(products.rows(), replace, values, nullptr);
}

bool ProductStore::write(const Rows &products, bool replace, const Values &values, ProductCatalogue &into)
{
    const QList<Row> &rows = products.rows();
    std::vector<qint64> positions;
    positions.reserve(size_t(rows.size()));
    if (!insertRows(rows, replace, values, &positions))
        return false;
    if (replace)
        ProductCatalogue::releaseElsewhere(std::exchange(into, rowsCatalogue()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row &row = rows.at(i);
        ProductCatalogue::StoredRow stored;
        stored.row = positions[size_t(i)];
        stored.id = row.id;
        stored.pinned = row.pinned;
        stored.price = row.price;
        stored.parent = row.parent;
        if (row.barcode)
            stored.barcode = QByteArrayView(*row.barcode);
        stored.arKey = row.arKey;
        stored.enKey = row.enKey;
        if (row.barcodeKey)
            stored.barcodeKey = QByteArrayView(*row.barcodeKey);
        into.appendRow(stored);
    }
    return true;
}

ProductCatalogue ProductStore::rowsCatalogue() const
{
    return ProductCatalogue(std::make_shared<StoredRecords>(*_store));
}

bool ProductStore::replaceWith(const ProductCatalogue &catalogue)
{
    const bool written = _store->saveDataWith({}, [&] {
        sqlite3 *db = _store->nativeHandle();
        if (!removeAll(db))
            return false;
        Inserter inserter(db);
        if (!inserter.ready())
            return false;
        for (qsizetype i = 0; i < catalogue.size(); ++i) {
            const ProductSearch::KeyView key = catalogue.searchKeys()[i];
            const std::optional<QString> barcode = catalogue.barcodeAt(i);
            Row row{catalogue.idAt(i),
                    catalogue.pinnedAt(i),
                    catalogue.priceAt(i),
                    catalogue.parentAt(i),
                    barcode ? std::optional<QByteArray>(barcode->toUtf8()) : std::nullopt,
                    key.arName.toUtf8(),
                    key.enName.toUtf8(),
                    std::nullopt,
                    catalogue.recordText(i)};
            if (key.barcode != QStringView(barcode.value_or(QString())))
                row.barcodeKey = key.barcode.toUtf8();
            if (!inserter.insert(row))
                return false;
        }
        return true;
    });
    ++g_replacements; // after the commit: see removeAll
    return written;
}

bool ProductStore::store(qsizetype position, const Product &product)
{
    if (position < 0)
        return false;
    if (product.partlyRead) {
        // Its record would be written with the parts that could not be read left out.
        qCWarning(lcStore) << "the stored product at" << position << "is only partly read; not rewritten";
        return false;
    }
    const Row row = Row::of(product);
    return _store->saveDataWith({}, [&] {
        sqlite3 *db = _store->nativeHandle();
        const QByteArray findSql = QByteArray("SELECT position, pinned FROM catalogue_product WHERE ") + readableRows()
            + " ORDER BY position LIMIT 1 OFFSET ?";
        Statement find(db, findSql.constData());
        Statement product(db, "UPDATE catalogue_product SET pinned = ?, price = ?, ar_key = ?, en_key = ?,"
                              " barcode_key = ? WHERE position = ? AND id IS ? AND barcode IS ?");
        Statement record(db, "INSERT OR REPLACE INTO catalogue_record (position, record) VALUES (?, ?)");
        Statement pin(db, "INSERT OR REPLACE INTO catalogue_pin (id, pinned) VALUES (?, ?)");
        if (!find || !product || !record || !pin)
            return false;
        find.bind(1, std::optional<qint64>(position));
        if (sqlite3_step(find.get()) != SQLITE_ROW) {
            qCWarning(lcStore) << "no stored product at" << position;
            return false;
        }
        const qint64 key = sqlite3_column_int64(find.get(), 0);
        // What the reader showed: the row's pin under the cashier's.
        std::optional<bool> shown;
        if (row.id) {
            Statement kept(db, "SELECT pinned FROM catalogue_pin WHERE id = ?");
            if (!kept)
                return false;
            kept.bind(1, row.id);
            if (sqlite3_step(kept.get()) == SQLITE_ROW)
                shown = sqlite3_column_int64(kept.get(), 0) != 0;
        }
        const bool pinChanged = shown.value_or(sqlite3_column_int64(find.get(), 1) != 0) != row.pinned;
        product.bind(1, std::optional<qint64>(row.pinned ? 1 : 0));
        product.bind(2, row.price);
        product.bind(3, row.arKey);
        product.bind(4, row.enKey);
        product.bind(5, row.barcodeKey);
        product.bind(6, std::optional<qint64>(key));
        product.bind(7, row.id);
        product.bind(8, row.barcode);
        if (!product.run())
            return false;
        if (sqlite3_changes(db) != 1) {
            qCWarning(lcStore) << "the stored product at" << position << "is another product; not rewritten";
            return false;
        }
        record.bind(1, std::optional<qint64>(key));
        record.bind(2, row.record);
        if (!record.run())
            return false;
        // The cashier's pin outlives the row: a refresh's row of the same
        // product shows it too.
        if (row.id && pinChanged) {
            pin.bind(1, row.id);
            pin.bind(2, std::optional<qint64>(row.pinned ? 1 : 0));
            return pin.run();
        }
        return true;
    });
}

bool ProductStore::startRefresh()
{
    return _store->saveDataWith({}, [this] {
        sqlite3 *db = _store->nativeHandle();
        // A refresh left unfinished is set aside, not dropped: its rows may
        // be as many as the catalogue's.
        for (const char *table : {"catalogue_product_next", "catalogue_record_next"})
            if (tableExists(db, table)
                && !(many(db, table) ? setAside(db, table) : execute(db, QByteArray("DROP TABLE ") + table)))
                return false;
        return createLike(db, "catalogue_product", "_next") && createLike(db, "catalogue_record", "_next");
    });
}

bool ProductStore::writeRefresh(const Rows &products)
{
    return writeRefresh(products, 0, std::numeric_limits<qint64>::max()) == products.size();
}

qsizetype ProductStore::writeRefresh(const Rows &products, qsizetype from, qint64 budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    qsizetype next = -1;
    RelaxedSync relaxed(*_store);
    const bool written = _store->saveDataWith({}, [&] {
        next = appendRefreshRows(_store->nativeHandle(), products.rows(), from, clock, budgetMs);
        return next >= 0;
    });
    return written ? next : -1;
}

bool ProductStore::writeRefreshApart(const Rows &products, qint64 partMs)
{
    const OwnConnection db(_store->filePath());
    if (!db)
        return false;
    const QList<Row> &rows = products.rows();
    qsizetype next = 0;
    while (next < rows.size()) {
        _store->giveWay();
        QElapsedTimer clock;
        clock.start();
        qsizetype part = -1;
        if (!writeApart(db.get(), [&] {
                part = appendRefreshRows(db.get(), rows, next, clock, partMs);
                return part >= 0;
            }))
            return false;
        next = part;
    }
    return true;
}

qsizetype ProductStore::refreshCount() const
{
    sqlite3 *db = _store->nativeHandle();
    if (!db || !refreshUnderWay(db))
        return 0;
    return qsizetype(singleInteger(db, "SELECT count(*) FROM catalogue_product_next").value_or(0));
}

bool ProductStore::finishRefresh(const Values &values)
{
    const bool written = _store->saveDataWith(values, [this] {
        sqlite3 *db = _store->nativeHandle();
        if (!refreshUnderWay(db))
            return false;
        const qint64 last = lastPosition(db);
        // Renames alone: the stored rows go aside whole and are emptied
        // later, a slice at a time.
        const auto retire = [db](const char *table) {
            return many(db, table) ? setAside(db, table) : execute(db, QByteArray("DROP TABLE ") + table);
        };
        const bool ok = retire("catalogue_product") && retire("catalogue_record")
            && execute(db, "ALTER TABLE catalogue_product_next RENAME TO catalogue_product;"
                           " ALTER TABLE catalogue_record_next RENAME TO catalogue_record;");
        return ok && setLastPosition(db, last);
    });
    ++g_replacements; // after the commit: a reader part-way through the old rows starts over
    return written;
}

bool ProductStore::readApart(Reader &reader) const
{
    const OwnConnection db(_store->filePath());
    if (!db)
        return false;
    reader.readOn(db.get());
    while (reader.readFor(std::numeric_limits<qint64>::max())) {
    }
    reader.readOn(nullptr); // its statement finalized before the connection closes
    return true;
}

bool ProductStore::hasSetAside() const
{
    sqlite3 *db = _store->nativeHandle();
    Statement names(db, kAsideNames);
    return names && sqlite3_step(names.get()) == SQLITE_ROW;
}

bool ProductStore::emptySetAside(qint64 budgetMs)
{
    bool more = false;
    RelaxedSync relaxed(*_store);
    const UnwipedDeletes unwiped(*_store);
    const bool written = _store->saveDataWith({}, [&] {
        return emptySlice(_store->nativeHandle(), budgetMs, more);
    });
    return written && more;
}

bool ProductStore::emptySetAsideApart(qint64 forMs, qint64 partMs)
{
    const OwnConnection db(_store->filePath());
    if (!db)
        return false;
    QElapsedTimer clock;
    clock.start();
    bool more = true;
    do {
        _store->giveWay();
        if (!writeApart(db.get(), [&] { return emptySlice(db.get(), partMs, more); }))
            return false;
    } while (more && clock.elapsed() < forMs);
    return more;
}
