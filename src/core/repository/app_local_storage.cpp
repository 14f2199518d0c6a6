#include "core/model/safe_json.h"
#include "core/repository/app_local_storage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSet>
#include <QSqlQuery>
#include <fcntl.h>
#include <limits>
#include <sqlite3.h>
#include <unistd.h>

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
    // The file the store was opened on (a read-back opens it again).
    QString path;
    // The record kept beside the file (AppLocalStorage::mark), as last written.
    nlohmann::ordered_json mark = nlohmann::ordered_json::object();
    quint64 markSeq = 0; // the number of the mark's newest slot
    // Every list id handed out before this opening is below it (the mark's
    // "list_ids_below" as found); appends go on above it.
    qint64 idsBelowAtOpening = 0;
};

// The SQLite result code of the last statement that failed while opening:
// it tells a busy file (another copy holds it) from a damaged or foreign one.
int g_openError = SQLITE_OK;

std::function<void(const AppLocalStorage::Opening &)> &damageSink()
{
    static std::function<void(const AppLocalStorage::Opening &)> sink;
    return sink;
}

// How a write ended. Unknown: its commit failed, yet its frames may have
// reached the file (only their sync failed), so a restart could find it.
// Damaged: it stopped on a damaged page of the file and changed nothing.
enum class Written { Yes, No, Unknown, Damaged };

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
        bool ok = false;
        const int code = q.lastError().nativeErrorCode().toInt(&ok);
        g_openError = ok ? code : SQLITE_ERROR;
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

sqlite3 *sqliteOf(const QSqlDatabase &db);

// The cashier's pins, by product id, apart from the catalogue's rows so that
// replacing the rows leaves them. A store made before keeps its pins in the
// rows: they are copied once, in the step that makes the table. Its rows say
// what the cashier last chose, unpins too (a refresh carried them over
// whatever the back office sent), so every row's pin is copied, a product's
// first row by position answering for it as it did in a refresh.
bool keepPinsApart(QSqlDatabase &db)
{
    QSqlQuery exists(db);
    if (!exists.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'catalogue_pin'"))) {
        qCWarning(lcStore) << "store statement failed:" << sqlError(exists);
        g_openError = SQLITE_ERROR;
        return false;
    }
    if (exists.next())
        return true;
    exists.finish();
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
        g_openError = rc;
        return false;
    }
    return true;
}

// FNV-1a of the bytes, going on from `h`: the checks of the list rows and
// of the mark's slots. Stable across versions, and fast enough to check
// every row at opening.
constexpr quint64 kFnvOffset = 14695981039346656037ull;
constexpr quint64 kFnvPrime = 1099511628211ull;
quint64 fnv1a(const QByteArray &bytes, quint64 h = kFnvOffset)
{
    for (const char c : bytes) {
        h ^= quint8(c);
        h *= kFnvPrime;
    }
    return h;
}

// A check of a list row as written (its key, tag and text), kept beside it:
// a row whose bytes change on the disk where the file format does not look
// (the text of a cell, an overflow page) no longer matches it.
qint64 rowCheck(const QString &key, const QString &tag, const QString &item)
{
    quint64 h = kFnvOffset;
    for (const QString *part : {&key, &tag, &item}) {
        h = fnv1a(part->toUtf8(), h);
        h ^= 0xff; // keeps "ab" + "c" apart from "a" + "bc"
        h *= kFnvPrime;
    }
    return qint64(h);
}

// A store made before rows carried their check gets the column; its rows
// stay unchecked (NULL).
bool checkListRows(QSqlDatabase &db)
{
    QSqlQuery columns(db);
    if (!columns.exec(QStringLiteral("SELECT 1 FROM pragma_table_info('kv_list') WHERE name = 'sum'"))) {
        qCWarning(lcStore) << "store statement failed:" << sqlError(columns);
        g_openError = SQLITE_ERROR;
        return false;
    }
    if (columns.next())
        return true;
    columns.finish();
    return exec(db, QStringLiteral("ALTER TABLE kv_list ADD COLUMN sum INTEGER"));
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
        && checkListRows(db)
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
                                   " record TEXT NOT NULL)"))
        && keepPinsApart(db);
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
    if (rc != SQLITE_DONE) {
        qCCritical(lcStore) << "cannot read the local store" << sqlite3_errmsg(db);
        g_openError = rc;
    }
    sqlite3_finalize(q);
    return rc == SQLITE_DONE;
}

// Reads every list element. A read that stops before the end (a damaged
// page) fails the whole load, never hands over the part before it; the rows
// read are counted against the table's own count, which SQLite takes from
// the index, so a damaged index shows too.
bool loadLists(QHash<QString, QList<AppLocalStorage::ListElement>> &lists)
{
    sqlite3 *db = sqliteOf(connection());
    sqlite3_stmt *q = nullptr;
    if (!db || sqlite3_prepare_v2(db, "SELECT key, id, tag, item, sum FROM kv_list ORDER BY id", -1, &q, nullptr) != SQLITE_OK) {
        qCCritical(lcStore) << "cannot read the local store's lists" << (db ? sqlite3_errmsg(db) : "no connection");
        g_openError = db ? sqlite3_errcode(db) : SQLITE_ERROR;
        sqlite3_finalize(q);
        return false;
    }
    qint64 rows = 0;
    int rc;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        ++rows;
        AppLocalStorage::ListElement element{sqlite3_column_int64(q, 1), textColumn(q, 3), textColumn(q, 2)};
        const QString key = textColumn(q, 0);
        if (sqlite3_column_type(q, 4) != SQLITE_NULL
            && sqlite3_column_int64(q, 4) != rowCheck(key, element.tag, element.item)) {
            qCCritical(lcStore) << "a row of the list" << key << "was changed on the disk:" << element.id;
            element.damaged = true;
        }
        lists[key].append(std::move(element));
    }
    sqlite3_finalize(q);
    if (rc != SQLITE_DONE) {
        qCCritical(lcStore) << "the local store's lists cannot be read whole:" << sqlite3_errmsg(db);
        g_openError = rc;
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
        g_openError = SQLITE_CORRUPT;
        return false;
    }
    return true;
}

// Whether the last statement on the connection stopped on a damaged file.
bool isDamage(const QSqlDatabase &db)
{
    sqlite3 *handle = sqliteOf(db);
    const int code = handle ? sqlite3_errcode(handle) & 0xff : SQLITE_OK;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// Runs `work` inside one transaction; commits when it returns true, else
// rolls back. Nothing in memory changes here: callers update it after a
// commit, or read the store back after an Unknown.
template <typename Work>
Written inTransaction(const char *what, const QString &key, Work &&work)
{
    QSqlDatabase db = connection();
    if (!db.transaction()) {
        qCWarning(lcStore) << what << "failed for key" << key << db.lastError().text();
        return Written::No;
    }
    if (!work(db)) {
        qCWarning(lcStore) << what << "failed for key" << key << db.lastError().text();
        // Asked before the rollback, which answers for itself.
        const bool damaged = isDamage(db);
        db.rollback();
        return damaged ? Written::Damaged : Written::No;
    }
    if (db.commit())
        return Written::Yes;
    qCWarning(lcStore) << what << "for key" << key << "ended with an unknown outcome:" << db.lastError().text();
    db.rollback();
    return Written::Unknown;
}

bool insertListRow(QSqlDatabase &db, const QString &key, const QString &item, const QString &tag, qint64 *id)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO kv_list (key, tag, item, sum) VALUES (?, ?, ?, ?)"));
    q.addBindValue(key);
    q.addBindValue(tag.isEmpty() ? QVariant() : QVariant(tag));
    q.addBindValue(item);
    q.addBindValue(rowCheck(key, tag, item));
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

bool readBack();
void reserveListIds(qsizetype count);
bool carryListIdsOn(QSqlDatabase &db);
template <typename Write>
auto writeAgainAfterDamage(Write &&write) -> decltype(write());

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
    reserveListIds(items.size());
    QList<AppLocalStorage::ListElement> elements;
    const Written written = inTransaction("list conversion", key, [&](QSqlDatabase &db) {
        if (!carryListIdsOn(db))
            return false;
        for (const QString &item : items) {
            qint64 id = 0;
            if (!insertListRow(db, key, item, {}, &id))
                return false;
            elements.append({id, item, {}});
        }
        return deleteRows(db, "kv", key);
    });
    if (written == Written::Unknown)
        return readBack() && !state().values.contains(key);
    if (written == Written::Damaged)
        return writeAgainAfterDamage([&] { return ensureRows(key); });
    if (written == Written::No)
        return false;
    s.values.remove(key);
    if (!elements.isEmpty())
        s.lists.insert(key, elements);
    return true;
}

// ---- The mark beside the store ---------------------------------------------

// Every list id handed out is below the mark's "list_ids_below"; it is
// raised by this many at a time, so the mark is rewritten once per so many
// appends, and a store that lost its last rows (a salvage, a cut log) goes
// on above every id it ever gave.
constexpr qint64 kListIdReserve = 1024;
const char *const kListIdsBelow = "list_ids_below";

QString markPath(const QString &store)
{
    return store + QStringLiteral("-mark");
}

// The mark file holds two slots written in turn, each with a sequence
// number and a check of its text: a write torn by a power cut leaves the
// other slot whole, and the newest whole slot is the mark. Writing one slot
// in place costs one data sync (no rename, no folder sync).
constexpr qsizetype kMarkSlot = 16384;
constexpr qsizetype kMarkHead = 24; // "ZMK1", sequence (8), length (4), check (8)

quint64 markCheck(const QByteArray &text)
{
    return fnv1a(text);
}

template <typename T>
T fromLittleEndian(const char *at)
{
    T value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value |= T(quint8(at[i])) << (8 * i);
    return value;
}

template <typename T>
void toLittleEndian(char *at, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        at[i] = char((value >> (8 * i)) & 0xff);
}

// The newest whole slot of the mark file: its text and sequence number.
std::optional<std::pair<QByteArray, quint64>> newestMarkSlot(const QByteArray &file)
{
    std::optional<std::pair<QByteArray, quint64>> newest;
    for (qsizetype slot = 0; slot + kMarkHead <= file.size() && slot < 2 * kMarkSlot; slot += kMarkSlot) {
        const char *head = file.constData() + slot;
        if (std::memcmp(head, "ZMK1", 4) != 0)
            continue;
        const auto seq = fromLittleEndian<quint64>(head + 4);
        const auto length = qsizetype(fromLittleEndian<quint32>(head + 12));
        if (length > kMarkSlot - kMarkHead || slot + kMarkHead + length > file.size())
            continue;
        const QByteArray text = file.mid(slot + kMarkHead, length);
        if (markCheck(text) != fromLittleEndian<quint64>(head + 16))
            continue;
        if (!newest || seq > newest->second)
            newest = std::pair{text, seq};
    }
    return newest;
}

// The mark and its sequence number (0: none yet).
std::pair<nlohmann::ordered_json, quint64> readMark(const QString &store)
{
    QFile file(markPath(store));
    if (!file.exists())
        return {nlohmann::ordered_json::object(), 0};
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.read(2 * kMarkSlot) : QByteArray();
    const auto newest = newestMarkSlot(bytes);
    auto mark = newest ? SafeJson::parse(newest->first) : nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    if (mark.is_discarded() || !mark.is_object()) {
        // Lost: the store goes on from what it holds itself.
        qCCritical(lcStore) << "the store's mark is not readable:" << markPath(store);
        return {nlohmann::ordered_json::object(), newest ? newest->second : 0};
    }
    return {mark, newest->second};
}

// Writes the mark as number `seq` into its slot and syncs it.
bool writeMark(const QString &store, const nlohmann::ordered_json &mark, quint64 seq)
{
    const QByteArray text = QByteArray::fromStdString(mark.dump());
    if (text.size() > kMarkSlot - kMarkHead) {
        qCCritical(lcStore) << "the store's mark has grown too large to be kept";
        return false;
    }
    QByteArray slot(kMarkHead, '\0');
    std::memcpy(slot.data(), "ZMK1", 4);
    toLittleEndian<quint64>(slot.data() + 4, seq);
    toLittleEndian<quint32>(slot.data() + 12, quint32(text.size()));
    toLittleEndian<quint64>(slot.data() + 16, markCheck(text));
    slot += text;
    const QByteArray path = QFile::encodeName(markPath(store));
    const bool fresh = !QFileInfo::exists(markPath(store));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        qCCritical(lcStore) << "the store's mark cannot be written:" << strerror(errno);
        return false;
    }
    const off_t at = off_t(seq % 2) * kMarkSlot;
    qsizetype done = 0;
    while (done < slot.size()) {
        const ssize_t n = ::pwrite(fd, slot.constData() + done, size_t(slot.size() - done), at + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    const bool written = done == slot.size() && ::fdatasync(fd) == 0;
    if (!written)
        qCCritical(lcStore) << "the store's mark cannot be written:" << strerror(errno);
    ::close(fd);
    if (written && fresh) {
        // A new file's name reaches the disk with its folder.
        const QByteArray folder = QFile::encodeName(QFileInfo(store).absolutePath());
        if (const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return written;
}

// The last list id SQLite handed out (it never gives one at or below it).
qint64 listSequence(sqlite3 *db)
{
    sqlite3_stmt *q = nullptr;
    qint64 seq = 0;
    if (db && sqlite3_prepare_v2(db, "SELECT seq FROM sqlite_sequence WHERE name = 'kv_list'", -1, &q, nullptr) == SQLITE_OK
        && sqlite3_step(q) == SQLITE_ROW)
        seq = sqlite3_column_int64(q, 0);
    sqlite3_finalize(q);
    return seq;
}

// Inside a write that appends list rows: the next id goes above every id
// the mark said at opening was handed out, whatever the file lost since
// (done with the append, so opening never needs a write that a full disk
// could refuse).
bool carryListIdsOn(QSqlDatabase &db)
{
    const qint64 floor = state().idsBelowAtOpening - 1;
    if (floor <= 0 || listSequence(sqliteOf(db)) >= floor)
        return true;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = 'kv_list'"));
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('kv_list', ?)"));
    insert.addBindValue(floor);
    if (q.exec() && insert.exec())
        return true;
    qCWarning(lcStore) << "the list ids could not be carried on:" << sqlError(insert);
    return false;
}

// Before `count` list rows are appended: the mark is raised first when they
// would reach it, so no id is handed out that the mark does not cover.
void reserveListIds(qsizetype count)
{
    auto &s = state();
    const qint64 seq = std::max(listSequence(sqliteOf(connection())), s.idsBelowAtOpening - 1);
    const auto below = s.mark.find(kListIdsBelow);
    if (below != s.mark.end() && below->is_number_integer() && seq + count < below->get<qint64>())
        return;
    if (!AppLocalStorage::saveMark(kListIdsBelow, seq + count + kListIdReserve))
        qCCritical(lcStore) << "the list ids handed out could not be marked beside the store";
}

// ---- Opening, a damaged store, reading back --------------------------------

// What could be read of a damaged store: every row before and after the
// damage (each table is read from both ends).
struct Salvage
{
    struct Value
    {
        qint64 kind;
        QVariant value;
    };
    QMap<QString, Value> values;
    QMap<qint64, std::pair<QString, AppLocalStorage::ListElement>> listRows; // id -> key, element
    QMap<qint64, QVariant> listChecks; // id -> the row's check as found (kept: a changed row stays known)
    bool whole = true;
};

// Runs `sql` over `db` and hands each row to `row`; false when the read
// stopped before the end.
template <typename Row>
bool scan(sqlite3 *db, const char *sql, Row &&row)
{
    sqlite3_stmt *q = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) != SQLITE_OK) {
        sqlite3_finalize(q);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW)
        row(q);
    sqlite3_finalize(q);
    return rc == SQLITE_DONE;
}

Salvage salvageFrom(const QString &aside)
{
    Salvage out;
    // Read from a scratch copy: opening the file kept aside would let SQLite
    // write into it (its log folded in at closing), and it stays as found.
    const QString scratch = aside + QStringLiteral(".reading");
    QFile::remove(scratch);
    QFile::remove(scratch + QStringLiteral("-wal"));
    if (!QFile::copy(aside, scratch)
        || (QFileInfo::exists(aside + QStringLiteral("-wal"))
            && !QFile::copy(aside + QStringLiteral("-wal"), scratch + QStringLiteral("-wal")))) {
        qCCritical(lcStore) << "the damaged store could not be copied for reading";
        out.whole = false;
        QFile::remove(scratch);
        return out;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(scratch.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        const auto value = [&out](sqlite3_stmt *q) {
            const QString key = textColumn(q, 0);
            if (!out.values.contains(key))
                out.values.insert(key, {sqlite3_column_int64(q, 1), column(q, 2)});
        };
        const auto element = [&out](sqlite3_stmt *q) {
            const qint64 id = sqlite3_column_int64(q, 0);
            if (!out.listRows.contains(id)) {
                out.listRows.insert(id, {textColumn(q, 1), {id, textColumn(q, 3), textColumn(q, 2)}});
                out.listChecks.insert(id, column(q, 4));
            }
        };
        const bool valuesWhole = scan(db, "SELECT key, kind, value FROM kv ORDER BY rowid", value);
        if (!valuesWhole)
            scan(db, "SELECT key, kind, value FROM kv ORDER BY rowid DESC", value);
        // A store made before rows carried their check has no such column.
        sqlite3_stmt *probe = nullptr;
        const bool checked = sqlite3_prepare_v2(db, "SELECT sum FROM kv_list LIMIT 0", -1, &probe, nullptr) == SQLITE_OK;
        sqlite3_finalize(probe);
        const bool listsWhole =
            scan(db, checked ? "SELECT id, key, tag, item, sum FROM kv_list ORDER BY id" : "SELECT id, key, tag, item, NULL FROM kv_list ORDER BY id", element);
        if (!listsWhole)
            scan(db, checked ? "SELECT id, key, tag, item, sum FROM kv_list ORDER BY id DESC" : "SELECT id, key, tag, item, NULL FROM kv_list ORDER BY id DESC", element);
        out.whole = valuesWhole && listsWhole;
    } else {
        out.whole = false;
    }
    sqlite3_close(db);
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(scratch + QLatin1String(suffix));
    return out;
}

// Renames the damaged store (and the files SQLite keeps beside it) to a name
// no file has, next to it; the path it now has, or none when it could not be
// moved (it is then left where it was).
QString keepAside(const QString &path)
{
    const QFileInfo info(path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QStringList companions{QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
    for (int n = 0; n < 100; ++n) {
        const QString aside = info.dir().filePath(info.completeBaseName() + QStringLiteral(".damaged-") + stamp
                                                  + (n > 0 ? QStringLiteral("-%1").arg(n) : QString())
                                                  + QLatin1Char('.') + info.suffix());
        if (QFileInfo::exists(aside)
            || std::any_of(companions.cbegin(), companions.cend(),
                           [&](const QString &c) { return QFileInfo::exists(aside + c); }))
            continue;
        if (!QFile::rename(path, aside))
            return {};
        for (const QString &c : companions) {
            if (!QFileInfo::exists(path + c) || QFile::rename(path + c, aside + c))
                continue;
            // A log left beside a new store would be played into it: put everything back.
            qCCritical(lcStore) << "the damaged store's" << c << "file could not be moved";
            for (const QString &moved : companions)
                if (QFileInfo::exists(aside + moved))
                    QFile::rename(aside + moved, path + moved);
            QFile::rename(aside, path);
            return {};
        }
        return aside;
    }
    return {};
}

// Writes what was read of a damaged store into the new one, element ids
// kept. The catalogue's bookkeeping is left out: its rows are not carried
// over, and the next load fetches them again.
bool restore(const Salvage &salvage)
{
    if (salvage.values.isEmpty() && salvage.listRows.isEmpty())
        return true;
    const Written written = inTransaction("restore", QStringLiteral("(all)"), [&](QSqlDatabase &db) {
        QSqlQuery value(db);
        value.prepare(QStringLiteral("INSERT OR REPLACE INTO kv (key, kind, value) VALUES (?, ?, ?)"));
        for (auto it = salvage.values.cbegin(); it != salvage.values.cend(); ++it) {
            if (it.key() == StorageKeys::totalCount || it.key() == StorageKeys::page)
                continue;
            value.bindValue(0, it.key());
            value.bindValue(1, it->kind);
            value.bindValue(2, it->value);
            if (!value.exec())
                return false;
        }
        QSqlQuery row(db);
        row.prepare(QStringLiteral("INSERT INTO kv_list (id, key, tag, item, sum) VALUES (?, ?, ?, ?, ?)"));
        for (const auto &[key, element] : salvage.listRows) {
            row.bindValue(0, element.id);
            row.bindValue(1, key);
            row.bindValue(2, element.tag.isEmpty() ? QVariant() : QVariant(element.tag));
            row.bindValue(3, element.item);
            row.bindValue(4, salvage.listChecks.value(element.id));
            if (!row.exec())
                return false;
        }
        return true;
    });
    return written == Written::Yes;
}

// Opens the file and loads what it holds into memory; false (and closed)
// when it cannot, g_openError telling why.
bool load(const QString &path, const Salvage *salvage = nullptr)
{
    g_openError = SQLITE_OK;
    QHash<QString, QVariant> values;
    QHash<QString, QList<AppLocalStorage::ListElement>> lists;
    auto [mark, markSeq] = readMark(path);
    const bool ok = openDatabase(path) && (!salvage || restore(*salvage)) && loadValues(values) && loadLists(lists);
    if (!ok) {
        AppLocalStorage::close();
        return false;
    }
    auto &s = state();
    s.idsBelowAtOpening = mark.contains(kListIdsBelow) && mark[kListIdsBelow].is_number_integer()
                              ? mark[kListIdsBelow].get<qint64>()
                              : 0;
    s.mark = std::move(mark);
    s.markSeq = markSeq;
    s.values = std::move(values);
    s.lists = std::move(lists);
    s.path = path;
    s.open = true;
    return true;
}

// A write whose outcome is unknown is settled the way a restart would settle
// it: the store is opened afresh from its file. A commit whose frames reached
// the file is found there; one whose frames did not is dropped for good
// (closing folds only committed frames into the file). From then on memory
// and file agree, and the caller looks for its change. False when the store
// cannot be opened again; it then stays closed.
bool readBack()
{
    const QString path = state().path;
    qCWarning(lcStore) << "reading the store back after a write of unknown outcome";
    const AppLocalStorage::Opening opened = AppLocalStorage::open(path);
    if (opened.outcome == AppLocalStorage::Opening::Outcome::Damaged && damageSink())
        damageSink()(opened);
    return opened.outcome == AppLocalStorage::Opening::Outcome::Opened
        || opened.outcome == AppLocalStorage::Opening::Outcome::Damaged;
}

// A write that stopped on a damaged page: the store is set aside and what
// can be read of it goes into a new one, as when the damage is found at
// opening, and the cashier is told.
bool setAsideDamaged()
{
    const QString path = state().path;
    qCCritical(lcStore) << "a write found the local store damaged";
    AppLocalStorage::close();
    const AppLocalStorage::Opening opened = AppLocalStorage::openDamaged(path);
    if (opened.outcome == AppLocalStorage::Opening::Outcome::Damaged && damageSink())
        damageSink()(opened);
    return opened.outcome == AppLocalStorage::Opening::Outcome::Damaged;
}

// After a write stopped on a damaged page: the store set aside, the write
// made again in the new one, once (a new store that fails it too is not
// set aside in turn).
bool g_writingAgain = false;
template <typename Write>
auto writeAgainAfterDamage(Write &&write) -> decltype(write())
{
    if (g_writingAgain || !setAsideDamaged())
        return {};
    g_writingAgain = true;
    auto result = write();
    g_writingAgain = false;
    return result;
}

// The id above every element the store holds now.
qint64 highestListId()
{
    qint64 highest = 0;
    for (const auto &list : std::as_const(state().lists))
        if (!list.isEmpty())
            highest = std::max(highest, list.constLast().id);
    return highest;
}

} // namespace

AppLocalStorage::Opening AppLocalStorage::open(const QString &filePath)
{
    close();
    const QString path = filePath.isEmpty()
        ? QDir(AppSettings::current().dataPath()).filePath(kDefaultFile)
        : filePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    makePrivate(path);

    Opening result;
    if (load(path)) {
        qCInfo(lcStore) << "local store opened:" << path;
        result.outcome = Opening::Outcome::Opened;
        return result;
    }
    const int code = g_openError & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
        qCCritical(lcStore) << "the local store is held by another copy of the program:" << path;
        result.outcome = Opening::Outcome::Busy;
        return result;
    }
    if (code != SQLITE_CORRUPT && code != SQLITE_NOTADB) {
        result.outcome = Opening::Outcome::Failed;
        return result;
    }
    qCCritical(lcStore) << "the local store is damaged (" << code << "):" << path;
    return openDamaged(path);
}

AppLocalStorage::Opening AppLocalStorage::openDamaged(const QString &path)
{
    // Damaged, or not a store at all: it is kept as it is under another
    // name, what can be read of it goes into a new store, and the cashier is told.
    Opening result;
    result.asidePath = keepAside(path);
    if (result.asidePath.isEmpty()) {
        qCCritical(lcStore) << "the damaged store could not be set aside; it is left as it is";
        result.outcome = Opening::Outcome::Failed;
        return result;
    }
    const Salvage salvage = salvageFrom(result.asidePath);
    makePrivate(path);
    if (!load(path, &salvage)) {
        result.outcome = Opening::Outcome::Failed;
        return result;
    }
    result.outcome = Opening::Outcome::Damaged;
    result.whole = salvage.whole;
    for (const auto &[key, element] : salvage.listRows)
        result.queued += key == StorageKeys::invoice ? 1 : 0;
    qCCritical(lcStore) << "the damaged store was set aside as" << result.asidePath << "; read back"
                        << salvage.values.size() << "values and" << salvage.listRows.size() << "list elements"
                        << (salvage.whole ? "(all of it)" : "(not all of it)");
    return result;
}

bool AppLocalStorage::init(const QString &filePath)
{
    const Opening opened = open(filePath);
    return opened.outcome == Opening::Outcome::Opened || opened.outcome == Opening::Outcome::Damaged;
}

void AppLocalStorage::setDamageSink(std::function<void(const Opening &)> sink)
{
    damageSink() = std::move(sink);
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

namespace {

bool writeValue(QSqlDatabase &db, const QString &key, Kind kind, const QVariant &column)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO kv (key, kind, value) VALUES (?, ?, ?)"));
    q.addBindValue(key);
    q.addBindValue(int(kind));
    // Bind a null text as an empty one so an empty text stays a text.
    q.addBindValue(kind == Kind::Text && column.toString().isNull() ? QVariant(QStringLiteral("")) : column);
    if (!q.exec()) {
        qCWarning(lcStore) << "write failed for key" << key << sqlError(q);
        return false;
    }
    return true;
}

// Whether the store now holds exactly these values (after a read-back).
bool holds(const QList<std::pair<QString, QVariant>> &values, const QList<std::pair<Kind, QVariant>> &stored)
{
    const auto &s = state();
    if (!s.open || values.isEmpty())
        return false;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString &key = values[i].first;
        if (s.lists.contains(key) || s.values.value(key) != fromColumn(stored[i].first, stored[i].second))
            return false;
    }
    return true;
}

} // namespace

bool AppLocalStorage::saveData(const QString &key, const QVariant &value)
{
    return saveDataWith({{key, value}}, [] { return true; });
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
    const Written written = inTransaction("write", what, [&](QSqlDatabase &db) {
        if (!work())
            return false;
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QString &key = values[i].first;
            // A list kept in rows is replaced whole: rows and value change together.
            if (!writeValue(db, key, stored[i].first, stored[i].second)
                || (s.lists.contains(key) && !deleteRows(db, "kv_list", key)))
                return false;
        }
        return true;
    });
    if (written == Written::Unknown)
        return readBack() && holds(values, stored);
    if (written == Written::Damaged)
        return writeAgainAfterDamage([&] { return saveDataWith(values, work); });
    if (written == Written::No)
        return false; // the old values stay in force, in memory as on disk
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
    const Written written = inTransaction("remove", key, [&](QSqlDatabase &db) {
        return deleteRows(db, "kv", key) && deleteRows(db, "kv_list", key);
    });
    if (written == Written::Unknown)
        return readBack() && !state().values.contains(key) && !state().lists.contains(key);
    if (written == Written::Damaged)
        return writeAgainAfterDamage([&] { return removeData(key); });
    if (written == Written::No)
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

std::optional<QList<qint64>> AppLocalStorage::changeLists(const QList<ListAppend> &appends,
                                                          const QList<ListRemoval> &removals)
{
    // Lists are read back as "[" + elements + "]", so each must be JSON.
    for (const ListAppend &a : appends)
        if (!nlohmann::ordered_json::accept(a.item.toStdString()))
            throw StorageError("a list element must be a JSON text: " + a.key.toStdString());
    auto &s = state();
    if (!s.open)
        return std::nullopt;
    for (const ListAppend &a : appends)
        if (!ensureRows(a.key))
            return std::nullopt;
    for (const ListRemoval &r : removals)
        if (!ensureRows(r.key))
            return std::nullopt;
    const QString what = appends.isEmpty() ? (removals.isEmpty() ? QString() : removals.first().key) : appends.first().key;
    if (!appends.isEmpty())
        reserveListIds(appends.size());
    const qint64 before = highestListId();
    QList<qint64> ids;
    const Written written = inTransaction("list change", what, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("DELETE FROM kv_list WHERE key = ? AND id = ?"));
        for (const ListRemoval &r : removals) {
            q.bindValue(0, r.key);
            q.bindValue(1, r.id);
            if (!q.exec()) {
                qCWarning(lcStore) << "list removal failed for key" << r.key << sqlError(q);
                return false;
            }
        }
        if (!appends.isEmpty() && !carryListIdsOn(db))
            return false;
        for (const ListAppend &a : appends) {
            qint64 id = 0;
            if (!insertListRow(db, a.key, a.item, a.tag, &id))
                return false;
            ids.append(id);
        }
        return true;
    });
    if (written == Written::Unknown) {
        if (!readBack())
            return std::nullopt;
        // Landed when every appended element is there under a new id (the
        // removals went with them: one transaction).
        ids.clear();
        QHash<QString, qsizetype> seen;
        for (const ListAppend &a : appends) {
            const QList<ListElement> list = state().lists.value(a.key);
            qsizetype &from = seen[a.key];
            while (from < list.size() && (list[from].id <= before || list[from].item != a.item || list[from].tag != a.tag))
                ++from;
            if (from == list.size())
                break;
            ids.append(list[from++].id);
        }
        const bool removed = std::none_of(removals.cbegin(), removals.cend(), [](const ListRemoval &r) {
            const QList<ListElement> list = state().lists.value(r.key);
            return std::any_of(list.cbegin(), list.cend(), [&r](const ListElement &e) { return e.id == r.id; });
        });
        if (ids.size() == appends.size() && (removed || !appends.isEmpty())) {
            qCWarning(lcStore) << "the write had reached the store after all";
            return ids;
        }
        qCWarning(lcStore) << "the write had not reached the store";
        return std::nullopt;
    }
    if (written == Written::Damaged) {
        return writeAgainAfterDamage([&] {
            // Elements the damage took are gone already.
            QList<ListRemoval> left;
            for (const ListRemoval &r : removals) {
                const QList<ListElement> list = state().lists.value(r.key);
                if (std::any_of(list.cbegin(), list.cend(), [&r](const ListElement &e) { return e.id == r.id; }))
                    left.append(r);
            }
            return changeLists(appends, left);
        });
    }
    if (written == Written::No)
        return std::nullopt;
    for (const ListRemoval &r : removals) {
        const auto it = s.lists.find(r.key);
        if (it == s.lists.end())
            continue;
        it->removeIf([&r](const ListElement &e) { return e.id == r.id; });
        if (it->isEmpty())
            s.lists.erase(it);
    }
    for (qsizetype i = 0; i < appends.size(); ++i)
        s.lists[appends[i].key].append({ids[i], appends[i].item, appends[i].tag});
    return ids;
}

std::optional<qint64> AppLocalStorage::appendToList(const QString &key, const QString &item, const QString &tag)
{
    const auto ids = changeLists({{key, item, tag}});
    return ids ? std::optional<qint64>(ids->constFirst()) : std::nullopt;
}

bool AppLocalStorage::removeFromList(const QString &key, const QList<qint64> &ids)
{
    if (!state().open)
        return false;
    // Ids no longer there are left out: nothing to remove.
    const QList<ListElement> list = state().lists.value(key);
    QList<ListRemoval> removals;
    for (const qint64 id : ids)
        if (std::any_of(list.cbegin(), list.cend(), [id](const ListElement &e) { return e.id == id; }))
            removals.append({key, id});
    return removals.isEmpty() || changeLists({}, removals).has_value();
}

std::optional<qint64> AppLocalStorage::moveListElement(const QString &fromKey, qint64 id, const QString &toKey,
                                                      const QString &item, const QString &tag)
{
    if (!nlohmann::ordered_json::accept(item.toStdString()))
        throw StorageError("a list element must be a JSON text: " + toKey.toStdString());
    auto &s = state();
    if (!s.open || !ensureRows(fromKey))
        return std::nullopt;
    const QList<ListElement> from = s.lists.value(fromKey);
    if (std::none_of(from.cbegin(), from.cend(), [id](const ListElement &e) { return e.id == id; }))
        return std::nullopt;
    const auto ids = changeLists({{toKey, item, tag}}, {{fromKey, id}});
    return ids ? std::optional<qint64>(ids->constFirst()) : std::nullopt;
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

nlohmann::ordered_json AppLocalStorage::mark(const std::string &field)
{
    const auto &mark = state().mark;
    return state().open && mark.contains(field) ? mark[field] : nlohmann::ordered_json();
}

bool AppLocalStorage::saveMark(const std::string &field, const nlohmann::ordered_json &value)
{
    auto &s = state();
    if (!s.open)
        return false;
    nlohmann::ordered_json next = s.mark;
    next[field] = value;
    if (!writeMark(s.path, next, s.markSeq + 1))
        return false;
    s.mark = std::move(next);
    ++s.markSeq;
    return true;
}

bool AppLocalStorage::saveMap(const nlohmann::ordered_json &map)
{
    return saveJson(StorageKeys::user, map);
}
