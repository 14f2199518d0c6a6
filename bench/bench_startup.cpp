// A till that starts with a kept session: from a fresh process to the
// selling screen on the stored catalogue (100,000 products, every barcode
// scannable), beside the same start with an empty catalogue; and the
// memory the process holds at that moment in each case. The back office
// is unreachable (a refused port), so the catalogue is the stored one.
//
// Each iteration runs this program again as a child, and the child runs the
// program's own start-up (appMain: store, token, connectivity, observer,
// maximised window, root) on a data folder that holds the store. The time
// is the parent's, from the child's start to its "ready" line, so the
// process start, the libraries' loading, the store's opening and the frames
// are all in it. The splash screen's fixed hold (SplashScreen::splashMs) is
// not: once the splash has drawn its first frame the child opens the
// selling screen's route, as the splash does when its time is up.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

#include "catalogue_fixture.h"
#include "till_store.h"

#include "app/app_main.h"
#include "app/app_main_bloc_provider.h"
#include "app/pos.h"
#include "core/cubit/home/products/products_cubit.h"
#include "core/model/category.h"
#include "core/model/category_products.h"
#include "core/model/customer.h"
#include "core/model/init/init.h"
#include "core/repository/categories_repository.h"
#include "core/repository/customers_repository.h"
#include "core/repository/init_data_repository.h"
#include "core/repository/site_data.h"
#include "core/repository/storage_keys.h"
#include "ui/helper/navigator.h"
#include "ui/screens/home/home_bloc_provider.h"
#include "ui/screens/home/home_body.h"
#include "ui/screens/home/home_screen.h"

namespace {

using namespace catalogue_fixture;
using till_store::prepareStore;

// A figure of /proc/self/status in KB: "VmRSS" (resident now), "VmHWM" (its peak).
long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    return 0;
}

// The child's watch over the program's own start: it opens the selling
// screen once the splash has drawn a frame, and prints "ready <resident KB>
// <peak resident KB> <processor ms>" once the selling screen has drawn a
// frame with the whole stored catalogue in it and the barcode of its last
// product finds that product (the look-up a scan makes).
class ReadyWatch : public QObject
{
public:
    explicit ReadyWatch(qsizetype expected)
        : QObject(qApp), _expected(expected), _lastBarcode(expected > 0 ? barcodeOf(int(expected) - 1) : QString())
    {
        qApp->installEventFilter(this);
        connect(&_poll, &QTimer::timeout, this, &ReadyWatch::check);
        _poll.start(1);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        if (!_homeOpened && watched->objectName() == QLatin1String("splashScreen")) {
            _homeOpened = true;
            QTimer::singleShot(0, this, [] {
                till_store::appRoot()->pos()->navigator()->pushReplacementNamed(QStringLiteral("/HomeScreen"));
            });
        }
        const HomeScreen *home = homeOf(static_cast<QWidget *>(watched));
        if (home && home->holders())
            _paintedWhole = _paintedWhole || home->holders()->productsCubit()->catalogue().size() == _expected;
        return false;
    }

private:
    static const HomeScreen *homeOf(const QWidget *widget)
    {
        for (; widget; widget = widget->parentWidget())
            if (auto *home = qobject_cast<const HomeScreen *>(widget))
                return home;
        return nullptr;
    }

    void check()
    {
        if (!_paintedWhole)
            return;
        HomeScreen *home = till_store::appRoot()->findChild<HomeScreen *>();
        if (!home || !home->homeBody() || !home->homeBody()->isVisible())
            return;
        if (_expected > 0 && !home->holders()->productsCubit()->findByBarcode(_lastBarcode))
            return;
        rusage used{};
        getrusage(RUSAGE_SELF, &used);
        const long cpuMs = (used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1000
            + (used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1000;
        std::printf("ready %ld %ld %ld\n", statusKb("VmRSS"), statusKb("VmHWM"), cpuMs);
        std::fflush(stdout);
        _poll.stop();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

    const qsizetype _expected;
    const QString _lastBarcode;
    QTimer _poll;
    bool _homeOpened = false;
    bool _paintedWhole = false;
};

// Set in the child before the program's start-up runs.
qsizetype g_expected = 0;

void watchStart()
{
    // Runs as the application object is made: the watch starts with its loop.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { new ReadyWatch(g_expected); }, Qt::QueuedConnection);
}

struct Stores
{
    QTemporaryDir dir;
    QString full;
    QString empty;
    Stores()
    {
        QDir(dir.path()).mkpath(QStringLiteral("full"));
        QDir(dir.path()).mkpath(QStringLiteral("empty"));
        full = dir.filePath(QStringLiteral("full"));
        empty = dir.filePath(QStringLiteral("empty"));
        prepareStore(full, kProducts);
        prepareStore(empty, 0);
    }
};

Stores &stores()
{
    static Stores s;
    return s;
}

// One start of the child; false when it did not become ready.
struct Start
{
    double ms = 0;   // from the process start to the ready line
    long kb = 0;     // resident then
    long peakKb = 0; // the resident peak until then
    long cpuMs = 0;  // processor time of all its threads until then
};

bool startOnce(const QString &dataDir, int products, Start *start)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZORVI_BENCH_CHILD"), QString::number(products));
    env.insert(QStringLiteral("ZORVI_DATA_DIR"), dataDir);
    env.insert(QStringLiteral("ZORVI_API_SERVER"), QStringLiteral("https://127.0.0.1:9"));
    env.insert(QStringLiteral("ZORVI_REALTIME_HOST"), QStringLiteral("127.0.0.1"));
    env.insert(QStringLiteral("ZORVI_REALTIME_PORT"), QStringLiteral("9"));
    env.insert(QStringLiteral("ZORVI_PROBE_HOST"), QStringLiteral("127.0.0.1"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    child.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {});
    QByteArray out;
    while (!out.contains('\n') && clock.elapsed() < 120000) {
        if (!child.waitForReadyRead(1000) && child.state() == QProcess::NotRunning)
            break;
        out += child.readAllStandardOutput();
    }
    start->ms = double(clock.nsecsElapsed()) / 1e6;
    child.waitForFinished(30000);
    if (!out.startsWith("ready "))
        return false;
    const QList<QByteArray> figures = out.mid(6).trimmed().split(' ');
    start->kb = figures.value(0).toLong();
    start->peakKb = figures.value(1).toLong();
    start->cpuMs = figures.value(2).toLong();
    return true;
}

void startToSelling(benchmark::State &state, int products)
{
    const QString store = products > 0 ? stores().full : stores().empty;
    Start start;
    double first = 0;
    double cpuMs = 0;
    for (auto _ : state) {
        if (!startOnce(store, products, &start)) {
            state.SkipWithError("the selling screen did not open");
            return;
        }
        if (first == 0)
            first = start.ms;
        cpuMs += double(start.cpuMs);
        state.SetIterationTime(start.ms / 1000);
    }
    state.counters["first_ms"] = first;
    state.counters["cpu_ms"] = cpuMs / double(state.iterations());
    state.counters["resident_MB"] = double(start.kb) / 1024;
    state.counters["peak_MB"] = double(start.peakKb) / 1024;
}

// Goal: at most 1.5 s with 100,000 stored products, and at most 60 MB more
// than the same start with an empty catalogue (the peer below).
void BM_StartToSelling_100k(benchmark::State &state) { startToSelling(state, kProducts); }
void BM_StartToSelling_Empty(benchmark::State &state) { startToSelling(state, 0); }
BENCHMARK(BM_StartToSelling_100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartToSelling_Empty)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("ZORVI_BENCH_CHILD")) {
        g_expected = qEnvironmentVariableIntValue("ZORVI_BENCH_CHILD");
        // The customer display the program may open runs this program too.
        if (argc < 2 || std::strcmp(argv[1], "multi_window") != 0)
            qAddPreRoutine(watchStart);
        return appMain(argc, argv);
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
