#include "core/repository/local_store_state.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "core/repository/storage_keys.h"

// A damaged store: kept aside under a name of its own, read from both ends
// of the damage, and what could be read written into a new store.

namespace {

// Runs `sql` over `db` and hands each row to `row`; false when the read
// stopped before the end.
template <typename Row>
bool scanRows(sqlite3 *db, const char *sql, Row &&row)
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

} // namespace

StoreSalvage salvageFrom(const QString &aside)
{
    StoreSalvage out;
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
                out.values.insert(key, {sqlite3_column_int64(q, 1), anyColumn(q, 2)});
        };
        const auto element = [&out](sqlite3_stmt *q) {
            const qint64 id = sqlite3_column_int64(q, 0);
            if (!out.listRows.contains(id)) {
                out.listRows.insert(id, {textColumn(q, 1), {id, textColumn(q, 3), textColumn(q, 2)}});
                out.listChecks.insert(id, anyColumn(q, 4));
            }
        };
        const bool valuesWhole = scanRows(db, "SELECT key, kind, value FROM kv ORDER BY rowid", value);
        if (!valuesWhole)
            scanRows(db, "SELECT key, kind, value FROM kv ORDER BY rowid DESC", value);
        // A store made before rows carried their check has no such column.
        sqlite3_stmt *probe = nullptr;
        const bool checked = sqlite3_prepare_v2(db, "SELECT sum FROM kv_list LIMIT 0", -1, &probe, nullptr) == SQLITE_OK;
        sqlite3_finalize(probe);
        const bool listsWhole =
            scanRows(db, checked ? "SELECT id, key, tag, item, sum FROM kv_list ORDER BY id" : "SELECT id, key, tag, item, NULL FROM kv_list ORDER BY id", element);
        if (!listsWhole)
            scanRows(db, checked ? "SELECT id, key, tag, item, sum FROM kv_list ORDER BY id DESC" : "SELECT id, key, tag, item, NULL FROM kv_list ORDER BY id DESC", element);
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
QString keepStoreAside(const QString &path)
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
bool restoreSalvage(QSqlDatabase into, const StoreSalvage &salvage)
{
    if (salvage.values.isEmpty() && salvage.listRows.isEmpty())
        return true;
    const Written written = inTransaction(into, "restore", QStringLiteral("(all)"), [&](QSqlDatabase &db) {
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
