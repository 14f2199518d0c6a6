#include <QSignalSpy>
#include <QTest>
#include <numeric>

#include "../repository/catalogue_samples.h"
#include "../repository/repository_fixture.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/products/products_cubit.h"
#include "core/cubit/home/products/products_feedback.h"
#include "core/model/product_search.h"
#include "core/model/init/init.h"
#include "core/model/init/scale_settings.h"
#include "core/network/my_connectivity.h"
#include "product_list_reader.h"
#include "ui_watch.h"
#include "core/session/session.h"

namespace {

struct RecordingFeedback : ProductsFeedback
{
    QStringList dialogs; // key, then "+retry" when a retry was offered
    QStringList toasts;
    std::function<void()> retry;
    void errorDialog(const QString &key, std::function<void()> again) override
    {
        dialogs << key + (again ? QStringLiteral("+retry") : QString());
        retry = std::move(again);
    }
    void toast(const QString &key) override { toasts << key; }
};

Product named(qint64 id, const char *ar, const char *en, const char *barcode)
{
    Json j = {{"id", id}, {"price", 1.0}};
    if (ar)
        j["ar_name"] = ar;
    if (en)
        j["en_name"] = en;
    if (barcode)
        j["barcode"] = barcode;
    return Product::fromJson(j);
}

struct Online
{
    explicit Online(bool on)
    {
        connectivity().handleChange(on ? MyConnectivity::Kind::Ethernet : MyConnectivity::Kind::None);
    }
    ~Online() { connectivity().handleChange(MyConnectivity::Kind::Ethernet); }
};

} // namespace

class TestProductsCubit : public QObject
{
    Q_OBJECT
    RepositoryFixture bo;

private Q_SLOTS:
    void init()
    {
        bo.startOnline();
    }
    void cleanup() { bo.stop(); }

    // Same site with a stored catalogue: the catalogue is ready to scan and
    // to search before any page is asked for; the back office's catalogue
    // comes in behind and takes its place whole.
    void cacheFirst()
    {
        const QList<Product> stored = records(catalogue(bo.backOffice(), 1500));
        ProductsRepository(bo.session).saveProducts(stored, 1, stored.size());
        CategoriesRepository(bo.session).saveCategories({Category::fromJson(Json{{"id", 1}, {"en_name", "Drinks"}})}, {});

        ProductsCubit cubit{bo.session};
        QStringList states;
        qsizetype pagesAtInit = -1;
        qsizetype heldAtInit = -1;
        bool scannableAtInit = false;
        connect(&cubit, &Cubit::stateChanged, [&](const QString &s) {
            states << s;
            if (s == QStringLiteral("Init")) {
                pagesAtInit = bo->requestsTo(QStringLiteral("/app/v2/products")).size();
                heldAtInit = cubit.catalogue().size();
                scannableAtInit = cubit.findByBarcode(QStringLiteral("7000000001499"));
            }
        });
        await(cubit.init(true));
        QCOMPARE(pagesAtInit, 0);
        QCOMPARE(heldAtInit, 1500);
        QVERIFY(scannableAtInit);
        QCOMPARE(cubit.categories().size(), 1);
        QVERIFY(bo->requestsTo(QStringLiteral("/app/categories")).isEmpty());
        // Read from the store a slice at a time, then ready.
        QVERIFY(states.contains(QStringLiteral("Init")));
        QCOMPARE(states.count(QStringLiteral("CatalogueReading")), states.indexOf(QStringLiteral("Init")));
        QVERIFY(!cubit.storeProgress());
        QCOMPARE(cubit.shownCount(), 30);
        QCOMPARE(cubit.searchedProducts().size(), 1500);
        cubit.search(QStringLiteral("item 149"));
        QTRY_VERIFY(!cubit.searching());
        QCOMPARE(cubit.searchedProducts().size(), 11); // 149 and 1490..1499

        // The refresh behind: the demo catalogue replaces the stored one.
        QTRY_COMPARE_WITH_TIMEOUT(cubit.catalogueStatus(), ProductsCubit::CatalogueStatus::Updated, 20000);
        const qsizetype demo = qsizetype(bo->data(QStringLiteral("products")).size());
        QCOMPARE(cubit.catalogue().size(), demo);
        QCOMPARE(ProductsRepository(bo.session).getCachedCatalogue()->size(), demo);
        QVERIFY(!cubit.findByBarcode(QStringLiteral("7000000001499")));
        QTRY_COMPARE(cubit.searchedProducts().size(), 0); // the search follows the new catalogue
    }

    // A search of a large catalogue is ranked on a worker: the window's
    // thread spends almost nothing on it, however broad, and the views
    // change once, with "Search", to the hits of the latest search.
    void aLargeSearchLeavesTheWindowFree()
    {
        const QList<Product> stored = records(catalogue(bo.backOffice(), 100000));
        ProductsRepository(bo.session).saveProducts(stored, 1, stored.size());
        CategoriesRepository(bo.session).saveCategories({}, {});
        Online offline(false); // no refresh behind
        ProductsCubit cubit{bo.session};
        await(cubit.init(true), 120000);
        QCOMPARE(cubit.catalogue().size(), 100000);
        QStringList states;
        connect(&cubit, &Cubit::stateChanged, [&](const QString &s) { states << s; });

        UiWatch watch;
        cubit.search(QStringLiteral("item"));
        cubit.search(QStringLiteral("item 9999"));
        QVERIFY(cubit.searching());
        QTRY_VERIFY_WITH_TIMEOUT(!cubit.searching(), 30000);
        const double longest = watch.latestTickCpuMs();
        qInfo() << "the window's longest tick" << longest << "ms CPU";
        QCOMPARE(states, QStringList{QStringLiteral("Search")});
        QCOMPARE(cubit.searchedProducts().size(), 11); // 9999 and 99990..99999
        QCOMPARE(*cubit.catalogue().at(cubit.searchedProducts()[0]).enName, QStringLiteral("Item 9999"));

        // The same ranking on this thread: a search ranked on the window's
        // thread would hold one tick for at least a whole ranking. Judged
        // against it rather than a fixed figure, so neither a fast machine
        // nor a busy one decides.
        QList<qsizetype> all(cubit.catalogue().size());
        std::iota(all.begin(), all.end(), qsizetype(0));
        const double here = UiWatch::threadCpuMs();
        ProductSearch::rank(cubit.catalogue().searchKeys(), all, QStringLiteral("item"));
        const double ranking = UiWatch::threadCpuMs() - here;
        QVERIFY2(longest < ranking / 2,
                 qPrintable(QStringLiteral("the longest tick %1 ms CPU, one ranking %2 ms").arg(longest).arg(ranking)));
    }

    // While the store is read (a slice at a time, the window answering in
    // between), a scan waits for the whole catalogue instead of missing,
    // a search typed meanwhile applies once it is in, and the grid's end
    // asks the back office for nothing.
    void scanAndSearchDuringTheStoreRead()
    {
        const QList<Product> stored = records(catalogue(bo.backOffice(), 5000));
        for (int page = 0; page < 5; ++page)
            ProductsRepository(bo.session).saveProducts(stored.mid(page * 1000, 1000), page + 1, stored.size());
        CategoriesRepository(bo.session).saveCategories({Category::fromJson(Json{{"id", 1}, {"en_name", "Drinks"}})}, {});

        ProductsCubit cubit{bo.session};
        bool deferred = false;
        qsizetype heldWhenScanned = -1;
        std::optional<qint64> scanned;
        connect(&cubit, &Cubit::stateChanged, [&](const QString &s) {
            if (s != QStringLiteral("CatalogueReading") || deferred)
                return;
            QVERIFY(cubit.storeProgress());
            cubit.increaseProductsCount(); // the end of the grid, empty meanwhile
            cubit.search(QStringLiteral("item 4999"));
            deferred = cubit.deferUntilLoaded([&] {
                heldWhenScanned = cubit.catalogue().size();
                const Product *p = cubit.findByBarcode(QStringLiteral("7000000004999"));
                scanned = p ? p->id : std::nullopt;
            });
        });
        await(cubit.init(true));
        QVERIFY(deferred);
        QCOMPARE(heldWhenScanned, 5000);
        QCOMPARE(scanned, std::optional<qint64>(104999));
        QCOMPARE(cubit.query(), QStringLiteral("item 4999"));
        QTRY_VERIFY(!cubit.searching());
        QCOMPARE(cubit.searchedProducts(), QList<qsizetype>{4999});
        QVERIFY(!cubit.deferUntilLoaded([] {})); // nothing is read any more: nothing waits
        // No page past the stored ones was asked for (the refresh behind starts at page 1).
        QTRY_COMPARE_WITH_TIMEOUT(cubit.catalogueStatus(), ProductsCubit::CatalogueStatus::Updated, 20000);
        for (const auto &r : bo->requestsTo(QStringLiteral("/app/v2/products")))
            QCOMPARE(r.query.queryItemValue(QStringLiteral("page")), QStringLiteral("1"));
    }

    // Another site: pages load one after the other in the background and
    // the cache follows, each page held as its stored rows (no record kept
    // whole while the rest comes in); the grid's end shows 30 more each time.
    void pagingInTheBackground()
    {
        bo->data(QStringLiteral("products")) = catalogue(bo.backOffice(), 2345);
        ProductsCubit cubit{bo.session};
        qsizetype mostHeldWhole = 0;
        connect(&cubit, &Cubit::stateChanged, this, [&] {
            mostHeldWhole = std::max(mostHeldWhole, cubit.catalogue().builtCount());
        });
        await(cubit.init(false));
        QVERIFY(cubit.catalogue().size() >= 1000);
        QVERIFY(QTest::qWaitFor([&] { return cubit.catalogue().size() == 2345 && !cubit.isLoadingPage(); }, 20000));
        QList<int> pages;
        for (const auto &r : bo->requestsTo(QStringLiteral("/app/v2/products")))
            pages << r.query.queryItemValue(QStringLiteral("page")).toInt();
        QCOMPARE(pages, (QList<int>{1, 2, 3}));
        QCOMPARE(cubit.totalCount(), std::optional<qint64>(2345));
        QCOMPARE(ProductsRepository(bo.session).getCachedCatalogue()->size(), 2345);
        QCOMPARE(mostHeldWhole, 0);
        QCOMPARE(cubit.catalogue().at(2344).enName, std::optional<QString>(QStringLiteral("Item 2344")));
        QCOMPARE(cubit.findByBarcode(QStringLiteral("7000000001234"))->id, std::optional<qint64>(101234));

        QCOMPARE(cubit.shownCount(), 30);
        await(cubit.increaseProductsCount());
        QCOMPARE(cubit.shownCount(), 60);
        // A complete catalogue asks for no page at its end.
        cubit.search(QStringLiteral("item 2344"));
        QTRY_VERIFY(!cubit.searching());
        await(cubit.increaseProductsCount());
        QCOMPARE(cubit.shownCount(), 1);
        QCOMPARE(bo->requestsTo(QStringLiteral("/app/v2/products")).size(), 3);
    }

    // A refresh that fails at its first page, or half-way, leaves the stored
    // catalogue whole in memory and in the store, scannable; one tried again
    // replaces it. A page with a product priced beyond what a till takes
    // (10^17 totalled -92,233,720,368,547,760.00) is unreadable like any
    // malformed page.
    void refreshCutShortKeepsTheCatalogue_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("skip");
        QTest::addColumn<int>("told");
        const QString down = R"({"message": "down"})";
        QTest::newRow("server error") << 500 << down << 0 << int(ProductsCubit::CatalogueStatus::Offline);
        QTest::newRow("unreadable page") << 200 << R"({"data": "not a list"})" << 0
                                         << int(ProductsCubit::CatalogueStatus::Stored);
        QTest::newRow("server error half-way") << 500 << down << 1 << int(ProductsCubit::CatalogueStatus::Offline);
        QTest::newRow("a price beyond a till")
            << 200 << R"({"data": [{"id": 1, "ar_name": "x", "price": 1e17}], "meta": {"total": 1}})" << 0
            << int(ProductsCubit::CatalogueStatus::Stored);
        QTest::newRow("a tax rate of -100")
            << 200 << R"({"data": [{"id": 1, "ar_name": "x", "price": 5, "tax_rate": -100}], "meta": {"total": 1}})"
            << 0 << int(ProductsCubit::CatalogueStatus::Stored);
    }
    void refreshCutShortKeepsTheCatalogue()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(int, skip);
        QFETCH(int, told);
        const QList<Product> stored = records(catalogue(bo.backOffice(), 40));
        ProductsRepository(bo.session).saveProducts(stored, 1, stored.size());
        bo->data(QStringLiteral("products")) = catalogue(bo.backOffice(), 2345, 500000);
        ProductsCubit again{bo.session};
        {
            Online offline(false); // the stored catalogue serves, nothing is asked for
            await(again.init(true));
            QCOMPARE(again.catalogueStatus(), ProductsCubit::CatalogueStatus::Offline);
            bo.answerNext(QStringLiteral("GET"), QStringLiteral("/app/v2/products"), status,
                          Json::parse(body.toStdString()), skip);
        } // the connection returns: the refresh starts behind
        QVERIFY(!failureOf(again.refresh()).isEmpty());
        QCOMPARE(int(again.catalogueStatus()), told);
        QCOMPARE(again.catalogue().size(), 40);
        QCOMPARE(*again.findByBarcode(QStringLiteral("7000000000039"))->id, 100039);
        QCOMPARE(ProductsRepository(bo.session).getCachedCatalogue()->size(), 40);

        await(again.refresh());
        QCOMPARE(again.catalogueStatus(), ProductsCubit::CatalogueStatus::Updated);
        QCOMPARE(again.catalogue().size(), 2345);
        QCOMPARE(*again.findByBarcode(QStringLiteral("7000000002344"))->id, 502344);
    }

    // A till started again while its back office is down (the machine's
    // network is up): the stored catalogue serves, and the till says it
    // works offline.
    void downBackOfficeMarksTheTillOffline()
    {
        const QList<Product> stored = records(catalogue(bo.backOffice(), 40));
        ProductsRepository(bo.session).saveProducts(stored, 1, stored.size());
        bo->goDown();
        ProductsCubit again{bo.session};
        await(again.init(true));
        QCOMPARE(again.catalogue().size(), 40);
        QTRY_COMPARE_WITH_TIMEOUT(again.catalogueStatus(), ProductsCubit::CatalogueStatus::Offline, 30000);
        QVERIFY(bo->comeBack());
    }

    // Offline: no categories (a notice), the cached catalogue sells.
    void offlineUsesTheCache()
    {
        const QList<Product> stored = records(catalogue(bo.backOffice(), 25));
        ProductsRepository(bo.session).saveProducts(stored, 1, stored.size());
        Online offline(false);
        ProductsCubit cubit{bo.session};
        RecordingFeedback feedback;
        cubit.setFeedback(&feedback);
        await(cubit.init(true));
        QCOMPARE(feedback.toasts, QStringList{QStringLiteral("networkError")});
        QCOMPARE(cubit.catalogue().size(), 25);
        QCOMPARE(cubit.catalogueStatus(), ProductsCubit::CatalogueStatus::Offline);
        QVERIFY(bo->requestsTo(QStringLiteral("/app/v2/products")).isEmpty());
        QVERIFY(bo->requestsTo(QStringLiteral("/app/categories")).isEmpty());

        InvoiceCubit cart{bo.session};
        const Init startup;
        CartContext context;
        context.startupData = [&startup] { return &startup; };
        context.findByBarcode = [&cubit](const QString &code) { return cubit.findByBarcode(code); };
        cart.setContext(context);
        await(cart.scanBarcode(QStringLiteral("7000000000007")));
        QCOMPARE(cart.selectedProducts().size(), 1);
        QCOMPARE(*cart.selectedProducts()[0].id, 100007);

        // The connection returns: the catalogue is refreshed behind.
        connectivity().handleChange(MyConnectivity::Kind::Ethernet);
        QTRY_COMPARE_WITH_TIMEOUT(cubit.catalogueStatus(), ProductsCubit::CatalogueStatus::Updated, 20000);
        QCOMPARE(cubit.catalogue().size(), qsizetype(bo->data(QStringLiteral("products")).size()));
    }

    void categoriesAndPins()
    {
        ProductsCubit cubit{bo.session};
        await(cubit.init(false)); // the demo catalogue and categories
        QVERIFY(!cubit.categories().isEmpty());
        const int position = 0;
        const qint64 id = *cubit.categories()[position].id;
        qsizetype linked = 0;
        for (const CategoryProducts &l : cubit.productsCategories())
            linked += l.categoryId == id;
        cubit.chooseCategory(id, position);
        QVERIFY(!cubit.isAll());
        QTRY_COMPARE(cubit.searchedCategoryProducts().size(), linked);
        cubit.chooseCategory(std::nullopt, std::nullopt);
        QVERIFY(cubit.isAll());

        qsizetype free = 0;
        while (cubit.catalogue().pinnedAt(free))
            ++free;
        QList<qsizetype> pinned = cubit.pinnedProducts();
        cubit.togglePinnedProd(cubit.catalogue()[free].copyWith());
        pinned.append(free);
        QCOMPARE(cubit.pinnedProducts(), pinned);
        // Survives a restart, in catalogue order.
        std::sort(pinned.begin(), pinned.end());
        QVERIFY(QTest::qWaitFor([&] { return ProductsRepository(bo.session).getCachedCatalogue()->at(free).pinned; }));
        ProductsCubit again{bo.session};
        await(again.init(true));
        QCOMPARE(again.pinnedProducts(), pinned);
        // The stored links (read on the thread pool) serve the category.
        QCOMPARE(again.productsCategories().size(), cubit.productsCategories().size());
        again.chooseCategory(id, position);
        QTRY_COMPARE(again.searchedCategoryProducts().size(), linked);
    }

    // A store without its categories (kept by an older version): they are
    // asked of the back office, and the stored catalogue does not wait for
    // the answer, even one that never comes.
    void theStoredCatalogueWaitsForNoCategories()
    {
        const QList<Product> stored = records(catalogue(bo.backOffice(), 1500));
        ProductsRepository(bo.session).saveProducts(stored, 1, stored.size());
        bo->failNext(QStringLiteral("GET"), QStringLiteral("/app/categories"), BackOffice::Fault{.kind = BackOffice::Fault::Kind::Stall});
        ProductsCubit cubit{bo.session};
        const QFuture<void> init = cubit.init(true);
        QTRY_VERIFY_WITH_TIMEOUT(!cubit.storeProgress() && cubit.catalogue().size() == 1500, 10000);
        QVERIFY(cubit.findByBarcode(QStringLiteral("7000000001499")));
        QTRY_VERIFY(!bo->requestsTo(QStringLiteral("/app/categories")).isEmpty());
        QVERIFY(!init.isFinished()); // the categories are still unanswered
    }

    // A pin made while the refresh runs behind stays on its product (in
    // memory and in the store); the refreshed products are searched and
    // scanned, a barcode sold by an earlier product scans the later one.
    void refreshKeepsAPinMadeMeanwhile()
    {
        Json list = catalogue(bo.backOffice(), 2345);
        for (Json &p : list)
            p["fixed"] = false;
        list[2100]["barcode"] = list[10]["barcode"];
        bo->data(QStringLiteral("products")) = list;
        QList<Product> first = records(list);
        first.resize(1000);
        ProductsRepository(bo.session).saveProducts(first, 1, 2345);
        CategoriesRepository(bo.session).saveCategories({}, {});

        ProductsCubit cubit{bo.session};
        await(cubit.init(true));
        QCOMPARE(cubit.catalogue().size(), 1000);
        const qsizetype free = 5;
        QVERIFY(!cubit.catalogue().pinnedAt(free));
        cubit.togglePinnedProd(cubit.catalogue().at(free));
        cubit.search(QStringLiteral("item 2344"));
        QTRY_COMPARE_WITH_TIMEOUT(cubit.catalogueStatus(), ProductsCubit::CatalogueStatus::Updated, 20000);
        QCOMPARE(cubit.catalogue().size(), 2345);

        QCOMPARE(cubit.pinnedProducts(), QList<qsizetype>{free});
        QVERIFY(cubit.catalogue().at(free).pinned);
        QCOMPARE(*cubit.catalogue().at(free).id, 100005);
        QTRY_VERIFY(!cubit.searching());
        QCOMPARE(cubit.searchedProducts().size(), 1);
        QCOMPARE(*cubit.catalogue().at(cubit.searchedProducts()[0]).id, 100000 + 2344);
        QCOMPARE(*cubit.findByBarcode(QString::fromStdString(list[10]["barcode"].get<std::string>()))->id,
                 100000 + 2100);

        ProductsCubit again{bo.session};
        Online offline(false);
        await(again.init(true));
        QCOMPARE(again.catalogue().size(), 2345);
        QCOMPARE(again.pinnedProducts(), QList<qsizetype>{free});
    }

    void ranking_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("ids");
        // 1 Coca Cola, 2 Cola, 3 Pepsi (no barcode), 4 نعناع, 5 no names
        QTest::newRow("closest first") << "cola" << QList<qint64>{2, 1};
        QTest::newRow("capitals find, rank as typed") << "COLA" << QList<qint64>{1, 2};
        QTest::newRow("by barcode") << "6281" << QList<qint64>{1, 2};
        QTest::newRow("no barcode, found by name") << "pepsi" << QList<qint64>{3};
        QTest::newRow("arabic") << "نعن" << QList<qint64>{4};
        QTest::newRow("empty query: empty texts first") << "" << QList<qint64>{5, 3, 1, 2, 4};
        QTest::newRow("nothing") << "xyz" << QList<qint64>{};
    }
    void ranking()
    {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, ids);
        const QList<Product> products = {named(1, "كوكا كولا", "Coca Cola", "62810001"),
                                         named(2, "كولا", "Cola", "62810002"), named(3, "بيبسي", "Pepsi", nullptr),
                                         named(4, "نعناع", "Mint", "555"), named(5, nullptr, nullptr, nullptr)};
        ProductSearch::KeyList keys;
        QList<qsizetype> all;
        for (const Product &p : products) {
            keys.append(ProductSearch::Key::of(p));
            all << all.size();
        }
        QList<qint64> got;
        for (const qsizetype i : ProductSearch::rank(keys, all, query))
            got << *products[i].id;
        QCOMPARE(got, ids);
    }

    void similarity_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<double>("score");
        QTest::newRow("both empty") << "" << "" << 1.0;
        QTest::newRow("one empty") << "abc" << "" << 0.0;
        QTest::newRow("equal short") << "a" << "a" << 1.0;
        QTest::newRow("short") << "a" << "ab" << 0.0;
        QTest::newRow("pairs") << "night" << "nacht" << 0.25;
        QTest::newRow("whitespace removed") << "ab c" << "abc" << 1.0;
        QTest::newRow("multiset") << "aaaa" << "aa" << 0.5; // 2*1/(3+1)
        QTest::newRow("other spaces removed") << QStringLiteral("ab\u00a0c\u1680") << QStringLiteral("a\u3000b\u2009c") << 1.0;
        QTest::newRow("arabic") << QStringLiteral("منتج رقم") << QStringLiteral("منتجرقم") << 1.0;
        QTest::newRow("arabic pairs") << QStringLiteral("منتج") << QStringLiteral("منت") << 0.8; // 2*2/(3+2)
        // A query of more pairs than are matched in one walk of the name.
        const QString longText = QStringLiteral("abcdefghijklmnopqrstuvwxyz").repeated(2);
        QTest::newRow("long query") << QString(longText + QStringLiteral("xy")) << QString(longText + QStringLiteral("zz"))
                                    << 2.0 * 51 / (53 + 53);
    }
    void similarity()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(double, score);
        QCOMPARE(ProductSearch::similarity(a, b), score);
    }

    // The index gives what a walk of the list gives: the last product of a
    // barcode, scale labels as copies with the label's price or weight.
    void barcodeIndex()
    {
        Json list = catalogue(bo.backOffice(), 6);
        list[4]["barcode"] = "01234";
        list[5]["barcode"] = "01234"; // the last one wins
        list[2]["barcode"] = "2200001";
        ProductsRepository(bo.session).saveProducts(records(list), 1, 6);
        ProductsCubit cubit{bo.session};
        await(cubit.init(true));
        const auto find = [&cubit](const QString &code) { return cubit.findByBarcode(code); };
        const QList<Product> listed = records(list);
        const auto walk = [&listed](const QString &code) {
            const Product *match = nullptr;
            for (const Product &p : listed)
                if (p.barcode == code)
                    match = &p;
            return match;
        };
        const ScaleSettings price{ScaleType::price, true, 21};
        const ScaleSettings weight{ScaleType::weight, true, 21};
        for (const auto &[code, scale] : {std::pair{QStringLiteral("2101234007507"), price},
                                         std::pair{QStringLiteral("2101234012509"), weight},
                                         std::pair{QStringLiteral("01234"), price},
                                         std::pair{QStringLiteral("2200001"), price},
                                         std::pair{QStringLiteral("21012"), price},
                                         std::pair{QStringLiteral("999"), weight}}) {
            const std::optional<Product> indexed = getScaleProduct(find, code, scale);
            const std::optional<Product> walked = getScaleProduct(walk, code, scale);
            QCOMPARE(indexed.has_value(), walked.has_value());
            if (indexed) {
                QCOMPARE(QString::fromStdString(indexed->toJson().dump()), QString::fromStdString(walked->toJson().dump()));
                QCOMPARE(indexed->count, walked->count);
            }
        }
        const std::optional<Product> label = getScaleProduct(find, QStringLiteral("2101234007507"), price);
        QCOMPARE(*label->id, 100005);
        QCOMPARE(label->price(PriceList::baseKey()), 7.5);
        QCOMPARE(getScaleProduct(find, QStringLiteral("2101234012509"), weight)->count, 1.25);
    }

    // The fast cache reader gives exactly the strict reader's records, and
    // leaves anything unusual to it (its errors included).
    void fastReaderMatchesTheStrictReader()
    {
        Json list = bo->data(QStringLiteral("products"));
        list[0]["fixed"] = 1;
        list[1]["price"] = 12; // an integer price
        list[2]["prices"] = Json{{"price", 3.5}, {"vip", nullptr}};
        list[3]["extra"] = "";
        list[4]["ar_name"] = "\"quoted\" \\ \u00e9";
        list[5]["id"] = nullptr;
        list[6]["tax_type"] = 0;
        list[7]["cost"] = Json{{"a", Json::array({1, 2})}};
        list[8]["barcode"] = 123; // the wrong kind
        const QByteArray good = QByteArray::fromStdString(Json(Json::array({list[0], list[1], list[2], list[3], list[4],
                                                                              list[5], list[6], list[7]}))
                                                              .dump());
        const std::optional<QList<Product>> fast = ProductListReader::readFast(good);
        QVERIFY(fast);
        Json strict = Json::array();
        for (const Json &p : Json::parse(good.toStdString()))
            strict.push_back(Product::fromJson(p).toJson());
        Json got = Json::array();
        for (const Product &p : *fast)
            got.push_back(p.toJson());
        QCOMPARE(QString::fromStdString(got.dump()), QString::fromStdString(strict.dump()));

        // The whole demo catalogue, as stored.
        Json demo = Json::array();
        for (const Json &p : bo->data(QStringLiteral("products")))
            demo.push_back(Product::fromJson(p).toJson());
        const QString demoText = QString::fromStdString(demo.dump());
        const QList<Product> demoFast = *ProductListReader::readFast(demoText);
        Json back = Json::array();
        for (const Product &p : demoFast)
            back.push_back(p.toJson());
        QCOMPARE(QString::fromStdString(back.dump()), QString::fromStdString(demo.dump()));

        const QByteArray wrong = QByteArray::fromStdString(Json(Json::array({list[0], list[8]})).dump());
        QVERIFY(!ProductListReader::readFast(wrong));
        QVERIFY_THROWS_EXCEPTION(DataFormatError, ProductListReader::read(wrong, "the stored products"));
        QVERIFY(!ProductListReader::readFast(QByteArray("[{\"id\":1}]"))); // no price
        QVERIFY_THROWS_EXCEPTION(DataFormatError, ProductListReader::read(QByteArray("[1,"), "the stored products"));
    }
};

QTEST_MAIN(TestProductsCubit)
#include "tst_products_cubit.moc"
