/*
 * Tells by flock whether the run that made a folder is still going. hold() creates and locks the
 * file, while takeIfOver() opens it without creating it and tries the same lock. The lock lasts as
 * long as the open descriptor, so callers must keep that open until release().
 */
#include "base/folder_lock.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// O_CLOEXEC keeps the descriptor out of programs this one executes, which could otherwise prolong
// the lock.
int openLock(const QString &folder, int flags)
{
    return ::open(QFile::encodeName(folder + QLatin1Char('/') + FolderLock::fileName()).constData(),
                  flags | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
}

} // namespace

QString FolderLock::fileName() { return QStringLiteral("owner.lock"); }

int FolderLock::holdFile(const QString &path, bool *busy)
{
    if (busy)
        *busy = false;
    const int held = ::open(QFile::encodeName(path).constData(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (held < 0)
        return -1;
    int rc;
    // Only an interrupted call is tried again.
    while ((rc = ::flock(held, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        if (busy)
            *busy = errno == EWOULDBLOCK; // asked before close() can change it
        ::close(held);
        return -1;
    }
    return held;
}

int FolderLock::hold(const QString &folder)
{
    return holdFile(folder + QLatin1Char('/') + fileName());
}

bool FolderLock::takeIfOver(const QFileInfo &folder, int *held)
{
    *held = openLock(folder.absoluteFilePath(), 0);
    if (*held < 0)
        return folder.lastModified().toUTC().secsTo(QDateTime::currentDateTimeUtc()) > 60;
    if (::flock(*held, LOCK_EX | LOCK_NB) == 0)
        return true;
    release(*held);
    *held = -1;
    return false;
}

void FolderLock::release(int held)
{
    if (held >= 0)
        ::close(held);
}
