// Time of one count change on a 200-line cart, repricing included (getTotal:
// taxes, offers, customer discount, totals) and, in the second case, the
// customer-display message built and handed to the window channel.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/utils/multi_window_service.h"
#include "core/session/session.h"

namespace {

constexpr int kLines = 200;

// The ten offers carry the numbers 100000 to 100009, while the cart's products have ids 1 to 200,
// so the two ranges never meet.
Init storeData()
{
    Init init;
    init.zatcaPhase2 = true;
    QList<Offer> offers;
    for (int i = 0; i < 10; ++i) { // offers for other products: every line walks them all
        Offer o;
        o.discount = 5;
        o.discountType = QStringLiteral("amount");
        o.attribute = Attribute{{QString::number(100000 + i)}, {QString::number(900 + i)}};
        offers.append(o);
    }
    init.offersStore = offers;
    return init;
}

// Everything follows from i, so each run prices the same cart. Tax settings vary by line: taxType
// alternates, and every third product has a second rate of 5.
Product catalogueProduct(int i)
{
    Product p;
    p.id = i + 1;
    p.arName = QStringLiteral("منتج %1").arg(i);
    p.enName = QStringLiteral("Product %1").arg(i);
    p.oPrice = 10 + i * 0.37;
    p.prices.insert(QStringLiteral("price"), p.oPrice);
    p.prices.insert(QStringLiteral("wholesale_price"), p.oPrice * 0.9);
    p.availableCount = 1000;
    p.barcode = QString::number(6281000000000LL + i);
    p.taxRate = 15;
    p.taxType = i % 2 == 0;
    p.taxRate2 = i % 3 == 0 ? 5 : 0;
    Category c;
    // Ids run 0 to 19, ten products each; category 3, listed in the customer's notAllowCats, gets
    // i = 3, 23 and so on up to 183.
    c.id = i % 20;
    p.categories = {c};
    return p;
}

// The cubit's context captures this and hands out a pointer to init, so a Fixture must stay where
// it was built. Members are destroyed in reverse order, so the cubit goes before the session and
// init it uses.
struct Fixture
{
    Init init = storeData();
    Session session;
    InvoiceCubit cubit{session};

    Fixture()
    {
        cubit.setContext(CartContext{.startupData = [this]() -> const Init * { return &init; }});
        Customer regular;
        regular.id = 1;
        regular.discount = JsonNumber(10.0);
        regular.notAllowCats = Json::array({"3"});
        cubit.selectCustomer(regular, false);
        for (int i = 0; i < kLines; ++i)
            cubit.selectProduct(catalogueProduct(i));
    }
};

void changeCounts(benchmark::State &state, bool display)
{
    // QCoreApplication keeps references to argc and argv, so both are declared before it and
    // outlive it.
    int argc = 1;
    char name[] = "bench_cart";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    qsizetype messageBytes = 0;
    if (display)
        MultiWindowService::setDisplayChannel([&](const QString &, const QString &text) { messageBytes = text.size(); });
    Fixture f;
    if (f.cubit.selectedProducts().size() != kLines) {
        state.SkipWithError("cart not filled");
        return;
    }
    qsizetype index = 0;
    double count = 2;
    for (auto _ : state) {
        f.cubit.increaseCounter(index, count); // ends in getTotal
        benchmark::DoNotOptimize(f.cubit.total());
        if (++index == kLines) {
            index = 0;
            count += 1;
        }
    }
    state.counters["lines"] = double(f.cubit.selectedProducts().size());
    // Length of the last message in UTF-16 units, or 0 without the display.
    state.counters["message_bytes"] = double(messageBytes);
    MultiWindowService::setDisplayChannel({});
}

void BM_CountChange(benchmark::State &state)
{
    changeCounts(state, false);
}
void BM_CountChangeWithDisplay(benchmark::State &state)
{
    changeCounts(state, true);
}

} // namespace

BENCHMARK(BM_CountChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CountChangeWithDisplay)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
