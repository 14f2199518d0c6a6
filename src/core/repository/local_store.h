#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "base/json_value.h"

struct sqlite3;
struct sqlite3_stmt;
class QSqlDatabase;
class QThreadPool;

// Raised when a value of a kind the store cannot keep is saved.
class StorageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct LocalStoreState;
struct StoreSalvage;

// A local key-value store: one SQLite file and the connection to it, owned
// by this object. Keeps integers, booleans and texts apart; maps are kept as
// their JSON text. A write that returned is on disk: it survives a killed
// process, and a crash leaves either the old or the new value.
//
// The program opens one and its session hands it out; a repository reads
// and writes through the one named in its constructor. Stores on other
// files are independent of each other; one file is held by one store at a
// time (a second opener finds it Busy). Its bulk work (the catalogue's)
// runs on its worker through connections of its own to the same file.
class LocalStore
{
public:
    LocalStore();
    // A store whose SQL connection has this name, unique in the process (the
    // process's default store keeps the name tests reach its connection by).
    explicit LocalStore(const QString &connectionName);
    ~LocalStore();
    LocalStore(const LocalStore &) = delete;
    LocalStore &operator=(const LocalStore &) = delete;

    // What opening the store found.
    struct Opening
    {
        enum class Outcome {
            Opened,  // the store as it was
            Busy,    // another copy of the program holds it; the store stays closed
            Damaged, // damaged or not a store: kept aside, a new store opened with what could be read
            Failed,  // cannot be opened (a folder in its place, no room, no rights); closed
        };
        Outcome outcome = Outcome::Failed;
        QString asidePath;   // Damaged: where the damaged file now is (never overwritten)
        qsizetype queued = 0; // Damaged: sales of the offline queue read back from it
        bool whole = true;    // Damaged: whether every row could be read
    };
    // Opens (creating when needed) the store file. An empty path means
    // "zorvi_store.sqlite" in the settings' data folder. Every list is read
    // whole and checked: a store with a page that cannot be read is damaged.
    // A damaged or foreign file is renamed beside itself (a name no file
    // has), what can be read of it is written into a new store, and the
    // new store is open. While the store is closed every call fails softly.
    Opening open(const QString &filePath = {});
    // The damaged store at this path set aside and read into a new one, as
    // open() does with a file it finds damaged (the store closed first).
    Opening openDamaged(const QString &path);
    // open(), true when the store is open (Opened or Damaged).
    bool init(const QString &filePath = {});
    // Told when the store is found damaged while the program runs (reading
    // it back after a write of unknown outcome): it has been kept aside and
    // read back as at start, and the cashier is to hear of it the same way.
    void setDamageSink(std::function<void(const Opening &)> sink);
    // Closes the store (it may be opened again, on this file or another).
    void close();
    // Expires when this store object goes: work that ends later (a reply
    // arriving after its owner has gone) asks before it writes.
    std::weak_ptr<const void> lifetime() const { return _alive; }
    bool isOpen() const;

    // The stored value: qint64, bool or QString; an invalid QVariant when absent.
    QVariant getData(const QString &key) const;
    // Typed reads: the fallback (see StorageKeys::Defaults) when the key is
    // absent. A stored value of another kind throws StorageError; readers do
    // not repair stored values.
    bool getBool(const QString &key, bool fallback) const;
    qint64 getInt(const QString &key, qint64 fallback) const;
    QString getText(const QString &key, const QString &fallback = {}) const;
    // Stores an integer, a boolean, a text or a map (QVariantMap or a JSON
    // object, kept as JSON text). Any other kind (a real, a list, no value)
    // throws StorageError and leaves the key as it was. Returns whether the
    // write reached the disk; when it did not, the old value stays in force.
    // A write whose commit fails may still be in the file (its data written,
    // only the sync failed): the store is then read back from its file, as a
    // restart would read it, and the answer is what the file holds.
    bool saveData(const QString &key, const QVariant &value);
    bool saveJson(const QString &key, const nlohmann::ordered_json &map);
    bool removeData(const QString &key);
    // Runs `work` and stores `values` (as saveData would) in one durable
    // transaction: all of it reaches the disk or none. `work` may use
    // nativeHandle() and returns whether it succeeded.
    bool saveDataWith(const QList<std::pair<QString, QVariant>> &values, const std::function<bool()> &work);

    // The SQLite file layer every connection of this process to a store's
    // file opens through (the store's own and its worker's): the system's
    // lock keeps other processes off the file from the first read until the
    // last of them closes, and these connections share the log's index in
    // memory, so a read takes no lock of the system's (one per statement
    // doubled what fetching a scanned product's record costs).
    static constexpr const char *sqliteVfs = "unix-excl";

    // The store's SQLite connection for tables of their own (the catalogue
    // rows), or null while the store is closed. Owned by the UI thread.
    sqlite3 *nativeHandle();
    // A statement of that connection prepared once and kept until the store
    // closes, for a query run very often (reset it after each use); null
    // while the store is closed or when it does not prepare.
    sqlite3_stmt *cachedStatement(const char *sql);

    // The file the store is open on (empty while closed).
    QString filePath() const;
    // One thread for the store's bulk work (the catalogue's pages and
    // emptying), each job on a connection of its own to the file, so none
    // of its inserts, commits or log copies runs on the window's thread.
    // Jobs run one at a time, are short, and end before the store closes.
    QThreadPool &worker();
    // Called by a worker's job before each of its transactions: returns once
    // no write of the store's own connection (a sale) is waiting for the
    // file, so such a write waits for one of the job's transactions at most.
    void giveWay() const;

    // Lists that grow one element at a time (the offline queue, the day's
    // sales) are kept one element per row, so adding to a list of 10,000
    // costs what adding to a list of 10 does. getData still reads such a key
    // as the JSON text of the whole list, oldest first; saveData replaces it
    // whole and removeData removes it, as for any key.
    struct ListElement
    {
        qint64 id = 0;  // unique for the life of the store, rising with each append
        QString item;   // the element's JSON text
        QString tag;    // what the appender noted beside the element (not part of the list's JSON)
        // The row no longer matches the check written with it: its bytes were
        // changed on the disk (damage the file format does not notice).
        bool damaged = false;
    };
    // The elements of the list under key, oldest first (empty when absent).
    // A key still holding the list as one JSON text is first split into
    // elements; a text that is not a JSON list throws StorageError and stays.
    QList<ListElement> getList(const QString &key) const;
    // Appends and removals over several lists in one durable write: all of
    // them or none. Gives the new elements' ids in the order of `appends`,
    // or none when the write did not reach the disk. Removals of ids no
    // longer there are ignored. A text that is not JSON throws StorageError.
    struct ListAppend
    {
        QString key;
        QString item;
        QString tag;
    };
    struct ListRemoval
    {
        QString key;
        qint64 id = 0;
    };
    std::optional<QList<qint64>> changeLists(const QList<ListAppend> &appends, const QList<ListRemoval> &removals = {});
    // Appends one element (a JSON text) as one durable write. Returns its id,
    // or none when the write did not reach the disk (the list is unchanged).
    // A text that is not JSON throws StorageError.
    std::optional<qint64> appendToList(const QString &key, const QString &item, const QString &tag = {});
    // Removes the elements with these ids from the list in one durable write
    // (all or none); ids no longer there are ignored.
    bool removeFromList(const QString &key, const QList<qint64> &ids);
    // Moves one element from one list to another in one durable write: the
    // element with `id` leaves `fromKey` and `item` (its new JSON text) is
    // appended to `toKey` with `tag`, both or neither. Returns the new id,
    // or none when the write did not land or `id` is not in `fromKey`.
    std::optional<qint64> moveListElement(const QString &fromKey, qint64 id, const QString &toKey, const QString &item,
                                          const QString &tag = {});

    // A small record beside the store file (its path + "-mark"), outside
    // SQLite and its log: synced at each change (two slots written in turn,
    // so a torn write leaves the mark before it whole), so a
    // damaged or cut log, or a salvage that lost pages, cannot take it back.
    // It says how far the store got: the list ids handed out (kept here),
    // the invoice numbers given out (kept by their owner). mark() is null
    // when the field is absent; saveMark is false when the file could not
    // be replaced (the old one stays whole).
    nlohmann::ordered_json mark(const std::string &field) const;
    bool saveMark(const std::string &field, const nlohmann::ordered_json &value);

    // The JSON map stored under "user", or none. A stored text that is not a
    // JSON object throws StorageError (the value stays stored).
    std::optional<nlohmann::ordered_json> getMap() const;
    bool saveMap(const nlohmann::ordered_json &map);

private:
    // This store's connection (closed while the store is).
    QSqlDatabase connection() const;
    // Opens the file and loads what it holds into memory; false (and
    // closed) when it cannot, the state's openError telling why.
    bool load(const QString &path, const StoreSalvage *salvage = nullptr);
    // After a write of unknown outcome: the store opened afresh from its file.
    bool readBack();
    // After a write that stopped on a damaged page: the store set aside and
    // read into a new one, the write made again there once.
    bool setAsideDamaged();
    template <typename Write>
    auto writeAgainAfterDamage(Write &&write) -> decltype(write());
    // A list still kept as one JSON text moved into rows.
    bool ensureRows(const QString &key);
    // Before `count` list rows are appended: the mark raised when they would reach it.
    void reserveListIds(qsizetype count);
    // Inside a write that appends list rows: ids carried on above the mark.
    bool carryListIdsOn(QSqlDatabase &db) const;

    std::unique_ptr<LocalStoreState> _s;
    std::shared_ptr<const int> _alive = std::make_shared<const int>(0);
};
