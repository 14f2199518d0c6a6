#include "core/model/safe_json.h"
#include "core/repository/app_local_storage.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSet>
#include <QSqlQuery>
#include <limits>
#include <sqlite3.h>

#include "core/repository/storage_keys.h"
#include "base/app_settings.h"
#include "base/log.h"

namespace {

const QString kConnection = QStringLiteral("zorvi_local_store");
const QString kDefaultFile = QStringLiteral("zorvi_store.sqlite");

// How a value is kept in the "kind" column; it decides what getData hands back.
enum class Kind { Int = 1, Bool = 2, Text = 3 };

struct StoreState
{
    bool open = false;
    // Every stored value, loaded at opening and updated after each write
    // has been committed, so reads never touch the disk.
    QHash<QString, QVariant> values;
    // Keys kept one element per row (kv_list), oldest first. A key is either
    // here or in `values`, never in both.
    QHash<QString, QList<AppLocalStorage::ListElement>> lists;
    // Statements kept prepared (cachedStatement), finalized before closing:
    // the connection does not close while one is left.
    QHash<QByteArray, sqlite3_stmt *> statements;
};

StoreState &state()
{
    static StoreState s;
    return s;
}

QSqlDatabase connection()
{
    return QSqlDatabase::database(kConnection, false);
}

QString sqlError(const QSqlQuery &query)
{
    return query.lastError().text();
}

bool exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        qCWarning(lcStore) << "store statement failed:" << sql << sqlError(q);
        return false;
    }
    return true;
}

// The kind and the column value of something saveData may keep; throws
// StorageError for any other kind before the store is touched.
std::pair<Kind, QVariant> toStored(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return {Kind::Int, QVariant(value.toLongLong())};
    case QMetaType::ULongLong:
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            throw StorageError("integer too large to be stored");
        return {Kind::Int, QVariant(value.toLongLong())};
    case QMetaType::Bool:
        return {Kind::Bool, QVariant(value.toBool())};
    case QMetaType::QString:
        return {Kind::Text, value};
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
    case QMetaType::QJsonObject: {
        const QJsonObject object = value.typeId() == QMetaType::QJsonObject
            ? value.toJsonObject()
            : QJsonObject::fromVariantMap(value.toMap());
        return {Kind::Text, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact))};
    }
    default:
        throw StorageError(std::string("value kind cannot be stored: ")
                           + (value.isValid() ? value.metaType().name() : "no value"));
    }
}

QVariant fromColumn(Kind kind, const QVariant &column)
{
    switch (kind) {
    case Kind::Int: return QVariant(column.toLongLong());
    case Kind::Bool: return QVariant(column.toLongLong() != 0);
    case Kind::Text: return QVariant(column.toString());
    }
    return {};
}

// The store and its companions are readable by the cashier's account only.
// SQLite gives its -wal/-shm/-journal files the database file's mode, so the
// file is created private before SQLite first opens it; files left by an
// older version are tightened.
void makePrivate(const QString &path)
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

bool openDatabase(const QString &path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(path);
    if (!db.open()) {
        qCCritical(lcStore) << "cannot open the local store" << path << db.lastError().text();
        return false;
    }
    // Every write is its own transaction that has reached the disk when it
    // returns: a killed process or a power cut leaves the old or the new
    // value, never a torn one. The WAL is trimmed after big catalogue writes.
    // One process owns the file while it is open: values are served from
    // memory, so a second copy of the program would act on a stale view (and,
    // say, remove a queue that has gained sales since it loaded it). In
    // exclusive mode the first access takes a file lock held until close; the
    // OS drops it when the process dies. A second opener gives up after the
    // busy time-out and runs without a store.
    return exec(db, QStringLiteral("PRAGMA busy_timeout = 5000"))
        && exec(db, QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"))
        && exec(db, QStringLiteral("PRAGMA journal_mode = WAL"))
        && exec(db, QStringLiteral("PRAGMA synchronous = FULL"))
        && exec(db, QStringLiteral("PRAGMA journal_size_limit = 8388608"))
        && exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS kv ("
                                   " key TEXT PRIMARY KEY NOT NULL,"
                                   " kind INTEGER NOT NULL,"
                                   " value)"))
        // AUTOINCREMENT: an id is never handed out twice, so an id read before
        // a removal can never name an element appended after it.
        && exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS kv_list ("
                                   " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                   " key TEXT NOT NULL,"
                                   " tag TEXT,"
                                   " item TEXT NOT NULL)"))
        && exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS kv_list_key ON kv_list (key, id)"))
        // The catalogue, one row per product in catalogue order: what a till
        // needs of every product at start-up is read from the narrow table;
        // the whole record only when the product is used. AUTOINCREMENT: a
        // position is never handed out twice, so a catalogue read before its
        // rows were replaced never fetches another product's record.
        && exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS catalogue_product ("
                                   " position INTEGER PRIMARY KEY AUTOINCREMENT,"
                                   " id INTEGER,"
                                   " pinned INTEGER NOT NULL,"
                                   " price REAL NOT NULL,"
                                   " parent INTEGER,"
                                   " barcode TEXT,"
                                   " ar_key TEXT,"
                                   " en_key TEXT,"
                                   " barcode_key TEXT)"))
        && exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS catalogue_record ("
                                   " position INTEGER PRIMARY KEY,"
                                   " record TEXT NOT NULL)"));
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

QVariant column(sqlite3_stmt *row, int i)
{
    switch (sqlite3_column_type(row, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(row, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(row, i));
    case SQLITE_NULL: return QVariant();
    default: return QVariant(textColumn(row, i));
    }
}

bool loadValues(QHash<QString, QVariant> &values)
{
    // Read through SQLite itself: the texts come as they are kept (UTF-8),
    // and QString decodes a large one (a catalogue's category links) several
    // times faster than the driver's road through UTF-16.
    sqlite3 *db = sqliteOf(connection());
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
        if (kind < int(Kind::Int) || kind > int(Kind::Text)) {
            qCWarning(lcStore) << "skipping a stored value of unknown kind under" << key;
            continue;
        }
        values.insert(key, fromColumn(Kind(kind), column(q, 2)));
    }
    if (rc != SQLITE_DONE)
        qCCritical(lcStore) << "cannot read the local store" << sqlite3_errmsg(db);
    sqlite3_finalize(q);
    return rc == SQLITE_DONE;
}

bool loadLists(QHash<QString, QList<AppLocalStorage::ListElement>> &lists)
{
    QSqlDatabase db = connection();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT key, id, tag, item FROM kv_list ORDER BY id"))) {
        qCCritical(lcStore) << "cannot read the local store's lists" << sqlError(q);
        return false;
    }
    while (q.next())
        lists[q.value(0).toString()].append({q.value(1).toLongLong(), q.value(3).toString(), q.value(2).toString()});
    return true;
}

// Runs `work` inside one transaction; commits when it returns true, else
// rolls back. Nothing in memory changes here: callers update it after a commit.
template <typename Work>
bool inTransaction(const char *what, const QString &key, Work &&work)
{
    QSqlDatabase db = connection();
    if (!db.transaction()) {
        qCWarning(lcStore) << what << "failed for key" << key << db.lastError().text();
        return false;
    }
    if (work(db) && db.commit())
        return true;
    qCWarning(lcStore) << what << "failed for key" << key << db.lastError().text();
    db.rollback();
    return false;
}

bool insertListRow(QSqlDatabase &db, const QString &key, const QString &item, const QString &tag, qint64 *id)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO kv_list (key, tag, item) VALUES (?, ?, ?)"));
    q.addBindValue(key);
    q.addBindValue(tag.isEmpty() ? QVariant() : QVariant(tag));
    q.addBindValue(item);
    if (!q.exec()) {
        qCWarning(lcStore) << "list append failed for key" << key << sqlError(q);
        return false;
    }
    *id = q.lastInsertId().toLongLong();
    return true;
}

bool deleteRows(QSqlDatabase &db, const char *table, const QString &key)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE key = ?").arg(QLatin1String(table)));
    q.addBindValue(key);
    if (!q.exec()) {
        qCWarning(lcStore) << "delete failed for key" << key << sqlError(q);
        return false;
    }
    return true;
}

// The elements of a list that is still kept as one JSON text.
QStringList splitListText(const QString &key, const QVariant &value)
{
    const auto list = SafeJson::parse(value.toString());
    if (value.typeId() != QMetaType::QString || list.is_discarded() || !list.is_array())
        throw StorageError("the stored value is not a JSON list: " + key.toStdString());
    QStringList items;
    for (const auto &element : list)
        items.append(QString::fromStdString(element.dump()));
    return items;
}

// Moves a list kept as one JSON text into rows (once, on first use as a
// list). Throws StorageError when the text is not a JSON list; returns false
// when the write failed (the text then stays as it was).
bool ensureRows(const QString &key)
{
    auto &s = state();
    const auto it = s.values.constFind(key);
    if (it == s.values.constEnd())
        return true;
    const QStringList items = splitListText(key, *it);
    QList<AppLocalStorage::ListElement> elements;
    const bool ok = inTransaction("list conversion", key, [&](QSqlDatabase &db) {
        for (const QString &item : items) {
            qint64 id = 0;
            if (!insertListRow(db, key, item, {}, &id))
                return false;
            elements.append({id, item, {}});
        }
        return deleteRows(db, "kv", key);
    });
    if (!ok)
        return false;
    s.values.remove(key);
    if (!elements.isEmpty())
        s.lists.insert(key, elements);
    return true;
}

} // namespace

bool AppLocalStorage::init(const QString &filePath)
{
    close();
    const QString path = filePath.isEmpty()
        ? QDir(AppSettings::current().dataPath()).filePath(kDefaultFile)
        : filePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    makePrivate(path);

    QHash<QString, QVariant> values;
    QHash<QString, QList<ListElement>> lists;
    const bool ok = openDatabase(path) && loadValues(values) && loadLists(lists);
    if (!ok) {
        close();
        return false;
    }
    auto &s = state();
    s.values = std::move(values);
    s.lists = std::move(lists);
    s.open = true;
    qCInfo(lcStore) << "local store opened:" << path;
    return true;
}

void AppLocalStorage::close()
{
    auto &s = state();
    s.open = false;
    s.values.clear();
    s.lists.clear();
    for (sqlite3_stmt *st : std::as_const(s.statements))
        sqlite3_finalize(st);
    s.statements.clear();
    if (QSqlDatabase::contains(kConnection)) {
        {
            QSqlDatabase db = connection();
            db.close();
        }
        QSqlDatabase::removeDatabase(kConnection);
    }
}

bool AppLocalStorage::isOpen()
{
    return state().open;
}

QVariant AppLocalStorage::getData(const QString &key)
{
    const auto &s = state();
    const auto list = s.lists.constFind(key);
    if (list == s.lists.constEnd())
        return s.values.value(key);
    qsizetype size = 2;
    for (const ListElement &e : *list)
        size += e.item.size() + 1;
    QString text;
    text.reserve(size);
    text += QLatin1Char('[');
    for (const ListElement &e : *list) {
        if (text.size() > 1)
            text += QLatin1Char(',');
        text += e.item;
    }
    text += QLatin1Char(']');
    return text;
}

bool AppLocalStorage::getBool(const QString &key, bool fallback)
{
    const QVariant v = getData(key);
    if (!v.isValid())
        return fallback;
    if (v.typeId() != QMetaType::Bool)
        throw StorageError("stored value is not a boolean: " + key.toStdString());
    return v.toBool();
}

qint64 AppLocalStorage::getInt(const QString &key, qint64 fallback)
{
    const QVariant v = getData(key);
    if (!v.isValid())
        return fallback;
    if (v.typeId() != QMetaType::LongLong)
        throw StorageError("stored value is not an integer: " + key.toStdString());
    return v.toLongLong();
}

QString AppLocalStorage::getText(const QString &key, const QString &fallback)
{
    const QVariant v = getData(key);
    if (!v.isValid())
        return fallback;
    if (v.typeId() != QMetaType::QString)
        throw StorageError("stored value is not a text: " + key.toStdString());
    return v.toString();
}

bool AppLocalStorage::saveData(const QString &key, const QVariant &value)
{
    const auto stored = toStored(value); // refuses before anything changes
    const auto &[kind, column] = stored;
    auto &s = state();
    if (!s.open)
        return false;

    const auto write = [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO kv (key, kind, value) VALUES (?, ?, ?)"));
        q.addBindValue(key);
        q.addBindValue(int(stored.first));
        // Bind a null text as an empty one so an empty text stays a text.
        const QVariant &column = stored.second;
        q.addBindValue(stored.first == Kind::Text && column.toString().isNull() ? QVariant(QStringLiteral("")) : column);
        if (!q.exec()) {
            qCWarning(lcStore) << "write failed for key" << key << sqlError(q);
            return false;
        }
        return true;
    };
    QSqlDatabase db = connection();
    // A list kept in rows is replaced whole: rows and value change together.
    const bool ok = s.lists.contains(key)
        ? inTransaction("write", key, [&](QSqlDatabase &tx) { return deleteRows(tx, "kv_list", key) && write(tx); })
        : write(db);
    if (!ok)
        return false; // the old value stays in force, in memory as on disk
    s.lists.remove(key);
    s.values.insert(key, fromColumn(kind, column));
    return true;
}

bool AppLocalStorage::saveDataWith(const QList<std::pair<QString, QVariant>> &values,
                                   const std::function<bool()> &work)
{
    QList<std::pair<Kind, QVariant>> stored;
    for (const auto &[key, value] : values)
        stored.append(toStored(value)); // refuses before anything changes
    auto &s = state();
    if (!s.open)
        return false;
    const QString what = values.isEmpty() ? QStringLiteral("(rows)") : values.first().first;
    const bool ok = inTransaction("write", what, [&](QSqlDatabase &db) {
        if (!work())
            return false;
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QString &key = values[i].first;
            const auto &[kind, column] = stored[i];
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT OR REPLACE INTO kv (key, kind, value) VALUES (?, ?, ?)"));
            q.addBindValue(key);
            q.addBindValue(int(kind));
            q.addBindValue(kind == Kind::Text && column.toString().isNull() ? QVariant(QStringLiteral("")) : column);
            if (!q.exec() || (s.lists.contains(key) && !deleteRows(db, "kv_list", key))) {
                qCWarning(lcStore) << "write failed for key" << key << sqlError(q);
                return false;
            }
        }
        return true;
    });
    if (!ok)
        return false;
    for (qsizetype i = 0; i < values.size(); ++i) {
        s.lists.remove(values[i].first);
        s.values.insert(values[i].first, fromColumn(stored[i].first, stored[i].second));
    }
    return true;
}

sqlite3 *AppLocalStorage::nativeHandle()
{
    return state().open ? sqliteOf(connection()) : nullptr;
}

sqlite3_stmt *AppLocalStorage::cachedStatement(const char *sql)
{
    auto &s = state();
    const QByteArray key(sql);
    if (sqlite3_stmt *st = s.statements.value(key))
        return st;
    sqlite3 *db = nativeHandle();
    if (!db)
        return nullptr;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        qCWarning(lcStore) << "store statement failed:" << sql << sqlite3_errmsg(db);
        sqlite3_finalize(st);
        return nullptr;
    }
    s.statements.insert(key, st);
    return st;
}

bool AppLocalStorage::saveJson(const QString &key, const nlohmann::ordered_json &map)
{
    if (!map.is_object())
        throw StorageError("only maps are stored as JSON");
    return saveData(key, QString::fromStdString(map.dump()));
}

bool AppLocalStorage::removeData(const QString &key)
{
    auto &s = state();
    if (!s.open)
        return false;
    const bool ok = inTransaction("remove", key, [&](QSqlDatabase &db) {
        return deleteRows(db, "kv", key) && deleteRows(db, "kv_list", key);
    });
    if (!ok)
        return false;
    s.values.remove(key);
    s.lists.remove(key);
    return true;
}

QList<AppLocalStorage::ListElement> AppLocalStorage::getList(const QString &key)
{
    if (state().values.contains(key) && !ensureRows(key))
        throw StorageError("the stored list could not be opened: " + key.toStdString());
    return state().lists.value(key);
}

std::optional<qint64> AppLocalStorage::appendToList(const QString &key, const QString &item, const QString &tag)
{
    // The list is read back as "[" + elements + "]", so each must be JSON.
    if (!nlohmann::ordered_json::accept(item.toStdString()))
        throw StorageError("a list element must be a JSON text: " + key.toStdString());
    auto &s = state();
    if (!s.open || !ensureRows(key))
        return std::nullopt;
    qint64 id = 0;
    if (!inTransaction("list append", key, [&](QSqlDatabase &db) { return insertListRow(db, key, item, tag, &id); }))
        return std::nullopt;
    s.lists[key].append({id, item, tag});
    return id;
}

bool AppLocalStorage::removeFromList(const QString &key, const QList<qint64> &ids)
{
    auto &s = state();
    if (!s.open)
        return false;
    if (ids.isEmpty())
        return true;
    const bool ok = inTransaction("list removal", key, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("DELETE FROM kv_list WHERE key = ? AND id = ?"));
        for (const qint64 id : ids) {
            q.bindValue(0, key);
            q.bindValue(1, id);
            if (!q.exec()) {
                qCWarning(lcStore) << "list removal failed for key" << key << sqlError(q);
                return false;
            }
        }
        return true;
    });
    if (!ok)
        return false;
    const auto it = s.lists.find(key);
    if (it != s.lists.end()) {
        const QSet<qint64> gone(ids.cbegin(), ids.cend());
        it->removeIf([&](const ListElement &e) { return gone.contains(e.id); });
        if (it->isEmpty())
            s.lists.erase(it);
    }
    return true;
}

std::optional<qint64> AppLocalStorage::moveListElement(const QString &fromKey, qint64 id, const QString &toKey,
                                                      const QString &item, const QString &tag)
{
    if (!nlohmann::ordered_json::accept(item.toStdString()))
        throw StorageError("a list element must be a JSON text: " + toKey.toStdString());
    auto &s = state();
    if (!s.open || !ensureRows(fromKey) || !ensureRows(toKey))
        return std::nullopt;
    const auto from = s.lists.find(fromKey);
    if (from == s.lists.end()
        || std::none_of(from->cbegin(), from->cend(), [id](const ListElement &e) { return e.id == id; }))
        return std::nullopt;
    qint64 newId = 0;
    const bool ok = inTransaction("list move", fromKey, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("DELETE FROM kv_list WHERE key = ? AND id = ?"));
        q.addBindValue(fromKey);
        q.addBindValue(id);
        if (!q.exec() || q.numRowsAffected() != 1) {
            qCWarning(lcStore) << "list move failed for key" << fromKey << sqlError(q);
            return false;
        }
        return insertListRow(db, toKey, item, tag, &newId);
    });
    if (!ok)
        return std::nullopt;
    from->removeIf([id](const ListElement &e) { return e.id == id; });
    if (from->isEmpty())
        s.lists.erase(from);
    s.lists[toKey].append({newId, item, tag});
    return newId;
}

std::optional<nlohmann::ordered_json> AppLocalStorage::getMap()
{
    const QVariant v = getData(StorageKeys::user);
    if (!v.isValid())
        return std::nullopt;
    if (v.typeId() != QMetaType::QString)
        throw StorageError("the stored user is not a text");
    auto map = SafeJson::parse(v.toString());
    if (map.is_discarded() || !map.is_object())
        throw StorageError("the stored user is not a JSON map");
    return map;
}

bool AppLocalStorage::saveMap(const nlohmann::ordered_json &map)
{
    return saveJson(StorageKeys::user, map);
}
