#pragma once

#include "core/repository/local_store.h"

// The process's default store, for code that has no store handed to it: a
// Session made without a store of its own, which finds it closed. The
// program opens its own LocalStore and hands it out through its Session,
// and each test and benchmark opens its own; nothing calls these statics.
// Each call is the default store's call of the same name.
class AppLocalStorage
{
public:
    using Opening = LocalStore::Opening;
    using ListElement = LocalStore::ListElement;
    using ListAppend = LocalStore::ListAppend;
    using ListRemoval = LocalStore::ListRemoval;

    // The default store itself (never destroyed: it may be open at exit).
    static LocalStore &processStore();

    static Opening open(const QString &filePath = {}) { return processStore().open(filePath); }
    static Opening openDamaged(const QString &path) { return processStore().openDamaged(path); }
    static bool init(const QString &filePath = {}) { return processStore().init(filePath); }
    static void setDamageSink(std::function<void(const Opening &)> sink)
    {
        processStore().setDamageSink(std::move(sink));
    }
    static void close() { processStore().close(); }
    static bool isOpen() { return processStore().isOpen(); }

    static QVariant getData(const QString &key) { return processStore().getData(key); }
    static bool getBool(const QString &key, bool fallback) { return processStore().getBool(key, fallback); }
    static qint64 getInt(const QString &key, qint64 fallback) { return processStore().getInt(key, fallback); }
    static QString getText(const QString &key, const QString &fallback = {})
    {
        return processStore().getText(key, fallback);
    }
    static bool saveData(const QString &key, const QVariant &value) { return processStore().saveData(key, value); }
    static bool saveJson(const QString &key, const nlohmann::ordered_json &map)
    {
        return processStore().saveJson(key, map);
    }
    static bool removeData(const QString &key) { return processStore().removeData(key); }
    static bool saveDataWith(const QList<std::pair<QString, QVariant>> &values, const std::function<bool()> &work)
    {
        return processStore().saveDataWith(values, work);
    }
    static sqlite3 *nativeHandle() { return processStore().nativeHandle(); }
    static sqlite3_stmt *cachedStatement(const char *sql) { return processStore().cachedStatement(sql); }

    static QList<ListElement> getList(const QString &key) { return processStore().getList(key); }
    static std::optional<QList<qint64>> changeLists(const QList<ListAppend> &appends,
                                                   const QList<ListRemoval> &removals = {})
    {
        return processStore().changeLists(appends, removals);
    }
    static std::optional<qint64> appendToList(const QString &key, const QString &item, const QString &tag = {})
    {
        return processStore().appendToList(key, item, tag);
    }
    static bool removeFromList(const QString &key, const QList<qint64> &ids)
    {
        return processStore().removeFromList(key, ids);
    }
    static std::optional<qint64> moveListElement(const QString &fromKey, qint64 id, const QString &toKey,
                                                 const QString &item, const QString &tag = {})
    {
        return processStore().moveListElement(fromKey, id, toKey, item, tag);
    }

    static nlohmann::ordered_json mark(const std::string &field) { return processStore().mark(field); }
    static bool saveMark(const std::string &field, const nlohmann::ordered_json &value)
    {
        return processStore().saveMark(field, value);
    }

    static std::optional<nlohmann::ordered_json> getMap() { return processStore().getMap(); }
    static bool saveMap(const nlohmann::ordered_json &map) { return processStore().saveMap(map); }
};
