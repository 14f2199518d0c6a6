#include "core/repository/local_store_state.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QUrl>

// Opening the store's file: its pragmas and tables, and every row read into
// memory and checked.

namespace {

bool execSchema(QSqlDatabase &db, const QString &sql, int &openError)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        qCWarning(lcStore) << "store statement failed:" << sql << sqlError(q);
        bool ok = false;
        const int code = q.lastError().nativeErrorCode().toInt(&ok);
        openError = ok ? code : SQLITE_ERROR;
        return false;
    }
    return true;
}

// Whether `sql` finds a row; none (openError set) when it fails. The query
// is done with when this returns, so a change may follow.
std::optional<bool> findsRow(QSqlDatabase &db, const QString &sql, int &openError)
{
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        qCWarning(lcStore) << "store statement failed:" << sqlError(query);
        openError = SQLITE_ERROR;
        return std::nullopt;
    }
    return query.next();
}

// The cashier's pins, by product id, apart from the catalogue's rows so that
// replacing the rows leaves them. A store made before keeps its pins in the
// rows: they are copied once, in the step that makes the table. Its rows say
// what the cashier last chose, unpins too (a refresh carried them over
// whatever the back office sent), so every row's pin is copied, a product's
// first row by position answering for it as it did in a refresh.
bool keepPinsApart(QSqlDatabase &db, int &openError)
{
    const auto exists =
        findsRow(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'catalogue_pin'"), openError);
    if (!exists || *exists)
        return exists.has_value();
    char *error = nullptr;
    const int rc = sqlite3_exec(sqliteOf(db),
                                "BEGIN; CREATE TABLE catalogue_pin (id INTEGER PRIMARY KEY, pinned INTEGER NOT NULL);"
                                " INSERT OR IGNORE INTO catalogue_pin (id, pinned) SELECT id, pinned != 0 FROM catalogue_product"
                                " WHERE typeof(id) = 'integer' AND typeof(pinned) = 'integer' ORDER BY position;"
                                " COMMIT;",
                                nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        qCWarning(lcStore) << "the pins could not be kept apart:" << error;
        sqlite3_free(error);
        sqlite3_exec(sqliteOf(db), "ROLLBACK", nullptr, nullptr, nullptr);
        openError = rc;
        return false;
    }
    return true;
}

// A store made before rows carried their check gets the column; its rows
// stay unchecked (NULL).
bool checkListRows(QSqlDatabase &db, int &openError)
{
    const auto checked = findsRow(db, QStringLiteral("SELECT 1 FROM pragma_table_info('kv_list') WHERE name = 'sum'"), openError);
    if (!checked || *checked)
        return checked.has_value();
    return execSchema(db, QStringLiteral("ALTER TABLE kv_list ADD COLUMN sum INTEGER"), openError);
}

} // namespace

QVariant fromColumn(StoredKind kind, const QVariant &column)
{
    switch (kind) {
    case StoredKind::Int: return QVariant(column.toLongLong());
    case StoredKind::Bool: return QVariant(column.toLongLong() != 0);
    case StoredKind::Text: return QVariant(column.toString());
    }
    return {};
}

// The store and its companions are readable by the cashier's account only.
// SQLite gives its -wal/-shm/-journal files the database file's mode, so the
// file is created private before SQLite first opens it; files left by an
// older version are tightened.
void makeStorePrivate(const QString &path)
{
    const auto privateMode = QFile::ReadOwner | QFile::WriteOwner;
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            file.close();
    }
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QFileInfo file(path + QLatin1String(suffix));
        if (file.isFile())
            QFile::setPermissions(file.filePath(), privateMode);
    }
}

// A row whose bytes change on the disk where the file format does not look
// (the text of a cell, an overflow page) no longer matches its check.
qint64 listRowCheck(const QString &key, const QString &tag, const QString &item)
{
    quint64 h = kFnvOffset;
    for (const QString *part : {&key, &tag, &item}) {
        h = fnv1a(part->toUtf8(), h);
        h ^= 0xff; // keeps "ab" + "c" apart from "a" + "bc"
        h *= kFnvPrime;
    }
    return qint64(h);
}

bool openStoreDatabase(const QString &name, const QString &path, int &openError)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    // The file layer is named in the file's URI, the only way through the driver.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    db.setDatabaseName(QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"))
                       + QStringLiteral("?vfs=") + QLatin1String(LocalStore::sqliteVfs));
    if (!db.open()) {
        qCCritical(lcStore) << "cannot open the local store" << path << db.lastError().text();
        return false;
    }
    // Every write is its own transaction that has reached the disk when it
    // returns: a killed process or a power cut leaves the old or the new
    // value, never a torn one. The WAL is trimmed after big catalogue writes.
    // The log lets the store's worker write through a connection of its own
    // while this one reads and writes (LocalStore::worker); a second copy of
    // the program is kept out by the lock beside the file (LocalStore::load).
    return execSchema(db, QStringLiteral("PRAGMA busy_timeout = 5000"), openError)
        && execSchema(db, QStringLiteral("PRAGMA journal_mode = WAL"), openError)
        && execSchema(db, QStringLiteral("PRAGMA synchronous = FULL"), openError)
        && execSchema(db, QStringLiteral("PRAGMA journal_size_limit = 8388608"), openError)
        && execSchema(db, QStringLiteral("CREATE TABLE IF NOT EXISTS kv ("
                                   " key TEXT PRIMARY KEY NOT NULL,"
                                   " kind INTEGER NOT NULL,"
                                   " value)"), openError)
        // AUTOINCREMENT: an id is never handed out twice, so an id read before
        // a removal can never name an element appended after it.
        && execSchema(db, QStringLiteral("CREATE TABLE IF NOT EXISTS kv_list ("
                                   " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                   " key TEXT NOT NULL,"
                                   " tag TEXT,"
                                   " item TEXT NOT NULL)"), openError)
        && execSchema(db, QStringLiteral("CREATE INDEX IF NOT EXISTS kv_list_key ON kv_list (key, id)"), openError)
        && checkListRows(db, openError)
        // The catalogue, one row per product in catalogue order: what a till
        // needs of every product at start-up is read from the narrow table;
        // the whole record only when the product is used. AUTOINCREMENT: a
        // position is never handed out twice, so a catalogue read before its
        // rows were replaced never fetches another product's record.
        && execSchema(db, QStringLiteral("CREATE TABLE IF NOT EXISTS catalogue_product ("
                                   " position INTEGER PRIMARY KEY AUTOINCREMENT,"
                                   " id INTEGER,"
                                   " pinned INTEGER NOT NULL,"
                                   " price REAL NOT NULL,"
                                   " parent INTEGER,"
                                   " barcode TEXT,"
                                   " ar_key TEXT,"
                                   " en_key TEXT,"
                                   " barcode_key TEXT)"), openError)
        && execSchema(db, QStringLiteral("CREATE TABLE IF NOT EXISTS catalogue_record ("
                                   " position INTEGER PRIMARY KEY,"
                                   " record TEXT NOT NULL)"), openError)
        && keepPinsApart(db, openError);
}

// SQLite's own handle under the connection, or null.
sqlite3 *sqliteOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

QString textColumn(sqlite3_stmt *row, int i)
{
    // Asked for before its length, as SQLite wants it.
    const char *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(row, i));
    return QString::fromUtf8(utf8, sqlite3_column_bytes(row, i));
}

QVariant anyColumn(sqlite3_stmt *row, int i)
{
    switch (sqlite3_column_type(row, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(row, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(row, i));
    case SQLITE_NULL: return QVariant();
    default: return QVariant(textColumn(row, i));
    }
}

bool loadStoredValues(sqlite3 *db, QHash<QString, QVariant> &values, int &openError)
{
    // Read through SQLite itself: the texts come as they are kept (UTF-8),
    // and QString decodes a large one (a catalogue's category links) several
    // times faster than the driver's road through UTF-16.
    sqlite3_stmt *q = nullptr;
    if (!db || sqlite3_prepare_v2(db, "SELECT key, kind, value FROM kv", -1, &q, nullptr) != SQLITE_OK) {
        qCCritical(lcStore) << "cannot read the local store" << (db ? sqlite3_errmsg(db) : "no connection");
        sqlite3_finalize(q);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        const QString key = textColumn(q, 0);
        const qint64 kind = sqlite3_column_int64(q, 1);
        if (kind < int(StoredKind::Int) || kind > int(StoredKind::Text)) {
            qCWarning(lcStore) << "skipping a stored value of unknown kind under" << key;
            continue;
        }
        values.insert(key, fromColumn(StoredKind(kind), anyColumn(q, 2)));
    }
    if (rc != SQLITE_DONE) {
        qCCritical(lcStore) << "cannot read the local store" << sqlite3_errmsg(db);
        openError = rc;
    }
    sqlite3_finalize(q);
    return rc == SQLITE_DONE;
}

// Reads every list element. A read that stops before the end (a damaged
// page) fails the whole load, never hands over the part before it; the rows
// read are counted against the table's own count, which SQLite takes from
// the index, so a damaged index shows too.
bool loadStoredLists(sqlite3 *db, QHash<QString, QList<LocalStore::ListElement>> &lists, int &openError)
{
    sqlite3_stmt *q = nullptr;
    if (!db || sqlite3_prepare_v2(db, "SELECT key, id, tag, item, sum FROM kv_list ORDER BY id", -1, &q, nullptr) != SQLITE_OK) {
        qCCritical(lcStore) << "cannot read the local store's lists" << (db ? sqlite3_errmsg(db) : "no connection");
        openError = db ? sqlite3_errcode(db) : SQLITE_ERROR;
        sqlite3_finalize(q);
        return false;
    }
    qint64 rows = 0;
    int rc;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        ++rows;
        LocalStore::ListElement element{sqlite3_column_int64(q, 1), textColumn(q, 3), textColumn(q, 2)};
        const QString key = textColumn(q, 0);
        if (sqlite3_column_type(q, 4) != SQLITE_NULL
            && sqlite3_column_int64(q, 4) != listRowCheck(key, element.tag, element.item)) {
            qCCritical(lcStore) << "a row of the list" << key << "was changed on the disk:" << element.id;
            element.damaged = true;
        }
        lists[key].append(std::move(element));
    }
    sqlite3_finalize(q);
    if (rc != SQLITE_DONE) {
        qCCritical(lcStore) << "the local store's lists cannot be read whole:" << sqlite3_errmsg(db);
        openError = rc;
        return false;
    }
    q = nullptr;
    qint64 counted = -1;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM kv_list", -1, &q, nullptr) == SQLITE_OK
        && (rc = sqlite3_step(q)) == SQLITE_ROW)
        counted = sqlite3_column_int64(q, 0);
    sqlite3_finalize(q);
    if (counted != rows) {
        qCCritical(lcStore) << "the local store's lists do not add up:" << rows << "read," << counted << "counted";
        openError = SQLITE_CORRUPT;
        return false;
    }
    return true;
}
