#include "core/repository/local_store_state.h"

#include <algorithm>

#include "core/model/safe_json.h"

// Lists kept one element per row: appends, removals and moves in one
// durable write, and the ids they hand out kept above the mark.

namespace {

// Every list id handed out is below the mark's "list_ids_below"; it is
// raised by this many at a time, so the mark is rewritten once per so many
// appends, and a store that lost its last rows (a salvage, a cut log) goes
// on above every id it ever gave.
constexpr qint64 kListIdReserve = 1024;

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

// The id above every element the store holds now.
qint64 highestListId(const LocalStoreState &s)
{
    qint64 highest = 0;
    for (const auto &list : std::as_const(s.lists))
        if (!list.isEmpty())
            highest = std::max(highest, list.constLast().id);
    return highest;
}

// Whether the list holds an element with this id.
bool holdsId(const QList<LocalStore::ListElement> &list, qint64 id)
{
    return std::any_of(list.cbegin(), list.cend(), [id](const LocalStore::ListElement &e) { return e.id == id; });
}

// Inside a list change's transaction: its removals.
bool deleteListRows(QSqlDatabase &db, const QList<LocalStore::ListRemoval> &removals)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM kv_list WHERE key = ? AND id = ?"));
    for (const LocalStore::ListRemoval &r : removals) {
        q.bindValue(0, r.key);
        q.bindValue(1, r.id);
        if (!q.exec()) {
            qCWarning(lcStore) << "list removal failed for key" << r.key << sqlError(q);
            return false;
        }
    }
    return true;
}

// Inside a list change's transaction: its appends, their new ids added to `ids`.
bool insertListRows(QSqlDatabase &db, const QList<LocalStore::ListAppend> &appends, QList<qint64> &ids)
{
    for (const LocalStore::ListAppend &a : appends) {
        qint64 id = 0;
        if (!insertListRow(db, a.key, a.item, a.tag, &id))
            return false;
        ids.append(id);
    }
    return true;
}

// After a list change of unknown outcome, with the store read back: the ids
// of its appends when it landed, every appended element there under a new
// id (the removals went with them: one transaction); none when it did not.
std::optional<QList<qint64>> landedAfterAll(const LocalStoreState &s, const QList<LocalStore::ListAppend> &appends,
                                            const QList<LocalStore::ListRemoval> &removals, qint64 before)
{
    QList<qint64> ids;
    QHash<QString, qsizetype> seen;
    for (const LocalStore::ListAppend &a : appends) {
        const QList<LocalStore::ListElement> list = s.lists.value(a.key);
        qsizetype &from = seen[a.key];
        while (from < list.size() && (list[from].id <= before || list[from].item != a.item || list[from].tag != a.tag))
            ++from;
        if (from == list.size())
            break;
        ids.append(list[from++].id);
    }
    const bool removed = std::none_of(removals.cbegin(), removals.cend(),
                                      [&s](const LocalStore::ListRemoval &r) { return holdsId(s.lists.value(r.key), r.id); });
    if (ids.size() == appends.size() && (removed || !appends.isEmpty())) {
        qCWarning(lcStore) << "the write had reached the store after all";
        return ids;
    }
    qCWarning(lcStore) << "the write had not reached the store";
    return std::nullopt;
}

// A list change that landed, made in memory too.
void applyListChange(LocalStoreState &s, const QList<LocalStore::ListAppend> &appends,
                     const QList<LocalStore::ListRemoval> &removals, const QList<qint64> &ids)
{
    for (const LocalStore::ListRemoval &r : removals) {
        const auto it = s.lists.find(r.key);
        if (it == s.lists.end())
            continue;
        it->removeIf([&r](const LocalStore::ListElement &e) { return e.id == r.id; });
        if (it->isEmpty())
            s.lists.erase(it);
    }
    for (qsizetype i = 0; i < appends.size(); ++i)
        s.lists[appends[i].key].append({ids[i], appends[i].item, appends[i].tag});
}

} // namespace

bool insertListRow(QSqlDatabase &db, const QString &key, const QString &item, const QString &tag, qint64 *id)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO kv_list (key, tag, item, sum) VALUES (?, ?, ?, ?)"));
    q.addBindValue(key);
    q.addBindValue(tag.isEmpty() ? QVariant() : QVariant(tag));
    q.addBindValue(item);
    q.addBindValue(listRowCheck(key, tag, item));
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

// Inside a write that appends list rows: the next id goes above every id
// the mark said at opening was handed out, whatever the file lost since
// (done with the append, so opening never needs a write that a full disk
// could refuse).
bool LocalStore::carryListIdsOn(QSqlDatabase &db) const
{
    const qint64 floor = _s->idsBelowAtOpening - 1;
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
void LocalStore::reserveListIds(qsizetype count)
{
    auto &s = *_s;
    const qint64 seq = std::max(listSequence(sqliteOf(connection())), s.idsBelowAtOpening - 1);
    const auto below = s.mark.find(kListIdsBelow);
    if (below != s.mark.end() && below->is_number_integer() && seq + count < below->get<qint64>())
        return;
    if (!saveMark(kListIdsBelow, seq + count + kListIdReserve))
        qCCritical(lcStore) << "the list ids handed out could not be marked beside the store";
}

// Moves a list kept as one JSON text into rows (once, on first use as a
// list). Throws StorageError when the text is not a JSON list; returns false
// when the write failed (the text then stays as it was).
bool LocalStore::ensureRows(const QString &key)
{
    auto &s = *_s;
    const auto it = s.values.constFind(key);
    if (it == s.values.constEnd())
        return true;
    const QStringList items = splitListText(key, *it);
    reserveListIds(items.size());
    QList<ListElement> elements;
    const Written written = inTransaction(connection(), "list conversion", key, [&](QSqlDatabase &db) {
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
        return readBack() && !s.values.contains(key);
    if (written == Written::Damaged)
        return writeAgainAfterDamage([&] { return ensureRows(key); });
    if (written == Written::No)
        return false;
    s.values.remove(key);
    if (!elements.isEmpty())
        s.lists.insert(key, elements);
    return true;
}

QList<LocalStore::ListElement> LocalStore::getList(const QString &key) const
{
    // Moving a list kept as one text into rows changes how it is kept, not
    // what it reads as.
    if (_s->values.contains(key) && !const_cast<LocalStore *>(this)->ensureRows(key))
        throw StorageError("the stored list could not be opened: " + key.toStdString());
    return _s->lists.value(key);
}

std::optional<QList<qint64>> LocalStore::changeLists(const QList<ListAppend> &appends, const QList<ListRemoval> &removals)
{
    // Lists are read back as "[" + elements + "]", so each must be JSON.
    for (const ListAppend &a : appends)
        if (!nlohmann::ordered_json::accept(a.item.toStdString()))
            throw StorageError("a list element must be a JSON text: " + a.key.toStdString());
    auto &s = *_s;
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
    const qint64 before = highestListId(s);
    QList<qint64> ids;
    const Written written = inTransaction(connection(), "list change", what, [&](QSqlDatabase &db) {
        return deleteListRows(db, removals) && (appends.isEmpty() || carryListIdsOn(db)) && insertListRows(db, appends, ids);
    });
    if (written == Written::Unknown)
        return readBack() ? landedAfterAll(s, appends, removals, before) : std::nullopt;
    if (written == Written::Damaged) {
        return writeAgainAfterDamage([&] {
            // Elements the damage took are gone already.
            QList<ListRemoval> left;
            for (const ListRemoval &r : removals)
                if (holdsId(s.lists.value(r.key), r.id))
                    left.append(r);
            return changeLists(appends, left);
        });
    }
    if (written == Written::No)
        return std::nullopt;
    applyListChange(s, appends, removals, ids);
    return ids;
}

std::optional<qint64> LocalStore::appendToList(const QString &key, const QString &item, const QString &tag)
{
    const auto ids = changeLists({{key, item, tag}});
    return ids ? std::optional<qint64>(ids->constFirst()) : std::nullopt;
}

bool LocalStore::removeFromList(const QString &key, const QList<qint64> &ids)
{
    if (!_s->open)
        return false;
    // Ids no longer there are left out: nothing to remove.
    const QList<ListElement> list = _s->lists.value(key);
    QList<ListRemoval> removals;
    for (const qint64 id : ids)
        if (holdsId(list, id))
            removals.append({key, id});
    return removals.isEmpty() || changeLists({}, removals).has_value();
}

std::optional<qint64> LocalStore::moveListElement(const QString &fromKey, qint64 id, const QString &toKey,
                                                  const QString &item, const QString &tag)
{
    if (!nlohmann::ordered_json::accept(item.toStdString()))
        throw StorageError("a list element must be a JSON text: " + toKey.toStdString());
    if (!_s->open || !ensureRows(fromKey) || !holdsId(_s->lists.value(fromKey), id))
        return std::nullopt;
    const auto ids = changeLists({{toKey, item, tag}}, {{fromKey, id}});
    return ids ? std::optional<qint64>(ids->constFirst()) : std::nullopt;
}

