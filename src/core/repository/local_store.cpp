#include "core/repository/local_store.h"

#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <thread>

#include "base/app_settings.h"
#include "base/folder_lock.h"
#include "core/repository/local_store_state.h"
#include "core/repository/storage_keys.h"

// Opening and closing the store, and reading it back after a write whose
// outcome is unknown or that found the file damaged.

namespace {

const QString kDefaultFile = QStringLiteral("zorvi_store.sqlite");

// How long a write of the store's connection waits for the file while the
// worker's connection has it, asking again every fraction of a millisecond:
// the worker's transactions are short and it gives way between them.
constexpr auto kBusyWait = std::chrono::seconds(5);
constexpr auto kBusyPoll = std::chrono::microseconds(200);

int waitWhileTaken(void *state, int tries)
{
    thread_local std::chrono::steady_clock::time_point since;
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0)
        since = now;
    else if (now - since > kBusyWait)
        return 0;
    static_cast<LocalStoreState *>(state)->ownWriteWaiting.store(true);
    std::this_thread::sleep_for(kBusyPoll);
    return 1;
}

} // namespace

// Unique among the stores alive in the process, which is all it must be.
LocalStore::LocalStore() : LocalStore(QStringLiteral("zorvi_local_store_%1").arg(quintptr(this), 0, 16)) {}

LocalStore::LocalStore(const QString &connectionName) : _s(std::make_unique<LocalStoreState>())
{
    _s->connectionName = connectionName;
    _s->worker.setMaxThreadCount(1);
}

LocalStore::~LocalStore()
{
    close();
}

QSqlDatabase LocalStore::connection() const
{
    return QSqlDatabase::database(_s->connectionName, false);
}

bool LocalStore::load(const QString &path, const StoreSalvage *salvage)
{
    auto &s = *_s;
    s.openError = SQLITE_OK;
    QHash<QString, QVariant> values;
    QHash<QString, QList<ListElement>> lists;
    // One process holds the store at a time: values are served from
    // memory, so a second copy of the program would act on a stale view
    // (and, say, remove a queue that has gained sales since it loaded it).
    // The lock beside the file is the system's, let go when the process
    // dies; the worker's connections of this store need none of their own.
    bool busy = false;
    s.lockFd = FolderLock::holdFile(path + QStringLiteral("-lock"), &busy);
    if (s.lockFd < 0) {
        s.openError = busy ? SQLITE_BUSY : SQLITE_CANTOPEN;
        return false;
    }
    auto [mark, markSeq] = readStoreMark(path);
    const bool ok = openStoreDatabase(s.connectionName, path, s.openError)
        && sqlite3_busy_handler(sqliteOf(connection()), waitWhileTaken, _s.get()) == SQLITE_OK
        && (!salvage || restoreSalvage(connection(), *salvage))
        && loadStoredValues(sqliteOf(connection()), values, s.openError)
        && loadStoredLists(sqliteOf(connection()), lists, s.openError);
    if (!ok) {
        close();
        return false;
    }
    s.idsBelowAtOpening = mark.contains(kListIdsBelow) && mark[kListIdsBelow].is_number_integer()
                              ? mark[kListIdsBelow].get<qint64>()
                              : 0;
    s.mark = std::move(mark);
    s.markSeq = markSeq;
    s.values = std::move(values);
    s.lists = std::move(lists);
    s.path = path;
    s.open = true;
    return true;
}

// A write whose outcome is unknown is settled the way a restart would settle
// it: the store is opened afresh from its file. A commit whose frames reached
// the file is found there; one whose frames did not is dropped for good
// (closing folds only committed frames into the file). From then on memory
// and file agree, and the caller looks for its change. False when the store
// cannot be opened again; it then stays closed.
bool LocalStore::readBack()
{
    const QString path = _s->path;
    qCWarning(lcStore) << "reading the store back after a write of unknown outcome";
    const Opening opened = open(path);
    if (opened.outcome == Opening::Outcome::Damaged && _s->damageSink)
        _s->damageSink(opened);
    return opened.outcome == Opening::Outcome::Opened || opened.outcome == Opening::Outcome::Damaged;
}

// A write that stopped on a damaged page: the store is set aside and what
// can be read of it goes into a new one, as when the damage is found at
// opening, and the cashier is told.
bool LocalStore::setAsideDamaged()
{
    const QString path = _s->path;
    qCCritical(lcStore) << "a write found the local store damaged";
    close();
    const Opening opened = openDamaged(path);
    if (opened.outcome == Opening::Outcome::Damaged && _s->damageSink)
        _s->damageSink(opened);
    return opened.outcome == Opening::Outcome::Damaged;
}

LocalStore::Opening LocalStore::open(const QString &filePath)
{
    close();
    const QString path = filePath.isEmpty()
        ? QDir(AppSettings::current().dataPath()).filePath(kDefaultFile)
        : filePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    makeStorePrivate(path);

    Opening result;
    if (load(path)) {
        qCInfo(lcStore) << "local store opened:" << path;
        result.outcome = Opening::Outcome::Opened;
        return result;
    }
    const int code = _s->openError & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
        qCCritical(lcStore) << "the local store is held by another copy of the program:" << path;
        result.outcome = Opening::Outcome::Busy;
        return result;
    }
    if (code != SQLITE_CORRUPT && code != SQLITE_NOTADB) {
        result.outcome = Opening::Outcome::Failed;
        return result;
    }
    qCCritical(lcStore) << "the local store is damaged (" << code << "):" << path;
    return openDamaged(path);
}

LocalStore::Opening LocalStore::openDamaged(const QString &path)
{
    close();
    // Damaged, or not a store at all: it is kept as it is under another
    // name, what can be read of it goes into a new store, and the cashier is told.
    Opening result;
    result.asidePath = keepStoreAside(path);
    if (result.asidePath.isEmpty()) {
        qCCritical(lcStore) << "the damaged store could not be set aside; it is left as it is";
        result.outcome = Opening::Outcome::Failed;
        return result;
    }
    const StoreSalvage salvage = salvageFrom(result.asidePath);
    makeStorePrivate(path);
    if (!load(path, &salvage)) {
        result.outcome = Opening::Outcome::Failed;
        return result;
    }
    result.outcome = Opening::Outcome::Damaged;
    result.whole = salvage.whole;
    for (const auto &[key, element] : salvage.listRows)
        result.queued += key == StorageKeys::invoice ? 1 : 0;
    qCCritical(lcStore) << "the damaged store was set aside as" << result.asidePath << "; read back"
                        << salvage.values.size() << "values and" << salvage.listRows.size() << "list elements"
                        << (salvage.whole ? "(all of it)" : "(not all of it)");
    return result;
}

bool LocalStore::init(const QString &filePath)
{
    const Opening opened = open(filePath);
    return opened.outcome == Opening::Outcome::Opened || opened.outcome == Opening::Outcome::Damaged;
}

void LocalStore::setDamageSink(std::function<void(const Opening &)> sink)
{
    _s->damageSink = std::move(sink);
}

void LocalStore::close()
{
    auto &s = *_s;
    s.worker.waitForDone(); // its jobs write through connections of their own
    s.open = false;
    s.values.clear();
    s.lists.clear();
    for (sqlite3_stmt *st : std::as_const(s.statements))
        sqlite3_finalize(st);
    s.statements.clear();
    if (QSqlDatabase::contains(s.connectionName)) {
        {
            QSqlDatabase db = connection();
            db.close();
        }
        QSqlDatabase::removeDatabase(s.connectionName);
    }
    FolderLock::release(std::exchange(s.lockFd, -1));
}

bool LocalStore::isOpen() const
{
    return _s->open;
}

QString LocalStore::filePath() const
{
    return _s->open ? _s->path : QString();
}

QThreadPool &LocalStore::worker()
{
    return _s->worker;
}

void LocalStore::giveWay() const
{
    // The store's connection asks again every fraction of a millisecond
    // while it waits: a pause with no asking means it got the file.
    while (_s->ownWriteWaiting.exchange(false))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

sqlite3 *LocalStore::nativeHandle()
{
    return _s->open ? sqliteOf(connection()) : nullptr;
}

sqlite3_stmt *LocalStore::cachedStatement(const char *sql)
{
    auto &s = *_s;
    const QByteArray key(sql);
    if (sqlite3_stmt *st = s.statements.value(key))
        return st;
    sqlite3 *db = nativeHandle();
    if (!db)
        return nullptr;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        qCWarning(lcStore) << "store statement failed:" << sql << sqlite3_errmsg(db);
        sqlite3_finalize(st);
        return nullptr;
    }
    s.statements.insert(key, st);
    return st;
}

