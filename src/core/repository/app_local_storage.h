#pragma once

#include <QString>
#include <QVariant>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

// Raised when a value of a kind the store cannot keep is saved.
class StorageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The program's one local key-value store (SQLite file in the data folder).
// Keeps integers, booleans and texts apart; maps are kept as their JSON text.
// A write that returned is on disk: it survives a killed process, and a crash
// leaves either the old or the new value.
class AppLocalStorage
{
public:
    // Opens (creating when needed) the store file. An empty path means
    // "zorvi_store.sqlite" in the settings' data folder. Returns false when the
    // file cannot be opened; every later call then fails softly.
    static bool init(const QString &filePath = {});
    // Closes the store (tests re-open it on another file).
    static void close();
    static bool isOpen();

    // The stored value: qint64, bool or QString; an invalid QVariant when absent.
    static QVariant getData(const QString &key);
    // Typed reads: the fallback (see StorageKeys::Defaults) when the key is
    // absent. A stored value of another kind throws StorageError; readers do
    // not repair stored values.
    static bool getBool(const QString &key, bool fallback);
    static qint64 getInt(const QString &key, qint64 fallback);
    static QString getText(const QString &key, const QString &fallback = {});
    // Stores an integer, a boolean, a text or a map (QVariantMap or a JSON
    // object, kept as JSON text). Any other kind (a real, a list, no value)
    // throws StorageError and leaves the key as it was. Returns whether the
    // write reached the disk; when it did not, the old value stays in force.
    static bool saveData(const QString &key, const QVariant &value);
    static bool saveJson(const QString &key, const nlohmann::ordered_json &map);
    static bool removeData(const QString &key);

    // The JSON map stored under "user", or none. A stored text that is not a
    // JSON object throws StorageError (the value stays stored).
    static std::optional<nlohmann::ordered_json> getMap();
    static bool saveMap(const nlohmann::ordered_json &map);
};
