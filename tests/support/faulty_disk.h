#pragma once

#include <QString>
#include <QStringList>

// A disk that fails on demand under the local store: an SQLite file layer
// over the store's, found by the store under that layer's name and made the
// default for every connection opened after install(). Faults hit the
// store's write-ahead log, where every commit of the store is written and
// synced.
namespace FaultyDisk {

// Once per process, before the store is opened, with the name of the file
// layer the store opens through (LocalStore::sqliteVfs); harmless when repeated.
void install(const char *storeVfs);
// After `after` more syncs of the log have succeeded, the next `count` syncs
// fail with an I/O error. The data written before them stays written, as on
// a disk whose flush failed: a restart may find it.
void failSyncs(int count, int after = 0);
// After `after` more syncs of the log have succeeded, every write to the log
// fails as on a full disk, until heal().
void fillAfter(int after);
// While on, the store's file cannot be opened (as when its disk is gone).
void failOpens(bool on);
// No more faults.
void heal();

// The texts of the list elements stored under `key` in the store file at
// `path` as a restart after a power cut would find them: the file and its
// log are copied as they are now and the copy is opened on its own.
QStringList listAfterPowerCut(const QString &path, const QString &key);

} // namespace FaultyDisk
