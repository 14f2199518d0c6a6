/*
 * Keeps a table of PDF folders and deletes each one once no process needs it. A timer drives the
 * cycle: poll() hands a copy of the folder names to a worker thread, heldFolders() searches /proc
 * there, and settle() gets the answer back on this object's thread and removes what is due. The
 * table is touched only outside the worker, so it needs no mutex. The timer runs only while
 * something is tracked; track() and adoptLeftovers() start it again.
 */
#include "core/helpers/invoice/private_pdf_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>
#include <unistd.h>

#include "base/folder_lock.h"
#include "base/log.h"

namespace {

// The folders (of those given) some process has a file of open or mapped;
// the folder's lock, which its run holds open, is no viewer's.
QSet<QString> heldFolders(const QStringList &folders)
{
    QSet<QString> held;
    const QString lockEnd = QLatin1Char('/') + FolderLock::fileName();
    // The added slash keeps a folder "a1" from matching a file in "a12".
    auto inside = [&](const QString &path) {
        for (const QString &folder : folders)
            if (path.startsWith(folder + QLatin1Char('/')) && path != folder + lockEnd)
                held << folder;
    };
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        // /proc also lists entries that are not processes; those of processes are named by number.
        if (!pid.front().isDigit())
            continue;
        const QString fds = QStringLiteral("/proc/") + pid + QStringLiteral("/fd/");
        // A process whose descriptors may not be read lists nothing here, so it counts as holding
        // nothing.
        for (const QString &fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            inside(QFile::symLinkTarget(fds + fd));
        // A viewer may map the file and close its descriptor; the path then shows only in the
        // maps.
        QFile maps(QStringLiteral("/proc/") + pid + QStringLiteral("/maps"));
        if (maps.open(QIODevice::ReadOnly)) {
            const QByteArray text = maps.readAll();
            for (const QString &folder : folders)
                if (text.contains(QFile::encodeName(folder + QLatin1Char('/'))))
                    held << folder;
        }
    }
    return held;
}

} // namespace

// The application object owns the instance and deletes it; the QPointer then turns null instead of
// dangling.
PrivatePdfFolders &PrivatePdfFolders::instance()
{
    static QPointer<PrivatePdfFolders> one;
    if (!one)
        one = new PrivatePdfFolders(QCoreApplication::instance());
    return *one;
}

PrivatePdfFolders::PrivatePdfFolders(QObject *parent) : QObject(parent)
{
    _timer = new QTimer(this);
    _timer->setInterval(2000);
    connect(_timer, &QTimer::timeout, this, &PrivatePdfFolders::poll);
}

PrivatePdfFolders::~PrivatePdfFolders()
{
    // What is left is another run's to remove, once this one is over.
    for (const Folder &folder : std::as_const(_folders))
        FolderLock::release(folder.lock);
}

void PrivatePdfFolders::setTimings(int pollMs, int graceMs)
{
    _timer->setInterval(pollMs);
    _graceMs = graceMs;
}

void PrivatePdfFolders::track(const QString &folder)
{
    // As the system names it in what a process holds open.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // The canonical path is empty when the folder does not exist, hence the cleaned path as a
    // fallback key.
    const QString key = canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
    if (_folders.contains(key))
        return;
    _folders.insert(key, Folder{QDateTime::currentDateTimeUtc(), false, FolderLock::hold(key)});
    if (!_timer->isActive())
        _timer->start();
}

void PrivatePdfFolders::adoptLeftovers()
{
    const QDir temp = QDir::temp();
    const QFileInfoList found =
        temp.entryInfoList({pattern() + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : found) {
        // Links are skipped before the canonical path is taken, as that would follow them to a
        // folder elsewhere and have it deleted.
        if (info.isSymLink() || info.ownerId() != ::geteuid())
            continue; // another account's, or not a folder we made
        const QString key = info.canonicalFilePath();
        if (_folders.contains(key))
            continue; // this run's own
        int lock = -1;
        if (!FolderLock::takeIfOver(info, &lock))
            continue; // a run still going shows it, or makes it this moment
        // Left by a run that is over: gone as soon as no viewer holds it.
        _folders.insert(key, Folder{QDateTime(), false, lock});
    }
    if (!_folders.isEmpty()) {
        _timer->start();
        poll();
    }
}

QStringList PrivatePdfFolders::tracked() const { return _folders.keys(); }

QStringList PrivatePdfFolders::inView() const
{
    QStringList seen;
    for (auto it = _folders.cbegin(); it != _folders.cend(); ++it)
        if (it.value().seenOpen)
            seen << it.key();
    return seen;
}

void PrivatePdfFolders::poll()
{
    // One scan at a time: if a scan outlasts the interval, the ticks meanwhile are dropped and do
    // not pile up.
    if (_polling)
        return;
    if (_folders.isEmpty()) {
        _timer->stop();
        return;
    }
    _polling = true;
    auto *watcher = new QFutureWatcher<QSet<QString>>(this);
    // Connected before the future is set, so that even a scan that ends at once is noticed.
    connect(watcher, &QFutureWatcher<QSet<QString>>::finished, this, [this, watcher] {
        watcher->deleteLater();
        _polling = false;
        settle(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(heldFolders, _folders.keys()));
}

// A folder tracked while the scan ran is missing from held though it may be open; its fresh grace
// time keeps it until the next scan.
void PrivatePdfFolders::settle(const QSet<QString> &held)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto it = _folders.begin(); it != _folders.end();) {
        Folder &folder = it.value();
        if (held.contains(it.key())) {
            folder.seenOpen = true;
            ++it;
            continue;
        }
        const bool leftOver = !folder.made.isValid();
        // With the default grace of 600000 ms, a folder never seen open stays at 9 minutes and
        // goes at 11. One that was seen open goes at the first scan that finds no holder, whatever
        // its age.
        if (!folder.seenOpen && !leftOver && folder.made.msecsTo(now) < _graceMs) {
            ++it; // not opened yet
            continue;
        }
        // On failure the entry and its lock stay, so the next poll tries again.
        if (!QDir(it.key()).removeRecursively() && QFileInfo::exists(it.key())) {
            qCWarning(lcPrinting) << "a PDF folder could not be removed; it is tried again";
            ++it;
            continue;
        }
        // Released only after the folder is gone, so no other run adopts it while it is being
        // removed.
        FolderLock::release(folder.lock);
        it = _folders.erase(it);
    }
    if (_folders.isEmpty())
        _timer->stop();
}
