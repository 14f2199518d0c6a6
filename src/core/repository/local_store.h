#pragma once

#include "core/repository/app_local_storage.h"

// The program's local store as the session hands it out: what a repository
// reads and writes through, named in its constructor. The one SQLite
// connection behind it is the process's (AppLocalStorage); tests open and
// close that connection directly.
class LocalStore
{
public:
    using ListElement = AppLocalStorage::ListElement;
    using ListAppend = AppLocalStorage::ListAppend;
    using ListRemoval = AppLocalStorage::ListRemoval;

    bool isOpen() const { return AppLocalStorage::isOpen(); }
    QVariant getData(const QString &key) const { return AppLocalStorage::getData(key); }
    bool getBool(const QString &key, bool fallback) const { return AppLocalStorage::getBool(key, fallback); }
    qint64 getInt(const QString &key, qint64 fallback) const { return AppLocalStorage::getInt(key, fallback); }
    QString getText(const QString &key, const QString &fallback = {}) const
    {
        return AppLocalStorage::getText(key, fallback);
    }
    bool saveData(const QString &key, const QVariant &value) { return AppLocalStorage::saveData(key, value); }
    bool saveJson(const QString &key, const nlohmann::ordered_json &map) { return AppLocalStorage::saveJson(key, map); }
    bool removeData(const QString &key) { return AppLocalStorage::removeData(key); }
    bool saveDataWith(const QList<std::pair<QString, QVariant>> &values, const std::function<bool()> &work)
    {
        return AppLocalStorage::saveDataWith(values, work);
    }
    sqlite3 *nativeHandle() { return AppLocalStorage::nativeHandle(); }
    sqlite3_stmt *cachedStatement(const char *sql) { return AppLocalStorage::cachedStatement(sql); }
    QList<ListElement> getList(const QString &key) const { return AppLocalStorage::getList(key); }
    std::optional<QList<qint64>> changeLists(const QList<ListAppend> &appends, const QList<ListRemoval> &removals = {})
    {
        return AppLocalStorage::changeLists(appends, removals);
    }
    std::optional<qint64> appendToList(const QString &key, const QString &item, const QString &tag = {})
    {
        return AppLocalStorage::appendToList(key, item, tag);
    }
    bool removeFromList(const QString &key, const QList<qint64> &ids) { return AppLocalStorage::removeFromList(key, ids); }
    std::optional<qint64> moveListElement(const QString &fromKey, qint64 id, const QString &toKey, const QString &item,
                                          const QString &tag = {})
    {
        return AppLocalStorage::moveListElement(fromKey, id, toKey, item, tag);
    }
    nlohmann::ordered_json mark(const std::string &field) const { return AppLocalStorage::mark(field); }
    bool saveMark(const std::string &field, const nlohmann::ordered_json &value)
    {
        return AppLocalStorage::saveMark(field, value);
    }
    std::optional<nlohmann::ordered_json> getMap() const { return AppLocalStorage::getMap(); }
    bool saveMap(const nlohmann::ordered_json &map) { return AppLocalStorage::saveMap(map); }
};
