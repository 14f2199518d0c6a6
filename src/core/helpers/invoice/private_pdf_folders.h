#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

class QTimer;

// The private folders (0700, one per PDF, "zorvi-pdf-…" in the system's
// temporary folder) our PDFs are written to before the desktop's viewer
// opens them. They hold customer names, so none is kept longer than needed:
// a folder goes once its viewer is done with it (a process had its file open
// or mapped and none has any more), or after a grace time when no viewer
// was ever seen with it. What a run left behind goes at the next start; a
// folder of a run still going (another instance of the program) is told by
// its lock (FolderLock) and left to that run. Which processes hold a file
// is read from /proc off the UI thread.
class PrivatePdfFolders : public QObject
{
    Q_OBJECT
public:
    static PrivatePdfFolders &instance();
    explicit PrivatePdfFolders(QObject *parent = nullptr);
    ~PrivatePdfFolders() override;

    // The name pattern of our folders in the temporary folder.
    static QString pattern() { return QStringLiteral("zorvi-pdf-"); }

    // Watches a folder just made for a PDF.
    void track(const QString &folder);
    // At start: every folder of ours left in the temporary folder by a run
    // that is over is watched, so those no viewer holds go at once.
    void adoptLeftovers();
    QStringList tracked() const;
    // Those a viewer was seen holding.
    QStringList inView() const;

    // How often the holders are looked for, and how long a folder no viewer
    // was seen with is kept.
    void setTimings(int pollMs, int graceMs);

private:
    struct Folder
    {
        QDateTime made;
        bool seenOpen = false;
        int lock = -1; // held while the folder is ours (FolderLock)
    };
    void poll();
    void settle(const QSet<QString> &held);

    QHash<QString, Folder> _folders;
    QTimer *_timer = nullptr;
    bool _polling = false;
    int _graceMs = 10 * 60 * 1000;
};
