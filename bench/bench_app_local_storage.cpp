// Cost of keeping a big catalogue cache (about 100k products, 20 MB of JSON
// text) in the local store: a durable write, a read, and opening the store.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "core/repository/local_store.h"
#include "core/repository/storage_keys.h"

namespace {

const qsizetype kTargetBytes = 20 * 1024 * 1024;

QString storeFile()
{
    static QTemporaryDir dir;
    return QDir(dir.path()).filePath(QStringLiteral("zorvi_store.sqlite"));
}

// A products list shaped like the catalogue cache, grown to 20 MB.
const QString &catalogueText()
{
    static const QString text = [] {
        const auto product = [](int i) {
            return nlohmann::ordered_json{{"id", i},
                                          {"name_ar", "منتج رقم " + std::to_string(i)},
                                          {"name_en", "Product number " + std::to_string(i)},
                                          {"price", 12.5 + i % 100},
                                          {"cost", 7.25},
                                          {"barcode", "62810000" + std::to_string(100000 + i)},
                                          {"image", "https://cdn.example.test/products/" + std::to_string(i) + ".png"},
                                          {"unit_id", 1},
                                          {"category_id", i % 40},
                                          {"tax1", 15.0},
                                          {"tax_type", 1},
                                          {"extras", nlohmann::ordered_json::array()}};
        };
        const qsizetype perProduct = qsizetype(product(50000).dump().size()) + 1;
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (int i = 0; i < kTargetBytes / perProduct + 1; ++i)
            list.push_back(product(i));
        return QString::fromStdString(list.dump());
    }();
    return text;
}

long fileBytes(const QString &path)
{
    return long(QFile(path).size() + QFile(path + QStringLiteral("-wal")).size());
}

void BM_SaveCatalogue(benchmark::State &state)
{
    LocalStore store; // the benchmark's own
    const QString &text = catalogueText();
    store.init(storeFile());
    for (auto _ : state) {
        if (!store.saveData(StorageKeys::products, text))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.toUtf8().size());
    state.counters["value_MB"] = double(text.toUtf8().size()) / (1024 * 1024);
    state.counters["products"] = double(text.count(QStringLiteral("\"id\"")));
    state.counters["files_MB"] = double(fileBytes(storeFile())) / (1024 * 1024);
    store.close();
}

void BM_ReadCatalogue(benchmark::State &state)
{
    LocalStore store; // the benchmark's own
    store.init(storeFile());
    store.saveData(StorageKeys::products, catalogueText());
    for (auto _ : state) {
        // What a reader does: take the text and hand its bytes to the JSON parser.
        const std::string bytes = store.getText(StorageKeys::products).toStdString();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * catalogueText().size());
    store.close();
}

// Start-up: opening the store loads every value, the catalogue included.
void BM_OpenStoreWithCatalogue(benchmark::State &state)
{
    LocalStore store; // the benchmark's own
    store.init(storeFile());
    store.saveData(StorageKeys::products, catalogueText());
    store.close();
    for (auto _ : state) {
        if (!store.init(storeFile()))
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(store.getData(StorageKeys::products));
        state.PauseTiming();
        store.close();
        state.ResumeTiming();
    }
}

// A switch or a counter: the price of one durable commit.
void BM_SaveSmallValue(benchmark::State &state)
{
    LocalStore store; // the benchmark's own
    store.init(storeFile());
    qint64 n = 0;
    for (auto _ : state)
        store.saveData(StorageKeys::orderNumber, ++n);
    store.close();
}

} // namespace

BENCHMARK(BM_SaveCatalogue)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadCatalogue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenStoreWithCatalogue)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SaveSmallValue)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("zorvi.store.info=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
