/*
 * Serves reads from the maps held in memory and sends writes through one SQL transaction before
 * those maps change. On the way in, a value is turned into a kind and a column, written, and put
 * into memory only once the commit has succeeded. The typed getters build on getData, and the
 * saving methods all end in saveDataWith, so they share its handling of failed, damaged and
 * unknown outcomes. A key moves between the single values and the row-kept lists only together
 * with its rows on disk.
 */
#include "core/repository/local_store_state.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <limits>

#include "core/model/safe_json.h"
#include "core/repository/storage_keys.h"

// Single values: integers, booleans and texts kept apart, maps as their
// JSON text, each write one durable transaction.

namespace {

// The kind and the column value of something saveData may keep; throws
// StorageError for any other kind before the store is touched.
std::pair<StoredKind, QVariant> toStored(const QVariant &value)
{
    // The type must match exactly, as nothing is coerced here. Narrower integers are widened to
    // qint64, the one integer type that getInt accepts back.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return {StoredKind::Int, QVariant(value.toLongLong())};
    case QMetaType::ULongLong:
        // Above the signed maximum the conversion would wrap to a negative number:
        // 9223372036854775807 is kept, 9223372036854775808 is refused.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            throw StorageError("integer too large to be stored");
        return {StoredKind::Int, QVariant(value.toLongLong())};
    case QMetaType::Bool:
        return {StoredKind::Bool, QVariant(value.toBool())};
    case QMetaType::QString:
        return {StoredKind::Text, value};
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
    case QMetaType::QJsonObject: {
        const QJsonObject object = value.typeId() == QMetaType::QJsonObject
            ? value.toJsonObject()
            : QJsonObject::fromVariantMap(value.toMap());
        return {StoredKind::Text, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact))};
    }
    // An invalid variant ends here too. It is what getData returns for an absent key, so "nothing"
    // cannot be stored; removeData is the way to clear a key.
    default:
        throw StorageError(std::string("value kind cannot be stored: ")
                           + (value.isValid() ? value.metaType().name() : "no value"));
    }
}

bool writeValue(QSqlDatabase &db, const QString &key, StoredKind kind, const QVariant &column)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO kv (key, kind, value) VALUES (?, ?, ?)"));
    q.addBindValue(key);
    q.addBindValue(int(kind));
    // Bind a null text as an empty one so an empty text stays a text.
    q.addBindValue(kind == StoredKind::Text && column.toString().isNull() ? QVariant(QStringLiteral("")) : column);
    if (!q.exec()) {
        qCWarning(lcStore) << "write failed for key" << key << sqlError(q);
        return false;
    }
    return true;
}

// Whether the store now holds exactly these values (after a read-back).
bool holds(const LocalStoreState &s, const QList<std::pair<QString, QVariant>> &values,
           const QList<std::pair<StoredKind, QVariant>> &stored)
{
    // With no values, the write consisted only of the caller's rows. There is nothing here to
    // compare, so an unknown outcome counts as not confirmed.
    if (!s.open || values.isEmpty())
        return false;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString &key = values[i].first;
        // The expected value passes through fromColumn, as it does after a normal commit, so both
        // sides have the same form. A missing key yields an invalid variant.
        if (s.lists.contains(key) || s.values.value(key) != fromColumn(stored[i].first, stored[i].second))
            return false;
    }
    return true;
}

} // namespace

QVariant LocalStore::getData(const QString &key) const
{
    const auto &s = *_s;
    const auto list = s.lists.constFind(key);
    if (list == s.lists.constEnd())
        return s.values.value(key);
    // Two brackets plus one comma per element, which is one more than needed. Items of 7 and 1
    // characters reserve 12 and fill 11; an empty list gives "[]".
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

namespace {

// The value read under `key` as a T, the fallback when absent; a stored
// value of another kind throws.
template <typename T>
T typedValue(const QVariant &v, const QString &key, const T &fallback, QMetaType::Type type, const char *kindName)
{
    if (!v.isValid())
        return fallback;
    // No conversion is tried: the text "5" read through getInt throws. A key kept as a list reads
    // as text, so only getText accepts it.
    if (v.typeId() != type)
        throw StorageError(std::string("stored value is not ") + kindName + ": " + key.toStdString());
    return v.value<T>();
}

} // namespace

bool LocalStore::getBool(const QString &key, bool fallback) const
{
    return typedValue(getData(key), key, fallback, QMetaType::Bool, "a boolean");
}

qint64 LocalStore::getInt(const QString &key, qint64 fallback) const
{
    return typedValue(getData(key), key, fallback, QMetaType::LongLong, "an integer");
}

QString LocalStore::getText(const QString &key, const QString &fallback) const
{
    return typedValue(getData(key), key, fallback, QMetaType::QString, "a text");
}

bool LocalStore::saveData(const QString &key, const QVariant &value)
{
    return saveDataWith({{key, value}}, [] { return true; });
}

// The caller's work and all the values commit or roll back together. After damage the whole call
// is made again in the new store, so `work` may run twice and must bear repeating. Only the memory
// of `values` is updated here, not that of rows `work` changed.
bool LocalStore::saveDataWith(const QList<std::pair<QString, QVariant>> &values, const std::function<bool()> &work)
{
    QList<std::pair<StoredKind, QVariant>> stored;
    for (const auto &[key, value] : values)
        stored.append(toStored(value)); // refuses before anything changes
    auto &s = *_s;
    if (!s.open)
        return false;
    const QString what = values.isEmpty() ? QStringLiteral("(rows)") : values.first().first;
    const Written written = inTransaction(connection(), "write", what, [&](QSqlDatabase &db) {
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
    // The read-back has already reloaded memory from the file, so the update below is skipped;
    // success now means the values were found there.
    if (written == Written::Unknown)
        return readBack() && holds(s, values, stored);
    if (written == Written::Damaged)
        return writeAgainAfterDamage([&] { return saveDataWith(values, work); });
    if (written == Written::No)
        return false; // the old values stay in force, in memory as on disk
    // Dropping the key from the lists keeps it in one place only. Otherwise getData, which looks
    // in the lists first, would go on returning the old list.
    for (qsizetype i = 0; i < values.size(); ++i) {
        s.lists.remove(values[i].first);
        s.values.insert(values[i].first, fromColumn(stored[i].first, stored[i].second));
    }
    return true;
}

bool LocalStore::saveJson(const QString &key, const nlohmann::ordered_json &map)
{
    if (!map.is_object())
        throw StorageError("only maps are stored as JSON");
    // Handing over finished text keeps the map's key order, which a QJsonObject would sort. dump()
    // throws on invalid UTF-8, before the store is touched.
    return saveData(key, QString::fromStdString(map.dump()));
}

bool LocalStore::removeData(const QString &key)
{
    auto &s = *_s;
    if (!s.open)
        return false;
    const Written written = inTransaction(connection(), "remove", key, [&](QSqlDatabase &db) {
        // The key may live in either table, so both are cleared in one transaction; a failure in
        // the second also undoes the first.
        return deleteRows(db, "kv", key) && deleteRows(db, "kv_list", key);
    });
    if (written == Written::Unknown)
        return readBack() && !s.values.contains(key) && !s.lists.contains(key);
    if (written == Written::Damaged)
        return writeAgainAfterDamage([&] { return removeData(key); });
    if (written == Written::No)
        return false;
    s.values.remove(key);
    s.lists.remove(key);
    return true;
}

// An absent user gives none, while one that is present but unreadable throws, so callers can tell
// the two apart.
std::optional<nlohmann::ordered_json> LocalStore::getMap() const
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

bool LocalStore::saveMap(const nlohmann::ordered_json &map)
{
    return saveJson(StorageKeys::user, map);
}
