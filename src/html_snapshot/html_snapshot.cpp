#include "html_snapshot/html_snapshot.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTimer>
#include <QThread>
#include <QProcessEnvironment>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

#include "base/app_settings.h"
#include "base/folder_lock.h"
#include "html_snapshot/devtools_pipe.h"

Q_LOGGING_CATEGORY(lcHtmlSnapshot, "zorvi.html_snapshot", QtInfoMsg)

namespace {

// Nothing but the page itself, inline styles, and pictures carried inside it.
const QString kPolicy = QStringLiteral(
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
    "img-src data:; font-src data:\">");

QString sessionKey() { return QStringLiteral("sessionId"); }

QJsonObject topFrame(const QJsonObject &frameTree)
{
    return frameTree.value(QStringLiteral("frameTree")).toObject().value(QStringLiteral("frame")).toObject();
}

QString pageLeftText() { return QStringLiteral("the page tried to open another page, so it was not captured"); }

// Whether a process of the group still runs. Zombies are not counted: they
// write nothing, and where nobody reaps orphans they stay for good.
bool groupRuns(pid_t group)
{
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        bool numeric = false;
        it.fileName().toInt(&numeric);
        if (!numeric)
            continue;
        QFile stat(it.filePath() + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid pgrp ..."; the name may hold spaces and brackets.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields.at(2).toLongLong() == group && fields.at(0) != "Z" && fields.at(0) != "X")
            return true;
    }
    return false;
}

} // namespace

HtmlSnapshot::HtmlSnapshot(QObject *parent) : QObject(parent)
{
    _deadline = new QTimer(this);
    _deadline->setSingleShot(true);
    connect(_deadline, &QTimer::timeout, this, [this] {
        fail(_ready ? QStringLiteral("the page did not render in time") : QStringLiteral("the browser did not start in time"),
             true);
    });
}

HtmlSnapshot::~HtmlSnapshot()
{
    _current.reset();
    _queue.clear();
    shutdown();
}

HtmlSnapshot &HtmlSnapshot::instance()
{
    static HtmlSnapshot *one = new HtmlSnapshot(qApp);
    return *one;
}

void HtmlSnapshot::setBrowserPath(const QString &path) { _browserPath = path; }

QString HtmlSnapshot::browserPath() const
{
    return _browserPath.isEmpty() ? AppSettings::current().browser : _browserPath;
}

void HtmlSnapshot::setTimeouts(int startMs, int pageMs)
{
    _startTimeoutMs = startMs;
    _pageTimeoutMs = pageMs;
}

bool HtmlSnapshot::isRunning() const { return _process && _process->state() != QProcess::NotRunning; }

QString HtmlSnapshot::withContentPolicy(const QString &html)
{
    const qsizetype head = html.indexOf(QStringLiteral("<head>"), 0, Qt::CaseInsensitive);
    if (head >= 0)
        return html.left(head + 6) + kPolicy + html.mid(head + 6);
    return kPolicy + html;
}

QFuture<QByteArray> HtmlSnapshot::contentToImage(const QString &html, int width)
{
    qCInfo(lcHtmlSnapshot) << "Desktop support";
    auto promise = std::make_shared<QPromise<QByteArray>>();
    promise->start();
    _queue.enqueue(Request{html, std::clamp(width, 1, 4096), promise});
    pump();
    return promise->future();
}

void HtmlSnapshot::pump()
{
    if (_current)
        return;
    if (_queue.isEmpty()) {
        if (!_ready || !_warmUp || _warmPage)
            return;
        // The first page a browser draws sets up its capture and loads the
        // fonts (about a hundred ms): a small page pays for it while nobody
        // waits.
        _warmPage = true;
        auto promise = std::make_shared<QPromise<QByteArray>>();
        promise->start();
        _queue.enqueue(Request{QStringLiteral("<html><body><p>Zorvi زورفي 0123</p></body></html>"), 576, promise});
    }
    _current = _queue.dequeue();
    if (_ready) {
        render(*_current);
    } else if (!_starting) {
        start();
    }
}

void HtmlSnapshot::warmUp()
{
    _warmUp = true;
    if (!_ready && !_starting)
        start();
    else
        pump();
}

void HtmlSnapshot::start()
{
    const QString path = browserPath();
    const QFileInfo exe(path);
    if (path.isEmpty() || !exe.isFile() || !exe.isExecutable()) {
        fail(QStringLiteral("the browser \"%1\" is not an executable file").arg(path), false);
        return;
    }
    shutdown();
    _profile = std::make_unique<QTemporaryDir>(QDir::temp().filePath(folderPattern() + QStringLiteral("XXXXXX")));
    if (!_profile->isValid()) {
        _profile.reset();
        fail(QStringLiteral("no private temporary folder for the browser"), false);
        return;
    }
    _profile->setAutoRemove(false); // removeProfile() does it once the browser is gone
    // Held while the folder is in use: a later start takes it from a run
    // that was killed and removes what that run left.
    _profileLock = FolderLock::hold(_profile->path());
    // The browser's own temporary files (its single-instance socket, ...)
    // go inside the folder too, so they go with it.
    QDir(_profile->path()).mkdir(QStringLiteral("tmp"));
    auto *pipe = new DevToolsPipe(this);
    if (!pipe->open()) {
        delete pipe;
        removeProfile();
        fail(QStringLiteral("no channel to the browser could be opened"), false);
        return;
    }
    _pipe = pipe;
    connect(pipe, &DevToolsPipe::message, this, &HtmlSnapshot::onMessage);
    _starting = true;
    ++_starts;
    QStringList args{QStringLiteral("--headless"),
                     QStringLiteral("--disable-gpu"),
                     QStringLiteral("--remote-debugging-pipe"),
                     QStringLiteral("--user-data-dir=") + _profile->path(),
                     QStringLiteral("--disable-background-networking"),
                     QStringLiteral("--disable-component-update"),
                     QStringLiteral("--disable-sync"),
                     QStringLiteral("--disable-extensions"),
                     QStringLiteral("--disable-quic"),
                     // Each page would otherwise get a new document host in
                     // the renderer: a third of a page's time.
                     QStringLiteral("--disable-features=RenderDocument"),
                     QStringLiteral("--no-first-run"),
                     QStringLiteral("--no-default-browser-check"),
                     QStringLiteral("--hide-scrollbars"),
                     QStringLiteral("--mute-audio"),
                     QStringLiteral("--blink-settings=scriptEnabled=false"),
                     QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND"),
                     QStringLiteral("--proxy-server=127.0.0.1:9"),
                     QStringLiteral("--proxy-bypass-list=<-loopback>")};
    if (::geteuid() == 0)
        args << QStringLiteral("--no-sandbox"); // the sandbox refuses to run as root
    args << QStringLiteral("about:blank");

    auto *process = new QProcess(this);
    _process = process;
    process->setProgram(path);
    process->setArguments(args);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), _profile->filePath(QStringLiteral("tmp")));
    process->setProcessEnvironment(environment);
    connect(process, &QProcess::finished, this, [this, process] {
        if (process == _process)
            browserGone();
    });
    // A browser that closes its channel is of no more use, even if it runs.
    connect(pipe, &DevToolsPipe::closed, this, [this, pipe] {
        if (pipe == _pipe)
            browserGone();
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (process == _process && error == QProcess::FailedToStart)
            fail(QStringLiteral("the browser could not be started: ") + process->errorString(), true);
    });
    // The browser leads a process group of its own, so that it and every
    // helper process it starts can be ended together. Out of our group it
    // no longer gets a terminal's Ctrl-C, so it is told to die with us. Its
    // channel is the pipe on descriptors 3 and 4.
    process->setChildProcessModifier([pipe] {
        ::setpgid(0, 0);
#ifdef Q_OS_LINUX
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
        pipe->placeInChild();
    });
    _deadline->start(_startTimeoutMs);
    process->start();
    pipe->browserStarted();
    _group = process->processId();
    if (_process && _pipe)
        attach(); // the browser reads the first commands once it is up
}

void HtmlSnapshot::browserGone()
{
    qCWarning(lcHtmlSnapshot) << "the browser stopped";
    const bool busy = _current.has_value();
    shutdown();
    if (busy)
        fail(QStringLiteral("the browser stopped"), false);
}

void HtmlSnapshot::attach()
{
    send(QStringLiteral("Target.createTarget"), {{QStringLiteral("url"), QStringLiteral("about:blank")}},
         [this](const QJsonObject &r, const QString &error) {
             if (!error.isEmpty())
                 return fail(error, true);
             _mainFrame = r.value(QStringLiteral("targetId")).toString();
             send(QStringLiteral("Target.attachToTarget"),
                  {{QStringLiteral("targetId"), _mainFrame}, {QStringLiteral("flatten"), true}},
                  [this](const QJsonObject &r, const QString &error) {
                      if (!error.isEmpty())
                          return fail(error, true);
                      _session = r.value(sessionKey()).toString();
                      prepared();
                  });
         });
}

// The page is set up once: no scripts, no network, print media. Its blank
// document's address and load are noted: each printout is then written
// into that document, and a capture is kept only while the frame still
// shows them.
void HtmlSnapshot::prepared()
{
    const QList<std::pair<QString, QJsonObject>> steps{
        {QStringLiteral("Page.enable"), {}},
        {QStringLiteral("Network.enable"), {}},
        {QStringLiteral("Network.emulateNetworkConditions"),
         {{QStringLiteral("offline"), true}, {QStringLiteral("latency"), 0}, {QStringLiteral("downloadThroughput"), -1},
          {QStringLiteral("uploadThroughput"), -1}}},
        {QStringLiteral("Emulation.setScriptExecutionDisabled"), {{QStringLiteral("value"), true}}},
        {QStringLiteral("Emulation.setEmulatedMedia"), {{QStringLiteral("media"), QStringLiteral("print")}}},
        {QStringLiteral("Page.getFrameTree"), {}},
    };
    auto remaining = std::make_shared<int>(int(steps.size()));
    for (const auto &[method, params] : steps)
        send(method, params, [this, remaining](const QJsonObject &r, const QString &error) {
            if (!error.isEmpty())
                return fail(error, true);
            if (r.contains(QStringLiteral("frameTree"))) {
                const QJsonObject frame = topFrame(r);
                _pageUrl = frame.value(QStringLiteral("url")).toString();
                _loader = frame.value(QStringLiteral("loaderId")).toString();
            }
            if (--*remaining == 0) {
                _starting = false;
                _ready = true;
                _deadline->stop();
                if (_current)
                    render(*_current);
                else
                    pump();
            }
        });
}

// The page is written into the blank document in place: no file, no load
// to wait for (half of a page's time went to loading it from a file).
void HtmlSnapshot::render(const Request &request)
{
    _deadline->start(_pageTimeoutMs);
    const int width = request.width;
    send(QStringLiteral("Emulation.setDeviceMetricsOverride"),
         {{QStringLiteral("width"), width}, {QStringLiteral("height"), 100}, {QStringLiteral("deviceScaleFactor"), 1},
          {QStringLiteral("mobile"), false}},
         [](const QJsonObject &, const QString &) {});
    send(QStringLiteral("Page.setDocumentContent"),
         {{QStringLiteral("frameId"), _mainFrame}, {QStringLiteral("html"), withContentPolicy(request.html)}},
         [this, width](const QJsonObject &, const QString &error) {
             if (!error.isEmpty())
                 return fail(error, false);
             capture(width);
         });
}

// The size is asked of the page after it was written: the answer comes
// after any refresh the page scheduled was announced, so a page about to
// leave is known before it is captured.
void HtmlSnapshot::capture(int width)
{
    send(QStringLiteral("Page.getLayoutMetrics"), {}, [this, width](const QJsonObject &r, const QString &error) {
        if (!error.isEmpty())
            return fail(error, false);
        QJsonObject size = r.value(QStringLiteral("cssContentSize")).toObject();
        if (size.isEmpty())
            size = r.value(QStringLiteral("contentSize")).toObject();
        const int height = std::max(1, int(std::ceil(size.value(QStringLiteral("height")).toDouble())));
        const QJsonObject clip{{QStringLiteral("x"), 0}, {QStringLiteral("y"), 0}, {QStringLiteral("width"), width},
                               {QStringLiteral("height"), height}, {QStringLiteral("scale"), 1}};
        send(QStringLiteral("Page.captureScreenshot"),
             {{QStringLiteral("format"), QStringLiteral("png")}, {QStringLiteral("clip"), clip},
              {QStringLiteral("captureBeyondViewport"), true}, {QStringLiteral("optimizeForSpeed"), true}},
             [this](const QJsonObject &r, const QString &error) {
                 if (!error.isEmpty())
                     return fail(error, false);
                 auto png = std::make_shared<QByteArray>(
                     QByteArray::fromBase64(r.value(QStringLiteral("data")).toString().toLatin1()));
                 // Still the blank document the page was written into?
                 send(QStringLiteral("Page.getFrameTree"), {}, [this, png](const QJsonObject &r, const QString &error) {
                     if (!error.isEmpty())
                         return fail(error, false);
                     const QJsonObject frame = topFrame(r);
                     if (frame.value(QStringLiteral("url")).toString() != _pageUrl
                         || frame.value(QStringLiteral("loaderId")).toString() != _loader)
                         return fail(pageLeftText(), true);
                     finish(*png);
                 });
             });
    });
}

void HtmlSnapshot::send(const QString &method, const QJsonObject &params, Reply reply)
{
    if (!_pipe || !_pipe->isOpen()) {
        reply({}, QStringLiteral("no connection to the browser"));
        return;
    }
    const int id = _nextId++;
    QJsonObject message{{QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
    if (!_session.isEmpty() && !method.startsWith(QLatin1String("Target.")))
        message.insert(sessionKey(), _session);
    _replies.insert(id, std::move(reply));
    _pipe->send(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

void HtmlSnapshot::onMessage(const QByteArray &text)
{
    const QJsonObject message = QJsonDocument::fromJson(text).object();
    if (message.contains(QStringLiteral("id"))) {
        const Reply reply = _replies.take(message.value(QStringLiteral("id")).toInt());
        if (!reply)
            return;
        const QJsonObject error = message.value(QStringLiteral("error")).toObject();
        reply(message.value(QStringLiteral("result")).toObject(),
              error.isEmpty() ? QString() : error.value(QStringLiteral("message")).toString(QStringLiteral("browser error")));
        return;
    }
    if (message.value(sessionKey()).toString() != _session || !_current)
        return;
    watchNavigation(message.value(QStringLiteral("method")).toString(), message.value(QStringLiteral("params")).toObject());
}

void HtmlSnapshot::watchNavigation(const QString &method, const QJsonObject &params)
{
    // Printouts never navigate: any navigation of the top frame is the page
    // itself leaving (a refresh, a link).
    static const QStringList navigation{QStringLiteral("Page.frameScheduledNavigation"),
                                        QStringLiteral("Page.frameRequestedNavigation"),
                                        QStringLiteral("Page.frameStartedNavigating"), QStringLiteral("Page.frameNavigated")};
    if (!navigation.contains(method))
        return;
    const QJsonObject frame = params.value(QStringLiteral("frame")).toObject();
    const QString frameId = params.contains(QStringLiteral("frameId")) ? params.value(QStringLiteral("frameId")).toString()
                                                                       : frame.value(QStringLiteral("id")).toString();
    if (frameId == _mainFrame)
        fail(pageLeftText(), true);
}

void HtmlSnapshot::fail(const QString &why, bool killBrowser)
{
    _deadline->stop();
    qCWarning(lcHtmlSnapshot).noquote() << "[method:contentToImage]: " + why;
    if (killBrowser)
        shutdown();
    if (_current) {
        const auto promise = _current->promise;
        _current.reset();
        promise->setException(std::make_exception_ptr(HtmlSnapshotError(("Error: " + why).toStdString())));
        promise->finish();
    }
    QTimer::singleShot(0, this, &HtmlSnapshot::pump);
}

void HtmlSnapshot::finish(const QByteArray &png)
{
    _deadline->stop();
    _warmPage = true; // any page drawn has set the capture up
    if (!_current)
        return;
    const auto promise = _current->promise;
    _current.reset();
    if (png.isEmpty()) {
        promise->setException(std::make_exception_ptr(HtmlSnapshotError("Error: the browser sent no picture")));
    } else {
        promise->addResult(png);
    }
    promise->finish();
    pump();
}

void HtmlSnapshot::shutdown()
{
    _ready = false;
    _starting = false;
    _warmPage = false;
    _session.clear();
    _mainFrame.clear();
    _pageUrl.clear();
    _replies.clear();
    if (DevToolsPipe *pipe = _pipe) {
        _pipe = nullptr;
        pipe->disconnect(this);
        pipe->close();
        pipe->deleteLater();
    }
    if (QProcess *process = _process) {
        _process = nullptr;
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            endBrowserGroup(false);
            process->kill();
            process->waitForFinished(3000);
        }
        process->deleteLater();
    }
    endBrowserGroup();
    removeProfile();
}

void HtmlSnapshot::endBrowserGroup(bool wait)
{
    if (_group <= 0)
        return;
    ::kill(-pid_t(_group), SIGKILL);
    if (!wait)
        return;
    // Killed processes are gone within milliseconds; the limit only keeps a
    // stuck kernel from holding the window.
    const QDeadlineTimer limit(3000);
    while (groupRuns(pid_t(_group)) && !limit.hasExpired())
        QThread::msleep(5);
    _group = 0;
}

void HtmlSnapshot::removeProfile()
{
    if (!_profile)
        return;
    const QString path = _profile->path();
    _profile.reset();
    // The folder is ours alone; a file a dying helper was still writing can
    // make one pass fail, so a few more are tried. What stays is removed at
    // a later start, once the lock is let go.
    bool removed = false;
    for (int attempt = 0; attempt < 5 && !removed; ++attempt) {
        removed = QDir(path).removeRecursively() && !QFileInfo::exists(path);
        if (!removed)
            QThread::msleep(20);
    }
    FolderLock::release(_profileLock);
    _profileLock = -1;
    if (!removed)
        qCWarning(lcHtmlSnapshot).noquote() << "the browser's temporary folder could not be removed:" << path;
}

int HtmlSnapshot::removeLeftovers()
{
    int removed = 0;
    const QFileInfoList found = QDir::temp().entryInfoList({folderPattern() + QLatin1Char('*')},
                                                           QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : found) {
        if (info.isSymLink() || info.ownerId() != ::geteuid())
            continue; // another account's, or not a folder we made
        int lock = -1;
        if (FolderLock::takeIfOver(info, &lock) && QDir(info.absoluteFilePath()).removeRecursively())
            ++removed;
        FolderLock::release(lock);
    }
    if (removed > 0)
        qCInfo(lcHtmlSnapshot) << "removed" << removed << "browser folders an earlier run left";
    return removed;
}
