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
#include <QUrl>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

#include "core/utils/app_settings.h"

Q_LOGGING_CATEGORY(lcHtmlSnapshot, "zorvi.html_snapshot", QtInfoMsg)

namespace {

// Nothing but the page itself, inline styles, and pictures carried inside it.
const QString kPolicy = QStringLiteral(
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
    "img-src data:; font-src data:\">");

QString sessionKey() { return QStringLiteral("sessionId"); }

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
    if (_current || _queue.isEmpty())
        return;
    _current = _queue.dequeue();
    if (_ready) {
        render(*_current);
    } else if (!_starting) {
        start();
    }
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
    _profile = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("zorvi-browser-XXXXXX")));
    if (!_profile->isValid()) {
        _profile.reset();
        fail(QStringLiteral("no private temporary folder for the browser"), false);
        return;
    }
    _profile->setAutoRemove(false); // removeProfile() does it once the browser is gone
    _starting = true;
    ++_starts;
    QStringList args{QStringLiteral("--headless"),
                     QStringLiteral("--disable-gpu"),
                     QStringLiteral("--remote-debugging-port=0"),
                     QStringLiteral("--user-data-dir=") + _profile->path(),
                     QStringLiteral("--disable-background-networking"),
                     QStringLiteral("--disable-component-update"),
                     QStringLiteral("--disable-sync"),
                     QStringLiteral("--disable-extensions"),
                     QStringLiteral("--disable-quic"),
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
    connect(process, &QProcess::finished, this, [this, process] {
        if (process != _process)
            return;
        qCWarning(lcHtmlSnapshot) << "the browser stopped";
        const bool busy = _current.has_value();
        _ready = false;
        _starting = false;
        if (_socket) {
            _socket->disconnect(this);
            _socket->abort();
            _socket->deleteLater();
        }
        _replies.clear();
        // Its helper processes outlive it and would go on writing into the
        // profile; they go with it, and so does the profile.
        endBrowserGroup();
        removeProfile();
        if (busy)
            fail(QStringLiteral("the browser stopped"), false);
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (process == _process && error == QProcess::FailedToStart)
            fail(QStringLiteral("the browser could not be started: ") + process->errorString(), true);
    });
    // The browser leads a process group of its own, so that it and every
    // helper process it starts can be ended together. Out of our group it
    // no longer gets a terminal's Ctrl-C, so it is told to die with us.
    process->setChildProcessModifier([] {
        ::setpgid(0, 0);
#ifdef Q_OS_LINUX
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    });
    _deadline->start(_startTimeoutMs);
    process->start();
    _group = process->processId();
    QTimer::singleShot(50, this, &HtmlSnapshot::pollPort);
}

void HtmlSnapshot::pollPort()
{
    if (!_starting || !_profile || !isRunning())
        return;
    QFile file(QDir(_profile->path()).filePath(QStringLiteral("DevToolsActivePort")));
    if (file.open(QIODevice::ReadOnly)) {
        const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        bool ok = false;
        const int port = lines.value(0).toInt(&ok);
        if (ok && port > 0 && lines.size() >= 2) {
            attach(QStringLiteral("ws://127.0.0.1:%1%2").arg(port).arg(lines.at(1).trimmed()));
            return;
        }
    }
    QTimer::singleShot(50, this, &HtmlSnapshot::pollPort);
}

void HtmlSnapshot::attach(const QString &wsUrl)
{
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    _socket = socket;
    socket->setMaxAllowedIncomingMessageSize(256 * 1024 * 1024);
    connect(socket, &QWebSocket::textMessageReceived, this, &HtmlSnapshot::onMessage);
    connect(socket, &QWebSocket::connected, this, [this] {
        send(QStringLiteral("Target.createTarget"), {{QStringLiteral("url"), QStringLiteral("about:blank")}},
             [this](const QJsonObject &r, const QString &error) {
                 if (!error.isEmpty())
                     return fail(error, true);
                 send(QStringLiteral("Target.attachToTarget"),
                      {{QStringLiteral("targetId"), r.value(QStringLiteral("targetId"))}, {QStringLiteral("flatten"), true}},
                      [this](const QJsonObject &r, const QString &error) {
                          if (!error.isEmpty())
                              return fail(error, true);
                          _frameId = r.value(sessionKey()).toString();
                          prepared();
                      });
             });
    });
    socket->open(QUrl(wsUrl));
}

// The page is set up once: no scripts, no network, print media.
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
    };
    auto remaining = std::make_shared<int>(int(steps.size()));
    for (const auto &[method, params] : steps)
        send(method, params, [this, remaining](const QJsonObject &, const QString &error) {
            if (!error.isEmpty())
                return fail(error, true);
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

void HtmlSnapshot::render(const Request &request)
{
    _deadline->start(_pageTimeoutMs);
    static int page = 0;
    const QString path = QDir(_profile->path()).filePath(QStringLiteral("page-%1.html").arg(++page));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(withContentPolicy(request.html).toUtf8()) < 0) {
        fail(QStringLiteral("the page could not be written"), false);
        return;
    }
    file.close();
    const int width = request.width;
    send(QStringLiteral("Emulation.setDeviceMetricsOverride"),
         {{QStringLiteral("width"), width}, {QStringLiteral("height"), 100}, {QStringLiteral("deviceScaleFactor"), 1},
          {QStringLiteral("mobile"), false}},
         [](const QJsonObject &, const QString &) {});
    _onLoad = [this, width, path] {
        send(QStringLiteral("Page.getLayoutMetrics"), {}, [this, width, path](const QJsonObject &r, const QString &error) {
            QFile::remove(path);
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
                  {QStringLiteral("captureBeyondViewport"), true}},
                 [this](const QJsonObject &r, const QString &error) {
                     if (!error.isEmpty())
                         return fail(error, false);
                     finish(QByteArray::fromBase64(r.value(QStringLiteral("data")).toString().toLatin1()));
                 });
        });
    };
    send(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), QUrl::fromLocalFile(path).toString()}},
         [this](const QJsonObject &r, const QString &error) {
             const QString failed = error.isEmpty() ? r.value(QStringLiteral("errorText")).toString() : error;
             if (!failed.isEmpty()) {
                 _onLoad = nullptr;
                 fail(failed, false);
             }
         });
}

void HtmlSnapshot::send(const QString &method, const QJsonObject &params, Reply reply)
{
    if (!_socket || _socket->state() != QAbstractSocket::ConnectedState) {
        reply({}, QStringLiteral("no connection to the browser"));
        return;
    }
    const int id = _nextId++;
    QJsonObject message{{QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
    if (!_frameId.isEmpty() && !method.startsWith(QLatin1String("Target.")))
        message.insert(sessionKey(), _frameId);
    _replies.insert(id, std::move(reply));
    _socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void HtmlSnapshot::onMessage(const QString &text)
{
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    if (message.contains(QStringLiteral("id"))) {
        const Reply reply = _replies.take(message.value(QStringLiteral("id")).toInt());
        if (!reply)
            return;
        const QJsonObject error = message.value(QStringLiteral("error")).toObject();
        reply(message.value(QStringLiteral("result")).toObject(),
              error.isEmpty() ? QString() : error.value(QStringLiteral("message")).toString(QStringLiteral("browser error")));
        return;
    }
    if (message.value(QStringLiteral("method")).toString() == QLatin1String("Page.loadEventFired")
        && message.value(sessionKey()).toString() == _frameId && _onLoad) {
        const auto onLoad = std::exchange(_onLoad, nullptr);
        onLoad();
    }
}

void HtmlSnapshot::fail(const QString &why, bool killBrowser)
{
    _deadline->stop();
    _onLoad = nullptr;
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
    _frameId.clear();
    _replies.clear();
    if (_socket) {
        _socket->disconnect(this);
        _socket->abort();
        _socket->deleteLater();
    }
    _socket = nullptr;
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
    // make one pass fail, so a few more are tried.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (QDir(path).removeRecursively() && !QFileInfo::exists(path))
            return;
        QThread::msleep(20);
    }
    qCWarning(lcHtmlSnapshot).noquote() << "the browser's temporary folder could not be removed:" << path;
}
