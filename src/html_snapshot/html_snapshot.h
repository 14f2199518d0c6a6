#pragma once

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QPromise>
#include <QQueue>
#include <QTemporaryDir>
#include <optional>

#include <functional>
#include <memory>
#include <stdexcept>

class QTimer;
class DevToolsPipe;

// Raised when a page cannot be rendered: the text starts "Error: ".
class HtmlSnapshotError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Renders HTML pages to PNG images in a headless browser driven over the
// DevTools protocol through a pair of pipes (no port another program or
// local account could reach). One browser process is kept warm for the
// whole run and started again when it dies. The browser is the executable
// the settings name ("browser"), checked to be an executable file and
// started with an argument list. Its profile lives in a private temporary
// folder; each page is written into the browser's blank document in place.
// Pages run without scripts and without network access (a content policy in
// the page, offline emulation, a resolver that finds nothing), so a printout
// can never reach out or run code. Only the page written is captured: a page
// that starts to go elsewhere (a refresh to another address) fails its
// request, and the next page gets a fresh browser.
//
// Requests are served one at a time in order; each completes on the UI loop.
class HtmlSnapshot : public QObject
{
    Q_OBJECT
public:
    explicit HtmlSnapshot(QObject *parent = nullptr);
    ~HtmlSnapshot() override;

    // The one converter of the process.
    static HtmlSnapshot &instance();

    // The browser executable; the settings' when never set.
    void setBrowserPath(const QString &path);
    QString browserPath() const;
    // Start-up and per-page time limits.
    void setTimeouts(int startMs, int pageMs);

    // The page body (width × its own height in CSS pixels) as PNG bytes.
    QFuture<QByteArray> contentToImage(const QString &html, int width = 576);
    // Starts the browser in the background when none runs, and has it draw
    // a small page once it is up, so that the next page waits neither for a
    // cold start nor for the capture's first set-up. A browser started again
    // later is warmed the same way.
    void warmUp();
    // Whether the browser is up and takes pages.
    bool isReady() const { return _ready; }
    // Whether it is up with nothing to draw (the warm-up page done).
    bool isIdle() const { return _ready && !_current && _queue.isEmpty(); }

    // Ends the browser (the next request starts it again).
    void shutdown();
    bool isRunning() const;
    // Browser processes started so far (tests see a restart).
    int starts() const { return _starts; }
    // The running browser's process id; 0 when none runs.
    qint64 browserPid() const { return isRunning() ? _process->processId() : 0; }

    // The page with the content policy put at the start of its head.
    static QString withContentPolicy(const QString &html);

    // The browser's private folders in the system's temporary folder
    // ("zorvi-browser-…": its profile and its own temporary files), each
    // locked while its browser runs.
    static QString folderPattern() { return QStringLiteral("zorvi-browser-"); }
    // Removes the folders that runs which are over left behind (a killed
    // program's); gives how many. Blocking: run it off the UI thread.
    static int removeLeftovers();

private:
    struct Request
    {
        QString html;
        int width;
        std::shared_ptr<QPromise<QByteArray>> promise;
    };
    using Reply = std::function<void(const QJsonObject &result, const QString &error)>;

    void pump();
    void start();
    void attach();
    void prepared();
    void render(const Request &request);
    void capture(int width);
    void send(const QString &method, const QJsonObject &params, Reply reply);
    void onMessage(const QByteArray &text);
    // Fails the request when an event says the page is no longer the one written.
    void watchNavigation(const QString &method, const QJsonObject &params);
    void browserGone();
    void fail(const QString &why, bool killBrowser);
    void finish(const QByteArray &png);
    // Kills every process of the browser's group; with wait, returns once
    // none runs any more and forgets the group.
    void endBrowserGroup(bool wait = true);
    // Removes the profile folder (the browser must be gone).
    void removeProfile();

    QString _browserPath;
    int _startTimeoutMs = 20000;
    int _pageTimeoutMs = 15000;
    QPointer<QProcess> _process;
    std::unique_ptr<QTemporaryDir> _profile;
    int _profileLock = -1; // the open lock file in the profile folder
    qint64 _group = 0; // the browser's process group
    QPointer<DevToolsPipe> _pipe;
    bool _ready = false;
    bool _starting = false;
    QString _session;   // the page's DevTools session
    QString _mainFrame; // the page's top frame
    // The blank page every printout is written into, as the browser first
    // loaded it: no printout ever leaves it, so a frame showing another
    // address or another load holds a page that is not the one written.
    QString _pageUrl;
    QString _loader;
    int _nextId = 1;
    int _starts = 0;
    bool _warmUp = false;    // warm every browser started
    bool _warmPage = false;  // the running browser has drawn its warm-up page
    QHash<int, Reply> _replies;
    QQueue<Request> _queue;
    std::optional<Request> _current;
    QTimer *_deadline = nullptr;
};
