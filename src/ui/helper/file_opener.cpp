/*
 * Starts an external program with a file's path as its one argument and reports through a callback
 * whether it ended well. A replacement opener, when set, gets the call and the callback instead.
 */
#include "ui/helper/file_opener.h"

#include <QCoreApplication>
#include <QProcess>
#include <memory>
#include <utility>

namespace {

QString &program()
{
    static QString name = QStringLiteral("xdg-open");
    return name;
}

FileOpener::Opener &replacement()
{
    static FileOpener::Opener opener;
    return opener;
}

} // namespace

namespace FileOpener {

void setProgram(const QString &name)
{
    program() = name.isEmpty() ? QStringLiteral("xdg-open") : name;
}

void setOpener(Opener opener)
{
    replacement() = std::move(opener);
}

void open(const QString &path, std::function<void(bool opened)> done)
{
    if (replacement()) {
        replacement()(path, std::move(done));
        return;
    }
    // Owned by the application object, so it outlives this call; finish() deletes it later, since
    // it runs inside the process's own signals.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Told once: a process that never started reports no end.
    auto tell = std::make_shared<std::function<void(bool)>>(std::move(done));
    const auto finish = [process, tell](bool opened) {
        process->deleteLater();
        if (*tell) {
            // Emptied before the call, so a second signal finds nothing to tell.
            const auto callback = std::exchange(*tell, {});
            callback(opened);
        }
    };
    QObject::connect(process, &QProcess::finished, process,
                     [finish](int code, QProcess::ExitStatus status) { finish(status == QProcess::NormalExit && code == 0); });
    QObject::connect(process, &QProcess::errorOccurred, process, [finish](QProcess::ProcessError error) {
        // A crash is left to finished(), which follows it and gives false through its exit status.
        if (error == QProcess::FailedToStart)
            finish(false);
    });
    process->start(program(), {path});
}

} // namespace FileOpener
