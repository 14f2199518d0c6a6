#include "awaiting.h"

#include <QTest>
#include <cstdio>
#include <map>
#include <mutex>

namespace {

struct Wait
{
    QString what;
    QString seen;
};

// Read by the watchdog's thread when it ends the test.
std::mutex g_lock;
std::map<int, Wait> g_waits;
int g_next = 0;
QtMessageHandler g_previous = nullptr;

void tellWaits(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        std::lock_guard lock(g_lock);
        for (const auto &[at, wait] : g_waits)
            std::fprintf(stderr, "waiting for: %s%s\n", qUtf8Printable(wait.what),
                         wait.seen.isEmpty() ? "" : qUtf8Printable(QStringLiteral(" (last seen: %1)").arg(wait.seen)));
        std::fflush(stderr);
    }
    if (g_previous)
        g_previous(type, context, message);
}

// Installed once a test function waits: after Qt Test's own handler, which
// it passes every message on to.
void installOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { g_previous = qInstallMessageHandler(tellWaits); });
}

} // namespace

Awaiting::Awaiting(QString what)
{
    installOnce();
    std::lock_guard lock(g_lock);
    _at = g_next++;
    g_waits.emplace(_at, Wait{std::move(what), {}});
}

Awaiting::~Awaiting()
{
    std::lock_guard lock(g_lock);
    g_waits.erase(_at);
}

void Awaiting::tell(const QString &seen)
{
    std::lock_guard lock(g_lock);
    g_waits[_at].seen = seen;
}

bool waitUntil(const std::function<bool()> &done, const QString &what)
{
    // A test that has already failed (a check in a helper it called) stops
    // waiting: the check after the wait ends it rather than its watchdog.
    const auto failed = [] { return QTest::runningTest() && QTest::currentTestFailed(); };
    if (done())
        return true;
    const Awaiting awaiting(what);
    bool held = false;
    while (!(held = done()) && !failed())
        QTest::qWait(10);
    return held;
}
