#include "core/repository/app_local_storage.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <limits>

#include "core/repository/storage_keys.h"
#include "core/utils/app_settings.h"
#include "core/utils/log.h"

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
    return exec(db, QStringLiteral("PRAGMA busy_timeout = 5000"))
        && exec(db, QStringLiteral("PRAGMA journal_mode = WAL"))
        && exec(db, QStringLiteral("PRAGMA synchronous = FULL"))
        && exec(db, QStringLiteral("PRAGMA journal_size_limit = 8388608"))
        && exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS kv ("
                                   " key TEXT PRIMARY KEY NOT NULL,"
                                   " kind INTEGER NOT NULL,"
                                   " value)"));
}

bool loadValues(QHash<QString, QVariant> &values)
{
    QSqlDatabase db = connection();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT key, kind, value FROM kv"))) {
        qCCritical(lcStore) << "cannot read the local store" << sqlError(q);
        return false;
    }
    while (q.next()) {
        const int kind = q.value(1).toInt();
        if (kind < int(Kind::Int) || kind > int(Kind::Text)) {
            qCWarning(lcStore) << "skipping a stored value of unknown kind under" << q.value(0).toString();
            continue;
        }
        values.insert(q.value(0).toString(), fromColumn(Kind(kind), q.value(2)));
    }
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

    QHash<QString, QVariant> values;
    const bool ok = openDatabase(path) && loadValues(values);
    if (!ok) {
        close();
        return false;
    }
    auto &s = state();
    s.values = std::move(values);
    s.open = true;
    qCInfo(lcStore) << "local store opened:" << path;
    return true;
}

void AppLocalStorage::close()
{
    auto &s = state();
    s.open = false;
    s.values.clear();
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
    return state().values.value(key);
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
    const auto [kind, column] = toStored(value); // refuses before anything changes
    auto &s = state();
    if (!s.open)
        return false;

    QSqlDatabase db = connection();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO kv (key, kind, value) VALUES (?, ?, ?)"));
    q.addBindValue(key);
    q.addBindValue(int(kind));
    // Bind a null text as an empty one so an empty text stays a text.
    q.addBindValue(kind == Kind::Text && column.toString().isNull() ? QVariant(QStringLiteral("")) : column);
    if (!q.exec()) {
        // The old value stays in force, in memory as on disk.
        qCWarning(lcStore) << "write failed for key" << key << sqlError(q);
        return false;
    }
    s.values.insert(key, fromColumn(kind, column));
    return true;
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
    QSqlDatabase db = connection();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM kv WHERE key = ?"));
    q.addBindValue(key);
    if (!q.exec()) {
        qCWarning(lcStore) << "remove failed for key" << key << sqlError(q);
        return false;
    }
    s.values.remove(key);
    return true;
}

std::optional<nlohmann::ordered_json> AppLocalStorage::getMap()
{
    const QVariant v = getData(StorageKeys::user);
    if (!v.isValid())
        return std::nullopt;
    if (v.typeId() != QMetaType::QString)
        throw StorageError("the stored user is not a text");
    auto map = nlohmann::ordered_json::parse(v.toString().toStdString(), nullptr, false);
    if (map.is_discarded() || !map.is_object())
        throw StorageError("the stored user is not a JSON map");
    return map;
}

bool AppLocalStorage::saveMap(const nlohmann::ordered_json &map)
{
    return saveJson(StorageKeys::user, map);
}
