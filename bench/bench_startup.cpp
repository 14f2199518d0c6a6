// A till that starts with a kept session: from a fresh process to the
// selling screen on the stored catalogue (100,000 products, every barcode
// scannable), beside the same start with an empty catalogue; and the
// memory the process holds at that moment in each case. The back office
// is unreachable (a refused port), so the catalogue is the stored one.
//
// Each iteration runs this program again as a child ("--child DIR"): the
// time is the parent's, from the child's start to its "ready" line, so the
// process start, the store's opening and the first frame are all in it.
// The splash screen's fixed hold (SplashScreen::splashMs) is not: the child
// opens the selling screen's route as the splash does when its time is up.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>

#include "catalogue_fixture.h"

#include "app/app_main_bloc_provider.h"
#include "app/pos.h"
#include "core/cubit/auth/login/login_cubit.h"
#include "core/cubit/home/products/products_cubit.h"
#include "core/model/customer.h"
#include "core/model/init/init.h"
#include "core/network/api_service.h"
#include "core/repository/auth_repository.h"
#include "core/repository/customers_repository.h"
#include "core/repository/init_data_repository.h"
#include "core/repository/site_data.h"
#include "core/repository/storage_keys.h"
#include "ui/helper/core_hooks.h"
#include "ui/helper/navigator.h"
#include "ui/resources/app_fonts.h"
#include "ui/screens/home/home_bloc_provider.h"
#include "ui/screens/home/home_body.h"
#include "ui/screens/home/home_screen.h"

namespace {

using namespace catalogue_fixture;

Json demo(const char *file)
{
    QFile f(QStringLiteral(ZORVI_BACKOFFICE_DATA "/") + QLatin1String(file));
    f.open(QIODevice::ReadOnly);
    return Json::parse(f.readAll().toStdString());
}

// A store as the demo cashier's till keeps it: the session, the start-up
// data and customers of site 10, and a catalogue of `products` rows.
QString prepareStore(const QString &dir, int products)
{
    const QString file = dir + QStringLiteral("/store.sqlite");
    AppLocalStorage::init(file);
    Json session = {{"token", nullptr}, {"site_id", 10}, {"store_id", 7},
                    {"user", {{"id", 1}, {"en_name", "Demo Cashier"}, {"shift_id", 31}, {"status_shift", 1}}}};
    AppLocalStorage::saveMap(session);
    AppLocalStorage::saveData(StorageKeys::firstTime, false);
    AppLocalStorage::saveData(SiteData::siteKey, QVariant::fromValue<qint64>(10));
    InitDataRepository().saveInit(Init::fromJson(demo("init_data.json")), 1);
    CustomersRepository().saveCustomers(Customers::fromJson(demo("customers.json")));
    const ProductsRepository repo;
    for (int n = 0; n * ProductsRepository::pageSize < products; ++n)
        repo.saveProducts(page(n * ProductsRepository::pageSize), n + 1, products);
    AppLocalStorage::close();
    return file;
}

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// The child: the main window's start as the program runs it, straight onto
// the selling screen; prints "ready <resident KB>" once the screen shows and
// the stored catalogue is in it, scannable to its last product.
int runChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString file = QString::fromLocal8Bit(argv[2]);
    const qsizetype expected = QByteArray(argv[3]).toLongLong();
    static AuthRepository auth;
    ApiService::init(&auth);
    if (!AppLocalStorage::init(file))
        return 2;
    CoreHooks::install();
    AppFonts::load();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    LoginCubit::onAppStart();
    QMainWindow window;
    window.resize(1280, 800);
    auto *root = new AppMainBlocProvider(&window);
    window.setCentralWidget(root);
    window.show();
    root->pos()->navigator()->pushReplacementNamed(QStringLiteral("/HomeScreen"));
    const QString lastBarcode = expected > 0 ? barcodeOf(int(expected) - 1) : QString();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *home = root->findChild<HomeScreen *>();
        if (!home || !home->homeBody() || !home->homeBody()->isVisible())
            return;
        ProductsCubit *products = home->holders()->productsCubit();
        if (products->catalogue().size() != expected)
            return;
        if (expected > 0 && !products->findByBarcode(lastBarcode))
            return;
        std::printf("ready %ld\n", residentKb());
        std::fflush(stdout);
        poll.stop();
        QTimer::singleShot(0, &app, &QApplication::quit);
    });
    poll.start(1);
    return app.exec();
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
        full = prepareStore(dir.filePath(QStringLiteral("full")), kProducts);
        empty = prepareStore(dir.filePath(QStringLiteral("empty")), 0);
    }
};

Stores &stores()
{
    static Stores s;
    return s;
}

// One start of the child; false when it did not become ready.
bool startOnce(const QString &store, int products, double *ms, long *kb)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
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
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), store, QString::number(products)});
    QByteArray out;
    while (!out.contains('\n') && clock.elapsed() < 120000) {
        if (!child.waitForReadyRead(1000) && child.state() == QProcess::NotRunning)
            break;
        out += child.readAllStandardOutput();
    }
    *ms = double(clock.nsecsElapsed()) / 1e6;
    child.waitForFinished(30000);
    if (!out.startsWith("ready "))
        return false;
    *kb = out.mid(6).trimmed().toLong();
    return true;
}

void startToSelling(benchmark::State &state, int products)
{
    const QString store = products > 0 ? stores().full : stores().empty;
    long kb = 0;
    double first = 0;
    for (auto _ : state) {
        double ms = 0;
        if (!startOnce(store, products, &ms, &kb)) {
            state.SkipWithError("the selling screen did not open");
            return;
        }
        if (first == 0)
            first = ms;
        state.SetIterationTime(ms / 1000);
    }
    state.counters["first_ms"] = first;
    state.counters["resident_MB"] = double(kb) / 1024;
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
    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
