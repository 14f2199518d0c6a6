// Placeholder until the SQLite store lands: an in-memory map.
#include "core/repository/app_local_storage.h"

#include <QHash>
#include <QVariantMap>

namespace {
QHash<QString, QVariant> g_values;
bool g_open = false;
}

bool AppLocalStorage::init(const QString &) { g_open = true; return true; }
void AppLocalStorage::close() { g_values.clear(); g_open = false; }
bool AppLocalStorage::isOpen() { return g_open; }
QVariant AppLocalStorage::getData(const QString &key) { return g_values.value(key); }

bool AppLocalStorage::saveData(const QString &key, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        g_values.insert(key, value.toLongLong());
        return true;
    case QMetaType::Bool:
    case QMetaType::QString:
        g_values.insert(key, value);
        return true;
    default:
        throw StorageError("value kind cannot be stored");
    }
}

bool AppLocalStorage::saveJson(const QString &key, const nlohmann::ordered_json &map)
{
    if (!map.is_object())
        throw StorageError("only maps are stored as JSON");
    g_values.insert(key, QString::fromStdString(map.dump()));
    return true;
}

bool AppLocalStorage::removeData(const QString &key) { g_values.remove(key); return true; }

std::optional<nlohmann::ordered_json> AppLocalStorage::getMap()
{
    const QVariant v = getData(QStringLiteral("user"));
    if (!v.isValid())
        return std::nullopt;
    return nlohmann::ordered_json::parse(v.toString().toStdString());
}

bool AppLocalStorage::saveMap(const nlohmann::ordered_json &map) { return saveJson(QStringLiteral("user"), map); }
