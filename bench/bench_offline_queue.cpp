// Queuing sales while offline: 10,000 sales are queued one by one through
// InvoiceRepository::sendInvoice (the offline queue and today's list, each a
// durable write). The goal is under 5 ms per queued sale at that size, and a
// cost that does not grow with the queue. For comparison, the cost of one
// sale when the whole list is read, extended and rewritten at each sale.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <sqlite3.h>

#include "core/model/invoice.h"
#include "core/network/my_connectivity.h"
#include "core/repository/local_store.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/storage_keys.h"
#include "core/session/session.h"

namespace {

constexpr int kSales = 10000;

// A sale of three lines, as checkout builds it (about 2.8 KB of JSON).
Invoice sale(int n)
{
    Invoice i;
    QList<Product> lines;
    for (int k = 0; k < 3; ++k)
        lines.append(Product::fromJson(Json{{"id", 100 + k},
                                            {"ar_name", "منتج تجريبي"},
                                            {"en_name", "Sample product"},
                                            {"price", 12.5},
                                            {"count", 2.0},
                                            {"barcode", "6281000012345"},
                                            {"tax_rate", 15}}));
    i.products = lines;
    i.payments = QList<Payments>{Payments{Money::of(86.25), QStringLiteral("2"), QStringLiteral("7")}};
    i.customerId = 1;
    i.subTotal = Money::of(75);
    i.total = Money::of(86.25);
    i.taxesType = {Tax{1, QStringLiteral("VAT"), 15, Money::of(11.25)}};
    i.tax = Money::of(11.25);
    i.shiftId = 44;
    i.paymentStatus = 1;
    i.type = QStringLiteral("false");
    i.comingFrom = QStringLiteral("Desktop");
    i.invoiceDate = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    i.invoiceNo = QStringLiteral("INV-%1").arg(n, 6, 10, QLatin1Char('0'));
    return i;
}

struct FreshStore
{
    QTemporaryDir dir;
    LocalStore local;
    Session session{local}; // the till the sales are queued for
    FreshStore()
    {
        local.init(QDir(dir.path()).filePath(QStringLiteral("zorvi_store.sqlite")));
        local.saveMap(Json{{"status", 1}, {"site_id", 10}, {"store_id", 7}});
    }
    ~FreshStore() { local.close(); }
};

// 10,000 sales queued one by one; the time of each thousand is reported so a
// cost that grows with the queue shows.
void BM_QueueTenThousandSales(benchmark::State &state)
{
    connectivity().handleChange(MyConnectivity::Kind::None);
    for (auto _ : state) {
        state.PauseTiming();
        FreshStore store;
        QList<Invoice> sales;
        for (int n = 1; n <= kSales; ++n)
            sales.append(sale(n));
        state.ResumeTiming();

        QList<double> perThousand;
        QElapsedTimer block;
        QElapsedTimer total;
        block.start();
        total.start();
        for (int n = 0; n < kSales; ++n) {
            const SentInvoice sent = InvoiceRepository(store.session).sendInvoice(sales[n]).result();
            if (!sent.queued())
                state.SkipWithError("the sale was not queued");
            if ((n + 1) % 1000 == 0) {
                perThousand.append(double(block.nsecsElapsed()) / 1e6 / 1000);
                block.restart();
            }
        }

        const double totalMs = double(total.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        state.counters["ms_per_sale"] = totalMs / kSales;
        if (store.local.getList(StorageKeys::invoice).size() != kSales)
            state.SkipWithError("the queue does not hold every sale");
        state.counters["ms_per_sale_first_1000"] = perThousand.first();
        state.counters["ms_per_sale_last_1000"] = perThousand.last();
        double worst = 0;
        for (double v : perThousand)
            worst = std::max(worst, v);
        state.counters["ms_per_sale_worst_1000"] = worst;
        state.ResumeTiming();
    }
}

// The queue alone (saveInvoices under "invoice") with 10,000 sales already
// waiting: one durable append.
void BM_QueueOneSaleBehindTenThousand(benchmark::State &state)
{
    FreshStore store;
    InvoiceRepository repo{store.session};
    const QString text = QString::fromStdString(sale(0).toJson(QStringLiteral("ar")).dump());
    for (int n = 1; n <= kSales; ++n)
        store.local.appendToList(StorageKeys::invoice, text, QStringLiteral("7"));
    const Invoice one = sale(kSales + 1);
    for (auto _ : state)
        if (!repo.saveInvoices(one))
            state.SkipWithError("write failed");
}

// The form this replaced: read the whole list, add one sale, write it back.
void BM_WholeListRewrite(benchmark::State &state)
{
    FreshStore store;
    Json list = Json::array();
    for (int n = 1; n <= state.range(0); ++n)
        list.push_back(sale(n).toJson(QStringLiteral("ar")));
    store.local.saveData(QStringLiteral("whole_list"), QString::fromStdString(list.dump()));
    const Json one = sale(0).toJson(QStringLiteral("ar"));
    for (auto _ : state) {
        Json current = Json::parse(store.local.getData(QStringLiteral("whole_list")).toString().toStdString());
        current.push_back(one);
        store.local.saveData(QStringLiteral("whole_list"), QString::fromStdString(current.dump()));
        state.PauseTiming();
        store.local.saveData(QStringLiteral("whole_list"), QString::fromStdString(list.dump()));
        state.ResumeTiming();
    }
}

// What a power cut with a damaged log may take back is kept in two ways
// one could choose between: the mark beside the store (what a queued sale
// pays now: one small file replaced and synced), or folding the log into
// the store file after each journal write. One sale journaled through
// sendInvoice with the mark, each way's own cost alone, and a sale with a
// full checkpoint after it.
void BM_JournalOneSale(benchmark::State &state)
{
    connectivity().handleChange(MyConnectivity::Kind::None);
    FreshStore store;
    int n = 0;
    for (auto _ : state)
        if (!InvoiceRepository(store.session).sendInvoice(sale(++n)).result().queued())
            state.SkipWithError("the sale was not queued");
}

void BM_MarkBesideTheStore(benchmark::State &state)
{
    FreshStore store;
    int n = 0;
    for (auto _ : state)
        if (!store.local.saveMark("invoice_numbers", Json{{"INV-{n}", QStringLiteral("INV-%1").arg(++n).toStdString()}}))
            state.SkipWithError("the mark was not written");
}

void BM_JournalOneSaleThenCheckpoint(benchmark::State &state)
{
    connectivity().handleChange(MyConnectivity::Kind::None);
    FreshStore store;
    int n = 0;
    for (auto _ : state) {
        if (!InvoiceRepository(store.session).sendInvoice(sale(++n)).result().queued())
            state.SkipWithError("the sale was not queued");
        if (sqlite3_exec(store.local.nativeHandle(), "PRAGMA wal_checkpoint(FULL)", nullptr, nullptr, nullptr) != SQLITE_OK)
            state.SkipWithError("the checkpoint failed");
    }
}

} // namespace

BENCHMARK(BM_JournalOneSale)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();
BENCHMARK(BM_MarkBesideTheStore)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();
BENCHMARK(BM_JournalOneSaleThenCheckpoint)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();
BENCHMARK(BM_QueueTenThousandSales)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_QueueOneSaleBehindTenThousand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WholeListRewrite)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("zorvi.*.info=false\nzorvi.*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
