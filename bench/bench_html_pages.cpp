// The printouts drawn by the browser (connection receipt, today's sales,
// test print), page to printer bytes, beside a bare DevTools client that
// drives the same browser over the same kind of pipe through the same steps
// (size the view, write the page into the blank document, measure,
// capture, check the frame) with blocking reads and nothing else. Goal:
// at most 150 ms a page on a warm browser. Before the benchmarks, main
// reports what a fresh process pays: the browser's start in the background
// (with its blank warm-up page) and the first page once it is done.
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/cubit/home/invoice/printers/printers_cubit.h"
#include "printing/capability_profile.h"
#include "printing/esc_printer_service.h"
#include "core/helpers/invoice/receipt_section_text.h"
#include "core/helpers/invoice/todays_sales.h"
#include "html_snapshot/html_snapshot.h"

namespace {

// The kind is the benchmark argument: 0 the connection receipt, 1 today's sales, any other value
// the test print. Both benchmarks and main build their pages here, so the two clients draw the
// same HTML.
QString page(int kind)
{
    if (kind == 0)
        return PrintersCubit::connectedReceipt(false);
    if (kind == 1) {
        Sales sales;
        // The figures agree with each other: 200 opening cash + 1530.50 cash sales = 1730.50 in
        // the cash box, and 1530.50 cash + 1359.75 card = 2890.25 total sales.
        sales.openCash = Money::of(200);
        sales.cashSales = Money::of(1530.50);
        sales.totalSales = Money::of(2890.25);
        sales.totalCashBox = Money::of(1730.50);
        Methods cash;
        cash.text = QStringLiteral("نقدي");
        cash.amount = Money::of(1530.50);
        Methods card;
        card.text = QStringLiteral("مدى");
        card.amount = Money::of(1359.75);
        sales.methods = QList<Methods>{cash, card};
        // A fixed date keeps the page the same from run to run.
        return getTodaysSales(sales, std::nullopt, std::nullopt, QDate(2026, 12, 16));
    }
    ReceiptSectionText test;
    test.addText(QStringLiteral("Test Receipt!!"));
    return test.content();
}

// Blocks the caller but keeps this thread's events running in a nested loop until the future
// finishes. A future that is already finished skips the loop.
QByteArray awaitPng(QFuture<QByteArray> future)
{
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<QByteArray> watcher;
        // Connected before setFuture, so a future that finishes in between cannot signal unheard
        // and leave the loop running.
        QObject::connect(&watcher, &QFutureWatcher<QByteArray>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        loop.exec();
    }
    return future.result();
}

// The full path: builds the HTML, waits for its PNG at 576 dots, then turns that into 80 mm
// printer bytes.
QByteArray ourPage(int kind)
{
    return ESCPrinterService(awaitPng(HtmlSnapshot::instance().contentToImage(page(kind), 576))).bytes(PrinterPaper::mm80);
}

// The bare client: chromium with the same switches, its DevTools channel
// on descriptors 3 and 4, one blocking request at a time.
class BareClient
{
public:
    bool start()
    {
        int commands[2], replies[2];
        if (::pipe(commands) != 0 || ::pipe(replies) != 0)
            return false;
        const QByteArray profile = QFile::encodeName(_profile.path());
        // Built before the fork, so the child makes only system calls until execv and allocates
        // nothing.
        const QByteArray dataDir = "--user-data-dir=" + profile;
        _pid = ::fork();
        if (_pid == 0) {
            ::dup2(commands[0], 3);
            ::dup2(replies[1], 4);
            // The argument list ends at the first null pointer, so when not running as root the
            // choice repeats --headless instead of leaving a gap that would cut off about:blank.
            const char *args[] = {"/usr/bin/chromium", "--headless", "--disable-gpu", "--remote-debugging-pipe",
                                  dataDir.constData(), "--disable-background-networking", "--disable-component-update",
                                  "--disable-sync", "--disable-extensions", "--disable-features=RenderDocument", "--no-first-run", "--hide-scrollbars",
                                  "--mute-audio", "--blink-settings=scriptEnabled=false",
                                  ::geteuid() == 0 ? "--no-sandbox" : "--headless", "about:blank", nullptr};
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execv(args[0], const_cast<char **>(args));
            ::_exit(127);
        }
        ::close(commands[0]);
        ::close(replies[1]);
        // The parent keeps the write end for commands and the read end for replies. With its
        // copies of the child's ends closed, a browser that exits shows up in readOne as end of
        // file, not as an endless wait.
        _out = commands[1];
        _in = replies[0];
        const QString target = call("Target.createTarget", {{"url", "about:blank"}}).value("targetId").toString();
        // A page's target id also names its main frame, so render can pass it as frameId without
        // asking for the frame tree first.
        _frame = target;
        // With flatten, messages for the page travel over the same pipe and are told apart by
        // their sessionId, which call adds once this is set.
        _session = call("Target.attachToTarget", {{"targetId", target}, {"flatten", true}}).value("sessionId").toString();
        call("Page.enable", {});
        call("Emulation.setScriptExecutionDisabled", {{"value", true}});
        call("Emulation.setEmulatedMedia", {{"media", "print"}});
        return !_session.isEmpty();
    }

    // The browser is killed and waited for here, before the _profile member is destroyed and
    // removes the directory it was using.
    ~BareClient()
    {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        ::close(_in);
        ::close(_out);
    }

    QByteArray render(const QString &html)
    {
        // Every page starts from a view 100 high, so the height measured below does not come from
        // the page before.
        call("Emulation.setDeviceMetricsOverride", {{"width", 576}, {"height", 100}, {"deviceScaleFactor", 1}, {"mobile", false}});
        call("Page.setDocumentContent", {{"frameId", _frame}, {"html", HtmlSnapshot::withContentPolicy(html)}});
        const QJsonObject size = call("Page.getLayoutMetrics", {}).value("cssContentSize").toObject();
        // Rounded up so that a last partial row stays in the picture: a content height of 812.3
        // gives a clip of 813.
        const QJsonObject clip{{"x", 0}, {"y", 0}, {"width", 576}, {"height", std::ceil(size.value("height").toDouble())}, {"scale", 1}};
        const QByteArray png = QByteArray::fromBase64(
            call("Page.captureScreenshot", {{"format", "png"}, {"clip", clip}, {"captureBeyondViewport", true}, {"optimizeForSpeed", true}})
                .value("data").toString().toLatin1());
        call("Page.getFrameTree", {});
        return png;
    }

private:
    // Sends one command and blocks until the reply with its id arrives. A failed write, a closed
    // pipe or an error reply, which has no result, all give an empty object.
    QJsonObject call(const QString &method, const QJsonObject &params)
    {
        const int id = ++_nextId;
        QJsonObject message{{"id", id}, {"method", method}, {"params", params}};
        if (!_session.isEmpty() && !method.startsWith(QLatin1String("Target.")))
            message.insert("sessionId", _session);
        // A zero byte ends each message on the pipe, in both directions.
        QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact) + '\0';
        // One write may take only part of a long page, so the loop goes on from the first unsent
        // byte.
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t n = ::write(_out, bytes.constData() + sent, size_t(bytes.size() - sent));
            if (n <= 0)
                return {};
            sent += n;
        }
        // Events come in between replies and are dropped here: they carry no id, which reads as 0,
        // while ids start at 1.
        for (;;) {
            const QJsonObject reply = readOne();
            // An empty object alone may be a message that did not parse. Only together with _ended
            // does it mean that nothing more will come.
            if (reply.isEmpty() && _ended)
                return {};
            if (reply.value("id").toInt() == id)
                return reply.value("result").toObject();
        }
    }

    // Takes the next message out of _buffer and reads from the pipe only when no complete one is
    // there. One read may bring several messages or just a piece of a large screenshot, so the
    // remainder stays for the next call.
    QJsonObject readOne()
    {
        for (;;) {
            const qsizetype end = _buffer.indexOf('\0');
            if (end >= 0) {
                const QJsonObject message = QJsonDocument::fromJson(_buffer.left(end)).object();
                _buffer.remove(0, end + 1);
                return message;
            }
            char chunk[64 * 1024];
            const ssize_t n = ::read(_in, chunk, sizeof chunk);
            if (n <= 0) {
                _ended = true;
                return {};
            }
            _buffer.append(chunk, n);
        }
    }

    QTemporaryDir _profile;
    pid_t _pid = -1;
    int _in = -1;
    int _out = -1;
    int _nextId = 0;
    bool _ended = false;
    QString _session;
    QString _frame;
    QByteArray _buffer;
};

// Not owned: main points it at its local client before the benchmarks run.
BareClient *bare = nullptr;

void BM_PageThroughSnapshot(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ourPage(int(state.range(0))));
}
// Real time, because the browser works in another process and this one's CPU time would miss most
// of it.
BENCHMARK(BM_PageThroughSnapshot)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PageThroughBareClient(benchmark::State &state)
{
    // Built once outside the timed loop, whereas ourPage builds its page in every iteration and
    // makes the printer bytes as well.
    const QString html = page(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(bare->render(html));
}
BENCHMARK(BM_PageThroughBareClient)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "zorvi.*.info=false;zorvi.*.debug=false"); // a line a page otherwise
    QApplication app(argc, argv);
    CapabilityProfile::loadProfiles();
    HtmlSnapshot::instance().setBrowserPath(QStringLiteral("/usr/bin/chromium"));

    // A fresh process, as the home screen opens: the browser starts in the
    // background and draws a blank page; the first page then waits for no
    // cold start and no first set-up of the capture.
    QElapsedTimer clock;
    clock.start();
    HtmlSnapshot::instance().warmUp();
    // Gives up after 60,000 ms and carries on, so a start time near that means the browser never
    // became idle.
    while (!HtmlSnapshot::instance().isIdle() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const qint64 startMs = clock.elapsed();
    clock.restart();
    ourPage(0);
    const double firstMs = clock.nsecsElapsed() / 1e6;

    BareClient peer;
    clock.restart();
    if (!peer.start()) {
        fprintf(stderr, "the bare client could not start the browser\n");
        return 1;
    }
    const qint64 peerStartMs = clock.elapsed();
    clock.restart();
    // This also warms the bare client, so neither benchmark begins with its browser's first page.
    peer.render(page(0));
    const double peerFirstMs = clock.nsecsElapsed() / 1e6;
    bare = &peer;
    fprintf(stderr,
            "fresh process: browser start and warm-up page in the background %lld ms, then the first page (connection receipt) %.1f ms; "
            "bare client, no warm-up page: start %lld ms, first page %.1f ms\n",
            static_cast<long long>(startMs), firstMs, static_cast<long long>(peerStartMs), peerFirstMs);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    HtmlSnapshot::instance().shutdown();
    return 0;
}
