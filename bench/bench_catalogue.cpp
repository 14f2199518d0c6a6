// The catalogue of a 100,000-product store: from the local store to ready to
// scan (records and barcode index), on one core, by the old and the lazy
// reader; and a search keystroke over all of it.
#include <QCoreApplication>
#include <simdjson.h>
#include <QTemporaryDir>
#include <QThreadPool>
#include <benchmark/benchmark.h>

#include <numeric>

#include "catalogue_fixture.h"

#include "core/helpers/product_search.h"
#include "core/model/product_catalogue.h"
#include "core/repository/app_local_storage.h"
#include "core/repository/json_cache.h"
#include "core/repository/products_repository.h"

namespace {

using namespace catalogue_fixture;

struct Store
{
    QTemporaryDir dir;
    Store()
    {
        AppLocalStorage::init(dir.filePath(QStringLiteral("bench.sqlite")));
        storeRows(); // first: the first page removes the old text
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

// The old road: the thread-pool reader over the library's parser, then the index.
void BM_ReadyToScan_Old(benchmark::State &state)
{
    store();
    for (auto _ : state) {
        const QList<Product> products =
            *JsonCache::readRecords<Product>(ProductsRepository::productsKey, "the stored products");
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
            ProductCatalogue::read(AppLocalStorage::getData(ProductsRepository::productsKey).toString());
        for (qsizetype i = 0; i < 30; ++i)
            benchmark::DoNotOptimize(catalogue.at(i));
        if (catalogue.size() != kProducts || catalogue.barcodes().size() != kProducts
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
        std::optional<ProductCatalogue> catalogue = ProductsRepository().getCachedCatalogue();
        for (qsizetype i = 0; i < 30; ++i)
            benchmark::DoNotOptimize(catalogue->at(i));
        if (catalogue->size() != kProducts || catalogue->barcodes().size() != kProducts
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
    const std::optional<ProductCatalogue> catalogue = ProductsRepository().getCachedCatalogue();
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
    const QByteArray utf8 = storedText().toUtf8();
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
            catalogue = std::make_unique<ProductCatalogue>(ProductCatalogue::read(storedText()));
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
    const QByteArray utf8 = storedText().toUtf8();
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
    const ProductCatalogue catalogue = ProductCatalogue::read(storedText());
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
    const ProductCatalogue catalogue = ProductCatalogue::read(storedText());
    int i = 0;
    for (auto _ : state) {
        const qsizetype at = catalogue.indexOfBarcode(barcodeOf((i++ * 7919) % kProducts));
        benchmark::DoNotOptimize(at);
    }
}
BENCHMARK(BM_ScanIndexed)->Unit(benchmark::kMicrosecond);

// One page of 1000 products from the back office appended to the stored
// 100,000 (one durable transaction). Last: it grows the store.
void BM_PageWrite(benchmark::State &state)
{
    store();
    const QList<Product> products = page(0);
    int n = kProducts / ProductsRepository::pageSize;
    for (auto _ : state)
        ProductsRepository().saveProducts(products, ++n, kProducts);
    state.SetItemsProcessed(state.iterations() * products.size());
}
BENCHMARK(BM_PageWrite)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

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
