// The catalogue of a 100,000-product store: from the local store to ready to
// scan (records and barcode index), on one core, by the old and the new
// reader; and a search keystroke over all of it.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThreadPool>
#include <benchmark/benchmark.h>
#include <numeric>

#include "core/repository/loaded_catalogue.h"
#include "core/helpers/product_search.h"
#include "core/model/product_barcode_index.h"
#include "core/repository/app_local_storage.h"
#include "core/repository/json_cache.h"
#include "core/repository/products_repository.h"

namespace {

constexpr int kProducts = 100000;

QString barcodeOf(int i) { return QString::number(6280000000000LL + i * 7); }

// A catalogue in the cache's own form, with the variety of a real one.
void storeCatalogue()
{
    Json list = Json::array();
    for (int i = 0; i < kProducts; ++i) {
        Json p = {{"id", 1000 + i},
                  {"ar_name", "منتج رقم " + std::to_string(i)},
                  {"en_name", "Product " + std::to_string(i)},
                  {"price", 5 + (i % 300) * 0.25},
                  {"barcode", barcodeOf(i).toStdString()},
                  {"unit_id", 1 + i % 4},
                  {"unit_name", "حبة"},
                  {"en_unit_name", "Piece"},
                  {"type_id", i % 50 == 0 ? 12 : 1},
                  {"tax_type", i % 2 == 0},
                  {"tax_rate", 15},
                  {"tax_id", 1},
                  {"available_count", i % 97}};
        if (i % 5 == 0)
            p["wholesale_price"] = 4.5 + (i % 300) * 0.2;
        list.push_back(Product::fromJson(p).toJson());
    }
    AppLocalStorage::saveData(ProductsRepository::productsKey, QString::fromStdString(list.dump()));
}

struct Store
{
    QTemporaryDir dir;
    Store()
    {
        AppLocalStorage::init(dir.filePath(QStringLiteral("bench.sqlite")));
        storeCatalogue();
        // The goal is for one core.
        QThreadPool::globalInstance()->setMaxThreadCount(1);
    }
};

Store &store()
{
    static Store s;
    return s;
}

QString storedText()
{
    return AppLocalStorage::getData(ProductsRepository::productsKey).toString();
}

// The old road: the thread-pool reader over the library's parser, then the index.
void BM_ReadyToScan_Old(benchmark::State &state)
{
    store();
    for (auto _ : state) {
        const QList<Product> products =
            *JsonCache::readRecords<Product>(ProductsRepository::productsKey, "the stored products");
        const ProductBarcodeIndex index(products);
        benchmark::DoNotOptimize(index);
        if (products.size() != kProducts)
            state.SkipWithError("the cache did not load whole");
    }
    state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_ReadyToScan_Old)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

// The new road, as ProductsCubit::init runs it off the UI thread.
void BM_ReadyToScan_New(benchmark::State &state)
{
    store();
    const QString text = storedText();
    state.counters["json_MB"] = double(text.toUtf8().size()) / (1024 * 1024);
    for (auto _ : state) {
        const LoadedCatalogue catalogue = LoadedCatalogue::read(text);
        benchmark::DoNotOptimize(catalogue);
        if (catalogue.products.size() != kProducts || catalogue.barcodes.size() != kProducts)
            state.SkipWithError("the cache did not load whole");
    }
    state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_ReadyToScan_New)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime();

// The search texts, made after the catalogue is ready to scan.
void BM_SearchKeys(benchmark::State &state)
{
    store();
    LoadedCatalogue catalogue = LoadedCatalogue::read(storedText());
    for (auto _ : state) {
        catalogue.buildSearchKeys();
        benchmark::DoNotOptimize(catalogue.searchKeys);
    }
}
BENCHMARK(BM_SearchKeys)->Unit(benchmark::kMillisecond)->Iterations(10);

// One keystroke: filter and rank all 100,000 products.
void BM_SearchKeystroke(benchmark::State &state)
{
    static const QStringList queries = {QStringLiteral("p"), QStringLiteral("pr"), QStringLiteral("product 12"),
                                        QStringLiteral("منتج"), QStringLiteral("628000001"), QStringLiteral("zz"),
                                        QString()};
    store();
    LoadedCatalogue catalogue = LoadedCatalogue::read(storedText());
    catalogue.buildSearchKeys();
    QList<qsizetype> all(kProducts);
    std::iota(all.begin(), all.end(), qsizetype(0));
    const QString &query = queries[state.range(0)];
    state.SetLabel(query.isEmpty() ? "(empty)" : query.toStdString());
    qsizetype hits = 0;
    for (auto _ : state) {
        const QList<qsizetype> ranked = ProductSearch::rank(catalogue.searchKeys, all, query);
        hits = ranked.size();
        benchmark::DoNotOptimize(ranked);
    }
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_SearchKeystroke)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

void BM_ScanIndexed(benchmark::State &state)
{
    store();
    const LoadedCatalogue catalogue = LoadedCatalogue::read(storedText());
    int i = 0;
    for (auto _ : state) {
        const auto it = catalogue.barcodes.constFind(barcodeOf((i++ * 7919) % kProducts));
        benchmark::DoNotOptimize(it);
    }
}
BENCHMARK(BM_ScanIndexed)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_LOGGING_RULES", "zorvi.*.debug=false");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
