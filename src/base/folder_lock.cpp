#include "base/folder_lock.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

int openLock(const QString &folder, int flags)
{
    return ::open(QFile::encodeName(folder + QLatin1Char('/') + FolderLock::fileName()).constData(),
                  flags | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
}

} // namespace

QString FolderLock::fileName() { return QStringLiteral("owner.lock"); }

int FolderLock::hold(const QString &folder)
{
    const int held = openLock(folder, O_CREAT);
    if (held >= 0 && ::flock(held, LOCK_EX | LOCK_NB) != 0) {
        ::close(held);
        return -1;
    }
    return held;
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
