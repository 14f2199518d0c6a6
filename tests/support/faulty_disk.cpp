/*
 * Wraps a SQLite VFS so that tests can make the disk fail on demand. Each file SQLite opens
 * through the layer gets a small wrapper holding the real file, and calls are handed on to that
 * file unless a fault is armed. The armed faults are plain globals checked at every call, so they
 * also reach files that are already open. Write and sync faults hit the write-ahead log, open
 * faults the main database. install() must run before a connection is opened for its files to be
 * covered.
 */
#include "faulty_disk.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace {

sqlite3_vfs *g_base = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

// Faults: syncs to let through, then syncs to fail; full from a given sync on.
int g_syncsBeforeFault = 0;
int g_syncsToFail = 0;
int g_syncsBeforeFull = -1; // -1: no full disk armed
bool g_full = false;
bool g_failOpens = false;

// SQLite allocates this, sized by szOsFile, and sees just a sqlite3_file. The base must therefore
// stay the first member, or the casts in real() and isLog() would read the wrong memory.
struct File
{
    sqlite3_file base;
    sqlite3_file *real;
    bool log;
};

sqlite3_file *real(sqlite3_file *f) { return reinterpret_cast<File *>(f)->real; }
bool isLog(sqlite3_file *f) { return reinterpret_cast<File *>(f)->log; }

int xClose(sqlite3_file *f)
{
    // SQLite owns the wrapper, but the real file's memory came from xOpen and is freed here, after
    // the base layer has closed it.
    const int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
    sqlite3_free(real(f));
    return rc;
}
int xRead(sqlite3_file *f, void *b, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), b, n, o); }
int xWrite(sqlite3_file *f, const void *b, int n, sqlite3_int64 o)
{
    // Writes to the main database still pass while the log is full.
    if (isLog(f) && g_full)
        return SQLITE_FULL;
    return real(f)->pMethods->xWrite(real(f), b, n, o);
}
int xTruncate(sqlite3_file *f, sqlite3_int64 s) { return real(f)->pMethods->xTruncate(real(f), s); }
int xSync(sqlite3_file *f, int flags)
{
    // The pass count is used up before the fail count: failSyncs(2, 1) lets one log sync through,
    // fails the next two and lets the fourth through. An injected failure never reaches the real
    // file.
    if (isLog(f)) {
        if (g_syncsBeforeFault > 0) {
            --g_syncsBeforeFault;
        } else if (g_syncsToFail > 0) {
            --g_syncsToFail;
            return SQLITE_IOERR_FSYNC;
        }
    }
    const int rc = real(f)->pMethods->xSync(real(f), flags);
    // Counts log syncs that were handed to the real file. After fillAfter(2) the counter goes 2,
    // 1, 0; the second sync still returns its own result, and the next log write gets SQLITE_FULL.
    if (isLog(f) && g_syncsBeforeFull > 0 && --g_syncsBeforeFull == 0)
        g_full = true;
    return rc;
}
int xFileSize(sqlite3_file *f, sqlite3_int64 *s) { return real(f)->pMethods->xFileSize(real(f), s); }
int xLock(sqlite3_file *f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int xUnlock(sqlite3_file *f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int xCheckReservedLock(sqlite3_file *f, int *out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file *f, int op, void *arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file *f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file *f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file *f, int i, int size, int extend, void volatile **p)
{
    return real(f)->pMethods->xShmMap(real(f), i, size, extend, p);
}
int xShmLock(sqlite3_file *f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); }
void xShmBarrier(sqlite3_file *f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file *f, int remove) { return real(f)->pMethods->xShmUnmap(real(f), remove); }

int xOpen(sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    auto *file = reinterpret_cast<File *>(f);
    // SQLite calls xClose after a failed open if pMethods is set, so it stays null until the real
    // file is open.
    file->base.pMethods = nullptr;
    if (g_failOpens && (flags & SQLITE_OPEN_MAIN_DB))
        return SQLITE_CANTOPEN;
    file->real = static_cast<sqlite3_file *>(sqlite3_malloc(g_base->szOsFile));
    if (!file->real)
        return SQLITE_NOMEM;
    std::memset(file->real, 0, size_t(g_base->szOsFile));
    file->log = (flags & SQLITE_OPEN_WAL) != 0;
    const int rc = g_base->xOpen(g_base, name, file->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (file->real->pMethods)
            file->real->pMethods->xClose(file->real);
        sqlite3_free(file->real);
        return rc;
    }
    // Version 3 adds xFetch and xUnfetch, which are left null in this table; capping at 2 keeps
    // SQLite from calling them.
    g_methods.iVersion = std::min(file->real->pMethods->iVersion, 2);
    file->base.pMethods = &g_methods;
    return SQLITE_OK;
}

} // namespace

void FaultyDisk::install(const char *storeVfs)
{
    // A second run would find this layer under the same name and make it its own base, so xOpen
    // would call itself without end.
    if (g_base)
        return;
    // Under the store's own name, first in SQLite's list: the store asks for
    // its layer by name.
    g_base = sqlite3_vfs_find(storeVfs);
    // Copying the base keeps its name and all the methods not replaced below, such as delete and
    // access.
    g_vfs = *g_base;
    g_vfs.szOsFile = int(sizeof(File));
    g_vfs.xOpen = xOpen;
    g_vfs.pNext = nullptr;
    g_methods = sqlite3_io_methods{};
    g_methods.xClose = xClose;
    g_methods.xRead = xRead;
    g_methods.xWrite = xWrite;
    g_methods.xTruncate = xTruncate;
    g_methods.xSync = xSync;
    g_methods.xFileSize = xFileSize;
    g_methods.xLock = xLock;
    g_methods.xUnlock = xUnlock;
    g_methods.xCheckReservedLock = xCheckReservedLock;
    g_methods.xFileControl = xFileControl;
    g_methods.xSectorSize = xSectorSize;
    g_methods.xDeviceCharacteristics = xDeviceCharacteristics;
    g_methods.xShmMap = xShmMap;
    g_methods.xShmLock = xShmLock;
    g_methods.xShmBarrier = xShmBarrier;
    g_methods.xShmUnmap = xShmUnmap;
    sqlite3_vfs_register(&g_vfs, 1);
}

void FaultyDisk::failSyncs(int count, int after)
{
    g_syncsBeforeFault = after;
    g_syncsToFail = count;
}

void FaultyDisk::fillAfter(int after)
{
    // Zero means full at once, without waiting for a sync; the counter in xSync acts on positive
    // values.
    g_full = false;
    g_syncsBeforeFull = after;
    if (after == 0)
        g_full = true;
}

void FaultyDisk::failOpens(bool on)
{
    g_failOpens = on;
}

void FaultyDisk::heal()
{
    g_failOpens = false;
    g_syncsBeforeFault = 0;
    g_syncsToFail = 0;
    g_syncsBeforeFull = -1;
    g_full = false;
}

QStringList FaultyDisk::listAfterPowerCut(const QString &path, const QString &key)
{
    QStringList out;
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("after_power_cut.sqlite"));
    if (!QFile::copy(path, copy))
        return {QStringLiteral("(the store file could not be copied)")};
    // Committed rows may still be in the log alone, so it is copied too, under the name SQLite
    // derives from the copy's path.
    if (QFile::exists(path + QStringLiteral("-wal")))
        QFile::copy(path + QStringLiteral("-wal"), copy + QStringLiteral("-wal"));
    sqlite3 *db = nullptr;
    // Opened through the usual layer: the faults are the running program's disk.
    if (sqlite3_open_v2(copy.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, "unix") == SQLITE_OK) {
        // A failed open or prepare gives an empty list, just like a key with no items.
        sqlite3_stmt *q = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT item FROM kv_list WHERE key = ? ORDER BY id", -1, &q, nullptr) == SQLITE_OK) {
            const QByteArray k = key.toUtf8();
            sqlite3_bind_text(q, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(q) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 0)));
        }
        // The statement must go before the connection, as sqlite3_close refuses to close while one
        // is outstanding. Finalizing null is a no-op.
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return out;
}
