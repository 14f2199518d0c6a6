// Loading a 100,000-product catalogue from the local store into records, and
// finding products in it by barcode.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "catalogue_fixture.h"

#include "core/model/json_number.h"
#include "core/model/product_catalogue.h"
#include "core/repository/local_store.h"
#include "product_list_reader.h"
#include "core/repository/products_repository.h"

namespace {

using namespace catalogue_fixture;

// A catalogue written once into a temporary database that the benchmarks in this program share.
// Members are destroyed in reverse order, so `local` goes before `dir` removes the folder holding
// its file.
struct Store
{
    QTemporaryDir dir;
    LocalStore local;
    Store()
    {
        local.init(dir.filePath(QStringLiteral("bench.sqlite")));
        storeCatalogue(local);
    }
};

// The first call creates the database and writes the catalogue, which is slow. Each benchmark
// therefore calls this before its timed loop; later calls return the same object.
Store &store()
{
    static Store s;
    return s;
}

void BM_LoadProductCache(benchmark::State &state)
{
    store();
    // Measured in UTF-8 bytes because QString counts UTF-16 units: an Arabic letter is one unit
    // there but two bytes here.
    const qsizetype bytes = store().local.getData(ProductsRepository::productsKey).toString().toUtf8().size();
    for (auto _ : state) {
        // The text is fetched inside the loop, so a load's time covers the store read as well as
        // parsing and building the records.
        const auto products = ProductListReader::read(storedText(store().local), "the stored products");
        benchmark::DoNotOptimize(products);
        // A partial load would look fast, so a wrong count marks the run as failed.
        if (products.size() != kProducts)
            state.SkipWithError("the cache did not load whole");
    }
    state.counters["json_MB"] = double(bytes) / (1024 * 1024);
    state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_LoadProductCache)->Unit(benchmark::kMillisecond)->Iterations(5);

// The two halves of a load: parsing the stored text, and reading the records.
void BM_ParseCacheText(benchmark::State &state)
{
    store();
    const QString text = store().local.getData(ProductsRepository::productsKey).toString();
    for (auto _ : state) {
        const Json j = JsonRead::parseText(text, "bench");
        benchmark::DoNotOptimize(j);
    }
}
BENCHMARK(BM_ParseCacheText)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadRecords(benchmark::State &state)
{
    store();
    // Parsed once, outside the loop, so that only the conversion to Product is timed.
    const Json j = JsonRead::parseText(store().local.getData(ProductsRepository::productsKey).toString(), "bench");
    for (auto _ : state) {
        QList<Product> products;
        // Reserving up front keeps list regrowth out of the measured time.
        products.reserve(qsizetype(j.size()));
        for (const Json &p : j)
            products.append(Product::fromJson(p));
        benchmark::DoNotOptimize(products);
    }
}
BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FindByBarcode(benchmark::State &state)
{
    store();
    // Reading the catalogue happens before the loop, leaving only look-ups to be timed.
    const ProductCatalogue catalogue = ProductCatalogue::read(storedText(store().local));
    int i = 0;
    for (auto _ : state) {
        const qsizetype at = catalogue.indexOfBarcode(barcodeOf((i++ * 7919) % kProducts));
        benchmark::DoNotOptimize(at);
        if (at < 0)
            state.SkipWithError("a barcode was not found");
    }
}
BENCHMARK(BM_FindByBarcode)->Unit(benchmark::kMicrosecond);

// Without the index: the walk a plain search would make.
void BM_FindByBarcodeLinear(benchmark::State &state)
{
    store();
    const QList<Product> products = ProductListReader::read(storedText(store().local), "the stored products");
    // The last product's barcode is the worst case: the walk passes the other records before it
    // matches.
    const QString last = barcodeOf(kProducts - 1);
    for (auto _ : state) {
        const auto it = std::find_if(products.cbegin(), products.cend(),
                                     [&](const Product &p) { return p.barcode == last; });
        benchmark::DoNotOptimize(it);
    }
}
BENCHMARK(BM_FindByBarcodeLinear)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Set before the application object exists, because Qt reads its logging rules from the
    // environment while starting up.
    qputenv("QT_LOGGING_RULES", "zorvi.*.debug=false");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
