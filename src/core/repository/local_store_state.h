#pragma once

// What an open LocalStore holds, and the steps its units share. Included by
// the store's own units only (local_store*.cpp); callers use local_store.h.

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThreadPool>
#include <QVariant>
#include <atomic>
#include <sqlite3.h>

#include "base/log.h"
#include "core/repository/local_store.h"

// How a value is kept in the "kind" column; it decides what getData hands back.
enum class StoredKind { Int = 1, Bool = 2, Text = 3 };

// How a write ended. Unknown: its commit failed, yet its frames may have
// reached the file (only their sync failed), so a restart could find it.
// Damaged: it stopped on a damaged page of the file and changed nothing.
enum class Written { Yes, No, Unknown, Damaged };

struct LocalStoreState
{
    // The name of this store's connection among the process's SQL connections.
    QString connectionName;
    bool open = false;
    // Every stored value, loaded at opening and updated after each write
    // has been committed, so reads never touch the disk.
    QHash<QString, QVariant> values;
    // Keys kept one element per row (kv_list), oldest first. A key is either
    // here or in `values`, never in both.
    QHash<QString, QList<LocalStore::ListElement>> lists;
    // Statements kept prepared (cachedStatement), finalized before closing:
    // the connection does not close while one is left.
    QHash<QByteArray, sqlite3_stmt *> statements;
    // The file the store was opened on (a read-back opens it again).
    QString path;
    // The record kept beside the file (LocalStore::mark), as last written.
    nlohmann::ordered_json mark = nlohmann::ordered_json::object();
    quint64 markSeq = 0; // the number of the mark's newest slot
    // Every list id handed out before this opening is below it (the mark's
    // "list_ids_below" as found); appends go on above it.
    qint64 idsBelowAtOpening = 0;
    // The SQLite result code of the last statement that failed while opening:
    // it tells a busy file (another copy holds it) from a damaged or foreign one.
    int openError = SQLITE_OK;
    std::function<void(const LocalStore::Opening &)> damageSink;
    // A write being made again in a new store after damage (never twice).
    bool writingAgain = false;
    // The lock beside the file that keeps a second copy of the program out
    // while this one has it open (-1 while closed).
    int lockFd = -1;
    // The store's bulk work on connections of its own (LocalStore::worker).
    QThreadPool worker;
    // Set each time a write of this store's connection found the file taken
    // (by the worker's connection): the worker gives way (giveWay).
    std::atomic<bool> ownWriteWaiting{false};
};

// What could be read of a damaged store: every row before and after the
// damage (each table is read from both ends).
struct StoreSalvage
{
    struct Value
    {
        qint64 kind;
        QVariant value;
    };
    QMap<QString, Value> values;
    QMap<qint64, std::pair<QString, LocalStore::ListElement>> listRows; // id -> key, element
    QMap<qint64, QVariant> listChecks; // id -> the row's check as found (kept: a changed row stays known)
    bool whole = true;
};

// ---- The file and its tables (local_store_schema.cpp) ----------------------

// The store file and its companions made readable by the cashier's account only.
void makeStorePrivate(const QString &path);
// Opens the connection `name` on the file and makes its tables; false with
// `openError` set when a statement fails.
bool openStoreDatabase(const QString &name, const QString &path, int &openError);
// SQLite's own handle under the connection, or null.
sqlite3 *sqliteOf(const QSqlDatabase &db);
QString textColumn(sqlite3_stmt *row, int i);
QVariant anyColumn(sqlite3_stmt *row, int i);
// Every stored value and every list element read whole; false (with
// `openError`) when a read stops early or the lists do not add up.
bool loadStoredValues(sqlite3 *db, QHash<QString, QVariant> &values, int &openError);
bool loadStoredLists(sqlite3 *db, QHash<QString, QList<LocalStore::ListElement>> &lists, int &openError);
QVariant fromColumn(StoredKind kind, const QVariant &column);

// FNV-1a of the bytes, going on from `h`: the checks of the list rows and
// of the mark's slots. Stable across versions, and fast enough to check
// every row at opening.
constexpr quint64 kFnvOffset = 14695981039346656037ull;
constexpr quint64 kFnvPrime = 1099511628211ull;
inline quint64 fnv1a(const QByteArray &bytes, quint64 h = kFnvOffset)
{
    for (const char c : bytes) {
        h ^= quint8(c);
        h *= kFnvPrime;
    }
    return h;
}
// A check of a list row as written (its key, tag and text), kept beside it.
qint64 listRowCheck(const QString &key, const QString &tag, const QString &item);

inline QString sqlError(const QSqlQuery &query)
{
    return query.lastError().text();
}

// ---- Writing (local_store_lists.cpp) ---------------------------------------

bool insertListRow(QSqlDatabase &db, const QString &key, const QString &item, const QString &tag, qint64 *id);
bool deleteRows(QSqlDatabase &db, const char *table, const QString &key);

// Whether the last statement on the connection stopped on a damaged file.
inline bool isDamage(const QSqlDatabase &db)
{
    sqlite3 *handle = sqliteOf(db);
    const int code = handle ? sqlite3_errcode(handle) & 0xff : SQLITE_OK;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// Runs `work` inside one transaction; commits when it returns true, else
// rolls back. Nothing in memory changes here: callers update it after a
// commit, or read the store back after an Unknown.
template <typename Work>
Written inTransaction(QSqlDatabase db, const char *what, const QString &key, Work &&work)
{
    // IMMEDIATE: the file is taken for writing first (waiting while the
    // worker's connection has it), never after a read, where SQLite would
    // refuse at once rather than wait.
    QSqlQuery begin(db);
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        qCWarning(lcStore) << what << "failed for key" << key << sqlError(begin);
        return Written::No;
    }
    begin.finish();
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

// After a write stopped on a damaged page: the store set aside, the write
// made again in the new one, once (a new store that fails it too is not
// set aside in turn).
template <typename Write>
auto LocalStore::writeAgainAfterDamage(Write &&write) -> decltype(write())
{
    if (_s->writingAgain || !setAsideDamaged())
        return {};
    _s->writingAgain = true;
    auto result = write();
    _s->writingAgain = false;
    return result;
}

// ---- The mark beside the store (local_store_mark.cpp) ----------------------

// The mark's field under which every list id handed out stays below.
inline constexpr const char *kListIdsBelow = "list_ids_below";
// The mark and its sequence number (0: none yet).
std::pair<nlohmann::ordered_json, quint64> readStoreMark(const QString &store);
// Writes the mark as number `seq` into its slot and syncs it.
bool writeStoreMark(const QString &store, const nlohmann::ordered_json &mark, quint64 seq);

// ---- A damaged store (local_store_salvage.cpp) -----------------------------

// Renames the damaged store (and its companions) to a name no file has,
// next to it; its new path, or none when it could not be moved.
QString keepStoreAside(const QString &path);
// What can be read of the store kept aside at `aside`, from both ends.
StoreSalvage salvageFrom(const QString &aside);
// Writes what was read of a damaged store into the new one, element ids kept.
bool restoreSalvage(QSqlDatabase into, const StoreSalvage &salvage);
