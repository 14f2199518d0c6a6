#pragma once

#include <QString>

class QFileInfo;

// Whether the run that made a private temporary folder is still going is
// told by a lock file inside it, held (flock) for that run's life: the
// system lets it go when the run ends, however it ends. A later start
// removes only folders whose lock is free.
namespace FolderLock {

// The lock file's name inside a folder.
QString fileName();

// Takes the lock held in the file at `path` (made, private, when missing);
// the descriptor to keep open while it is held, or -1 when it cannot be
// taken, `*busy` then telling whether another holder has it.
int holdFile(const QString &path, bool *busy = nullptr);

// Takes the lock of a folder this run just made; the descriptor to keep
// open while the folder is in use, or -1 when it cannot be made.
int hold(const QString &folder);

// For a folder found at start: whether the run that made it is over. If it
// is, its lock is now held through `*held` (-1 when the folder has no lock
// file), to be let go (release) once the folder is removed. A folder
// without a lock file is one being made this moment, or one an older
// version left; only the latter is more than a minute old.
bool takeIfOver(const QFileInfo &folder, int *held);

// Closes a descriptor from hold or takeIfOver (-1 is ignored).
void release(int held);

} // namespace FolderLock
