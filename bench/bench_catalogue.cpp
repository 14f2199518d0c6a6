// The catalogue of a 100,000-product store: from the local store to ready to
// scan (records and barcode index), on one core, by the old and the lazy
// reader; and a search keystroke over all of it.
//
// What a till pays once per start is measured in fresh processes: the
// benchmark starts itself as a child for every sample (BM_Fresh*), beside a
// bare C++ SQLite reader of the same rows, also in a fresh process, and
// reports the memory each loaded product takes.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <simdjson.h>
#include <QTemporaryDir>
#include <QThreadPool>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "catalogue_fixture.h"
#include "first_call.h"
#include "core/model/safe_json.h"

#include "core/model/product_search.h"
#include "core/model/product_catalogue.h"
#include "core/repository/local_store.h"
#include "core/repository/json_cache.h"
#include "core/repository/local_store.h"
#include "core/repository/product_store.h"
#include "core/repository/products_repository.h"
#include "core/session/session.h"

namespace {

using namespace catalogue_fixture;

struct Store
{
    QTemporaryDir dir;
    LocalStore local;
    Session session{local}; // the benchmarks' till
    Store()
    {
        local.init(dir.filePath(QStringLiteral("bench.sqlite")));
        storeRows(local); // first: the first page removes the old text
        storeCatalogue(local);
        // The goal is for one core.
        QThreadPool::globalInstance()->setMaxThreadCount(1);
    }
};

Store &store()
{
    static Store s;
    return s;
}

// The old road: the thread-pool reader over the library's parser, then the index.
void BM_ReadyToScan_Old(benchmark::State &state)
{
    store();
    for (auto _ : state) {
        const QList<Product> products =
            *JsonCache::readRecords<Product>(store().session.store(), ProductsRepository::productsKey, "the stored products");
        QHash<QString, qsizetype> index;
        index.reserve(products.size());
        for (qsizetype i = 0; i < products.size(); ++i)
            if (products[i].barcode && !products[i].barcode->isEmpty())
                index.insert(*products[i].barcode, i);
        benchmark::DoNotOptimize(index);
        if (products.size() != kProducts)
            state.SkipWithError("the cache did not load whole");
    }
    state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_ReadyToScan_Old)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

// Lazy records: from the text the store holds to ready to scan (barcode
// index) and to search (search texts), with the first screen of tiles built.
void BM_ReadyToScan_Lazy(benchmark::State &state)
{
    store();
    for (auto _ : state) {
        const ProductCatalogue catalogue =
            ProductCatalogue::read(store().local.getData(ProductsRepository::productsKey).toString());
        for (qsizetype i = 0; i < 30; ++i)
            benchmark::DoNotOptimize(catalogue.at(i));
        if (catalogue.size() != kProducts || catalogue.barcodeCount() != kProducts
            || catalogue.searchKeys().size() != kProducts)
            state.SkipWithError("the cache did not load whole");
    }
    state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_ReadyToScan_Lazy)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime();

// Rows: from the store's narrow rows to ready to scan and to search, with
// the first screen of tiles built (their records fetched from the store).
void BM_ReadyToScan_Rows(benchmark::State &state)
{
    store();
    for (auto _ : state) {
        std::optional<ProductCatalogue> catalogue = ProductsRepository(store().session).getCachedCatalogue();
        for (qsizetype i = 0; i < 30; ++i)
            benchmark::DoNotOptimize(catalogue->at(i));
        if (catalogue->size() != kProducts || catalogue->barcodeCount() != kProducts
            || catalogue->searchKeys().size() != kProducts || catalogue->at(29).id != 1029)
            state.SkipWithError("the catalogue did not load whole");
        // Letting the catalogue go is not part of getting ready.
        state.PauseTiming();
        catalogue.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_ReadyToScan_Rows)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime();

// A product scanned that no tile showed yet: its record fetched from the
// store and built.
void BM_ScanFetchesRecord(benchmark::State &state)
{
    store();
    const std::optional<ProductCatalogue> catalogue = ProductsRepository(store().session).getCachedCatalogue();
    int i = 0;
    for (auto _ : state) {
        const Product *p = catalogue->findByBarcode(barcodeOf((i++ * 7919) % kProducts));
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_ScanFetchesRecord)->Unit(benchmark::kMicrosecond)->Iterations(20000);

// The reference floor: the library's own pass over the same text, touching nothing.
void BM_SimdjsonValidateOnly(benchmark::State &state)
{
    store();
    const QByteArray utf8 = storedText(store().local).toUtf8();
    for (auto _ : state) {
        simdjson::dom::parser parser;
        simdjson::dom::element doc;
        if (parser.parse(utf8.constData(), size_t(utf8.size())).get(doc) != simdjson::SUCCESS)
            state.SkipWithError("not JSON");
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_SimdjsonValidateOnly)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime();

// A lazily read record is built from its bytes on first use (a scan of a
// product no tile showed yet).
void BM_ScanBuildsRecord(benchmark::State &state)
{
    store();
    std::unique_ptr<ProductCatalogue> catalogue;
    int i = 0;
    for (auto _ : state) {
        if (i % kProducts == 0) {
            state.PauseTiming();
            catalogue = std::make_unique<ProductCatalogue>(ProductCatalogue::read(storedText(store().local)));
            state.ResumeTiming();
        }
        const Product *p = catalogue->findByBarcode(barcodeOf((i++ * 7919) % kProducts));
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_ScanBuildsRecord)->Unit(benchmark::kMicrosecond)->Iterations(20000);

// The floor of any one-pass reader of this text form: the library's
// on-demand walk over every field of every product, keeping nothing.
void BM_OnDemandWalkEveryField(benchmark::State &state)
{
    store();
    const QByteArray utf8 = storedText(store().local).toUtf8();
    simdjson::padded_string padded(utf8.constData(), size_t(utf8.size()));
    for (auto _ : state) {
        simdjson::ondemand::parser parser;
        auto doc = parser.iterate(padded);
        size_t n = 0;
        for (auto item : doc.get_array()) {
            simdjson::ondemand::object o = item.get_object();
            for (auto f : o) { (void)f; ++n; }
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_OnDemandWalkEveryField)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime();

// One keystroke: filter and rank all 100,000 products.
void BM_SearchKeystroke(benchmark::State &state)
{
    static const QStringList queries = {QStringLiteral("p"), QStringLiteral("pr"), QStringLiteral("product 12"),
                                        QStringLiteral("منتج"), QStringLiteral("628000001"), QStringLiteral("zz"),
                                        QString()};
    store();
    const ProductCatalogue catalogue = ProductCatalogue::read(storedText(store().local));
    QList<qsizetype> all(kProducts);
    std::iota(all.begin(), all.end(), qsizetype(0));
    const QString &query = queries[state.range(0)];
    state.SetLabel(query.isEmpty() ? "(empty)" : query.toStdString());
    qsizetype hits = 0;
    for (auto _ : state) {
        const QList<qsizetype> ranked = ProductSearch::rank(catalogue.searchKeys(), all, query);
        hits = ranked.size();
        benchmark::DoNotOptimize(ranked);
    }
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_SearchKeystroke)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

void BM_ScanIndexed(benchmark::State &state)
{
    store();
    const ProductCatalogue catalogue = ProductCatalogue::read(storedText(store().local));
    int i = 0;
    for (auto _ : state) {
        const qsizetype at = catalogue.indexOfBarcode(barcodeOf((i++ * 7919) % kProducts));
        benchmark::DoNotOptimize(at);
    }
}
BENCHMARK(BM_ScanIndexed)->Unit(benchmark::kMicrosecond);

// ---- fresh processes ----

constexpr int kMillion = 1000000;

// A store holding only the catalogue rows of `products` products, closed
// (a child opens it), made once per run.
QString rowsOnlyStore(int products)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> made;
    auto &dir = made[products];
    if (!dir) {
        store(); // the main store first: it is closed while this one is written
        dir = std::make_unique<QTemporaryDir>();
        store().local.close();
        LocalStore rows;
        rows.init(dir->filePath(QStringLiteral("rows.sqlite")));
        storeRows(rows, products);
        rows.close();
        store().local.init(store().dir.filePath(QStringLiteral("bench.sqlite")));
    }
    return dir->filePath(QStringLiteral("rows.sqlite"));
}

// What the heap holds (arena in use and mapped blocks), and what is resident.
qint64 heapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

// A big reply read into a value: the program's reader beside the library's
// own parser, on the 100,000 products as one text, with what the value holds.
template <bool ours>
void BM_ReadBigReply(benchmark::State &state)
{
    store();
    const QByteArray utf8 = storedText(store().local).toUtf8();
    for (auto _ : state) {
        const qint64 before = heapBytes();
        Json value = ours ? SafeJson::parse(utf8) : Json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
        state.counters["held_MB"] = double(heapBytes() - before) / (1024 * 1024);
        if (value.is_discarded())
            state.SkipWithError("not JSON");
        state.PauseTiming();
        value = Json();
        state.ResumeTiming();
    }
}
BENCHMARK_TEMPLATE(BM_ReadBigReply, true)->Name("BM_ReadBigReply/ours")->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime();
BENCHMARK_TEMPLATE(BM_ReadBigReply, false)->Name("BM_ReadBigReply/library_parser")->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime();

qint64 residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return qint64(resident) * sysconf(_SC_PAGESIZE);
}

// The process's resident peak so far, in KB ("VmHWM").
long peakResidentKb()
{
    long kb = 0;
    if (FILE *f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %ld", &kb) == 1)
                break;
        std::fclose(f);
    }
    return kb;
}

// A bare C++ reader of the same rows: the same query, every column kept in
// plain structs (texts as std::string), nothing else.
struct BareRow
{
    qint64 position, id, pinned;
    double price;
    qint64 parent;
    std::string barcode, ar, en, barcodeKey;
};

std::vector<BareRow> bareRead(const QString &file)
{
    std::vector<BareRow> rows;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt *span = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT (SELECT max(position) FROM catalogue_product)"
                       " - (SELECT min(position) FROM catalogue_product) + 1",
                       -1, &span, nullptr);
    if (sqlite3_step(span) == SQLITE_ROW)
        rows.reserve(size_t(sqlite3_column_int64(span, 0)));
    sqlite3_finalize(span);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT position, id, pinned, price, barcode, ar_key, en_key, barcode_key, parent"
                       " FROM catalogue_product ORDER BY position",
                       -1, &st, nullptr);
    const auto text = [st](int i) {
        const char *p = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
        return p ? std::string(p, size_t(sqlite3_column_bytes(st, i))) : std::string();
    };
    while (sqlite3_step(st) == SQLITE_ROW)
        rows.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2),
                        sqlite3_column_double(st, 3), sqlite3_column_int64(st, 8), text(4), text(5), text(6),
                        text(7)});
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// The child: one measured read in a fresh process, written to stdout as
// "milliseconds cpuMs heapBytes residentBytes longestBlockMs longestBlockCpuMs
// firstScanUs products peakResidentKb". The CPU figures are what the read costs a core of
// its own; a core shared with other work stretches the clock's.
int freshChild(const QString &mode, const QString &file)
{
    LocalStore store;
    Session session(store); // made before anything is measured
    const qint64 heap0 = heapBytes();
    const qint64 resident0 = residentBytes();
    const double cpu0 = first_call::cpuMs();
    QElapsedTimer clock;
    clock.start();
    double ms = 0;
    double cpu = 0;
    double longestBlock = 0;
    double longestBlockCpu = 0;
    double firstScanUs = 0;
    qsizetype products = 0;
    // Kept until the figures are taken.
    std::optional<ProductCatalogue> catalogue;
    std::vector<BareRow> bare;
    if (mode == QLatin1String("bare")) {
        bare = bareRead(file);
        ms = double(clock.nsecsElapsed()) / 1e6;
        cpu = first_call::cpuMs() - cpu0;
        products = qsizetype(bare.size());
    } else if (mode == QLatin1String("catalogue")) {
        // From opening the store to scannable, with the first screen of tiles built.
        store.init(file);
        catalogue = ProductsRepository(session).getCachedCatalogue();
        for (qsizetype i = 0; catalogue && i < 30 && i < catalogue->size(); ++i)
            benchmark::DoNotOptimize(catalogue->at(i));
        ms = double(clock.nsecsElapsed()) / 1e6;
        cpu = first_call::cpuMs() - cpu0;
        products = catalogue ? catalogue->size() : 0;
        // Then the first scan of a product no tile showed.
        QElapsedTimer scan;
        scan.start();
        if (catalogue)
            benchmark::DoNotOptimize(catalogue->findByBarcode(barcodeOf(kProducts / 2)));
        firstScanUs = double(scan.nsecsElapsed()) / 1e3;
    } else {
        // Read a slice at a time on the event loop; a timer on the same
        // loop sees how long the loop was kept from it, on the clock and in
        // the CPU this thread used meanwhile.
        store.init(file);
        QObject context;
        QElapsedTimer sinceTick;
        sinceTick.start();
        double cpuAtTick = first_call::cpuMs(CLOCK_THREAD_CPUTIME_ID);
        const auto tock = [&] {
            longestBlock = std::max(longestBlock, double(sinceTick.nsecsElapsed()) / 1e6);
            const double now = first_call::cpuMs(CLOCK_THREAD_CPUTIME_ID);
            longestBlockCpu = std::max(longestBlockCpu, now - cpuAtTick);
            sinceTick.restart();
            cpuAtTick = now;
        };
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, tock);
        tick.start();
        bool done = false;
        ProductsRepository(session).readCachedCatalogue(
            &context, {}, [&](std::optional<ProductCatalogue> read) {
                catalogue = std::move(read);
                for (qsizetype i = 0; catalogue && i < 30 && i < catalogue->size(); ++i)
                    benchmark::DoNotOptimize(catalogue->at(i));
                done = true;
                ms = double(clock.nsecsElapsed()) / 1e6;
                cpu = first_call::cpuMs() - cpu0;
                tock();
                QCoreApplication::exit();
            });
        if (!done)
            QCoreApplication::exec();
        products = catalogue ? catalogue->size() : 0;
    }
    std::printf("%.2f %.2f %lld %lld %.2f %.2f %.2f %lld %ld\n", ms, cpu, heapBytes() - heap0,
                residentBytes() - resident0, longestBlock, longestBlockCpu, firstScanUs, qint64(products),
                peakResidentKb());
    std::fflush(stdout);
    std::_Exit(0); // letting go of it all is not part of a start
}

// The longest time a 1 ms timer on this thread's loop was kept waiting, on
// the clock and in the CPU this thread used meanwhile (what the window's
// timers see).
struct LoopGaps
{
    QElapsedTimer sinceTick;
    double cpuAtTick = 0;
    double longest = 0;
    double longestCpu = 0;
    QTimer tick;
    LoopGaps()
    {
        sinceTick.start();
        cpuAtTick = first_call::cpuMs(CLOCK_THREAD_CPUTIME_ID);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [this] { tock(); });
        tick.start();
    }
    void tock()
    {
        longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
        const double now = first_call::cpuMs(CLOCK_THREAD_CPUTIME_ID);
        longestCpu = std::max(longestCpu, now - cpuAtTick);
        sinceTick.restart();
        cpuAtTick = now;
    }
    // The longest CPU gap since the last call, and starts counting anew.
    double takeCpu()
    {
        tock();
        const double out = longestCpu;
        longest = longestCpu = 0;
        return out;
    }
};

// The child of a refresh: a store of `products` products open and its
// catalogue in use, then the back office's catalogue refreshed over it as
// the products holder does it: each page (read into products and made
// rows on a worker, as a reply is) stored beside the old rows on the
// store's worker (ProductsRepository::writeRefreshPage), the new set put in
// place, read back (readRefreshed), and the old rows emptied. Prints the UI thread's
// longest CPU gap while the pages came in, while they were put in place,
// while they were read back, the whole refresh's clock (to the read-back),
// the products read back, the longest CPU gap while the old rows were
// emptied and the emptying's clock; then the longest gaps on the clock in
// the same order, and the CPU the emptying cost in all.
int refreshChild(const QString &file, int products)
{
    LocalStore store;
    Session session(store);
    store.init(file);
    ProductStore rows(store);
    std::optional<ProductCatalogue> catalogue = ProductsRepository(session).getCachedCatalogue();
    if (!catalogue || catalogue->size() != products)
        return 2;
    QObject context;
    LoopGaps gaps;
    QElapsedTimer clock;
    clock.start();
    double pagesCpu = 0, placeCpu = 0, readCpu = 0, emptyCpu = 0, refreshMs = 0, emptyMs = 0;
    double pagesWall = 0, placeWall = 0, readWall = 0, emptyWall = 0, emptyProcessCpu = 0;
    std::function<void(int)> nextPage;
    const auto readBack = [&] {
        gaps.tock();
        placeWall = gaps.longest;
        placeCpu = gaps.takeCpu();
        ProductsRepository(session).readRefreshed(&context, [&](std::optional<ProductCatalogue> read) {
            if (catalogue) // as the products holder lets the one it replaced go
                ProductCatalogue::releaseElsewhere(std::move(*catalogue));
            catalogue = std::move(read);
            refreshMs = double(clock.nsecsElapsed()) / 1e6;
            gaps.tock();
            readWall = gaps.longest;
            readCpu = gaps.takeCpu();
            const double cpuBeforeEmptying = first_call::cpuMs();
            ProductsRepository(session).emptySetAside(&context, [&, cpuBeforeEmptying] {
                emptyProcessCpu = first_call::cpuMs() - cpuBeforeEmptying;
                emptyMs = double(clock.nsecsElapsed()) / 1e6 - refreshMs;
                gaps.tock();
                emptyWall = gaps.longest;
                emptyCpu = gaps.takeCpu();
                QCoreApplication::exit();
            });
        });
    };
    nextPage = [&](int n) {
        QtConcurrent::run([n, products] {
            return ProductStore::Rows(catalogue_fixture::page(n * ProductsRepository::pageSize, products));
        }).then(&context, [&, n](const ProductStore::Rows &page) {
                ProductsRepository(session).writeRefreshPage(page, [&, n](bool written) {
                    if (!written)
                        QCoreApplication::exit(3);
                    const qsizetype held = qsizetype(n + 1) * ProductsRepository::pageSize; // counted, as the refresh does
                    if (held < products) {
                        nextPage(n + 1);
                        return;
                    }
                    gaps.tock();
                    pagesWall = gaps.longest;
                    pagesCpu = gaps.takeCpu();
                    if (!rows.finishRefresh({{ProductsRepository::totalKey, qint64(products)},
                                             {ProductsRepository::pageKey, qint64(n + 1)}}))
                        QCoreApplication::exit(4);
                    QTimer::singleShot(0, &context, readBack);
                });
            });
    };
    if (!rows.startRefresh())
        return 5;
    nextPage(0);
    const int rc = QCoreApplication::exec();
    if (rc != 0)
        return rc;
    if (rows.hasSetAside())
        return 6;
    std::printf("%.2f %.2f %.2f %.2f %lld %.2f %.2f %.2f %.2f %.2f %.2f %.2f\n", pagesCpu, placeCpu, readCpu, refreshMs,
                qint64(catalogue ? catalogue->size() : 0), emptyCpu, emptyMs, pagesWall, placeWall, readWall,
                emptyWall, emptyProcessCpu);
    std::fflush(stdout);
    std::_Exit(0);
}

// One sample in a fresh child; every figure of the run beside the peer's.
void BM_Fresh(benchmark::State &state, const char *mode, int products)
{
    const QString file = rowsOnlyStore(products);
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--fresh"), QString::fromLatin1(mode), file});
        if (!child.waitForFinished(300000) || child.exitCode() != 0) {
            state.SkipWithError("the child failed");
            break;
        }
        const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
        if (f.size() != 9 || f[7].toInt() != products) {
            state.SkipWithError("the child did not read the whole catalogue");
            break;
        }
        state.counters["peak_MiB"] = f[8].toDouble() / 1024;
        state.SetIterationTime(f[0].toDouble() / 1000);
        state.counters["cpu_ms"] = f[1].toDouble();
        state.counters["heap_B_per_product"] = f[2].toDouble() / products;
        state.counters["rss_B_per_product"] = f[3].toDouble() / products;
        if (QLatin1String(mode) == QLatin1String("sliced")) {
            state.counters["longest_block_ms"] = f[4].toDouble();
            state.counters["longest_block_cpu_ms"] = f[5].toDouble();
        }
        if (QLatin1String(mode) == QLatin1String("catalogue"))
            state.counters["first_scan_us"] = f[6].toDouble();
    }
}
BENCHMARK_CAPTURE(BM_Fresh, catalogue_100k, "catalogue", kProducts)
    ->UseManualTime()->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Fresh, bare_sqlite_100k, "bare", kProducts)
    ->UseManualTime()->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Fresh, sliced_100k, "sliced", kProducts)
    ->UseManualTime()->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Fresh, sliced_1M, "sliced", kMillion)
    ->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Fresh, bare_sqlite_1M, "bare", kMillion)
    ->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// A 1,000,000-product catalogue refreshed from the back office while the
// window runs: the UI thread's longest gap (its CPU) in each step. Goal: at
// most 16 ms (a frame) in every step, beside the start's read
// (BM_Fresh/sliced_1M, the floor of the same run).
void BM_Refresh(benchmark::State &state, int products)
{
    for (auto _ : state) {
        // A store of its own: a refresh replaces the rows it was given.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("refresh.sqlite"));
        if (!QFile::copy(rowsOnlyStore(products), file)) {
            state.SkipWithError("the store could not be copied");
            break;
        }
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--refresh"), file, QString::number(products)});
        if (!child.waitForFinished(900000) || child.exitCode() != 0) {
            state.SkipWithError("the child failed");
            break;
        }
        const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
        if (f.size() != 12 || f[4].toInt() != products) {
            state.SkipWithError("the child did not read the refreshed catalogue whole");
            break;
        }
        state.SetIterationTime(f[3].toDouble() / 1000);
        state.counters["pages_gap_cpu_ms"] = f[0].toDouble();
        state.counters["put_in_place_gap_cpu_ms"] = f[1].toDouble();
        state.counters["read_back_gap_cpu_ms"] = f[2].toDouble();
        state.counters["emptying_gap_cpu_ms"] = f[5].toDouble();
        state.counters["emptying_ms"] = f[6].toDouble();
        state.counters["pages_gap_ms"] = f[7].toDouble();
        state.counters["put_in_place_gap_ms"] = f[8].toDouble();
        state.counters["read_back_gap_ms"] = f[9].toDouble();
        state.counters["emptying_gap_ms"] = f[10].toDouble();
        state.counters["emptying_cpu_ms"] = f[11].toDouble(); // the process's, all of the emptying
    }
}
BENCHMARK_CAPTURE(BM_Refresh, 1M, kMillion)
    ->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The child of a first sign-in: an empty store, the back office's
// `products` come in page by page as the products holder takes them (each
// page read into products and made rows on a worker, as a reply is; then
// stored on the UI thread and joined to the catalogue as its rows). Prints
// "peakResidentKb products cpuMs": the peak beside a restart's
// (BM_Fresh/sliced of the same store, the same run).
int firstLoadChild(const QString &file, int products)
{
    LocalStore store;
    Session session(store);
    store.init(file);
    ProductCatalogue catalogue;
    QObject context;
    const double cpu0 = first_call::cpuMs();
    std::function<void(int)> nextPage;
    nextPage = [&](int n) {
        QtConcurrent::run([n, products] {
            // What a reply's page holds once read: its products and their rows.
            ProductsPage page;
            page.products = catalogue_fixture::page(n * ProductsRepository::pageSize, products);
            page.rows = ProductStore::Rows(page.products);
            return page;
        }).then(&context, [&, n](const ProductsPage &page) {
            if (!ProductsRepository(session).saveProducts(page.rows, n + 1, products, catalogue))
                QCoreApplication::exit(3);
            if (qsizetype(n + 1) * ProductsRepository::pageSize < products)
                nextPage(n + 1);
            else
                QCoreApplication::exit();
        });
    };
    nextPage(0);
    const int rc = QCoreApplication::exec();
    if (rc != 0)
        return rc;
    // The first screen of tiles and a scan, as the selling screen asks.
    for (qsizetype i = 0; i < 30 && i < catalogue.size(); ++i)
        benchmark::DoNotOptimize(catalogue.at(i));
    benchmark::DoNotOptimize(catalogue.findByBarcode(barcodeOf(products / 2)));
    std::printf("%ld %lld %.1f\n", peakResidentKb(), qint64(catalogue.size()), first_call::cpuMs() - cpu0);
    std::fflush(stdout);
    std::_Exit(0);
}

// A first sign-in's resident peak at 1,000,000 products, beside a restart
// of the same till (BM_Fresh/sliced_1M's peak_MiB). Goal: within 1.5 x.
void BM_FirstLoad(benchmark::State &state, int products)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--first-load"), dir.filePath(QStringLiteral("first.sqlite")), QString::number(products)});
        if (!child.waitForFinished(1800000) || child.exitCode() != 0) {
            state.SkipWithError("the child failed");
            break;
        }
        const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
        if (f.size() != 3 || f[1].toInt() != products) {
            state.SkipWithError("the child did not load the whole catalogue");
            break;
        }
        state.SetIterationTime(f[2].toDouble() / 1000);
        state.counters["peak_MiB"] = f[0].toDouble() / 1024;
        state.counters["cpu_ms"] = f[2].toDouble();
    }
}
BENCHMARK_CAPTURE(BM_FirstLoad, 100k, kProducts)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstLoad, 1M, kMillion)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The bare reader warm, in this process, beside BM_ReadyToScan_Rows.
void BM_BareSqliteRead(benchmark::State &state)
{
    const QString file = rowsOnlyStore(kProducts);
    for (auto _ : state) {
        std::vector<BareRow> rows = bareRead(file);
        if (rows.size() != size_t(kProducts))
            state.SkipWithError("the rows did not load whole");
        benchmark::DoNotOptimize(rows);
        state.PauseTiming(); // letting go is not part of reading
        rows = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_BareSqliteRead)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime();

// One page of 1000 products from the back office appended to the stored
// 100,000 (one durable transaction). Last: it grows the store.
void BM_PageWrite(benchmark::State &state)
{
    store();
    const QList<Product> products = page(0);
    int n = kProducts / ProductsRepository::pageSize;
    for (auto _ : state)
        ProductsRepository(store().session).saveProducts(products, ++n, kProducts);
    state.SetItemsProcessed(state.iterations() * products.size());
}
BENCHMARK(BM_PageWrite)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_LOGGING_RULES", "zorvi.*.debug=false");
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--fresh") == 0)
        return freshChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 4 && qstrcmp(argv[1], "--first-load") == 0)
        return firstLoadChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toInt());
    if (argc == 4 && qstrcmp(argv[1], "--refresh") == 0)
        return refreshChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toInt());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
