#include <QTest>

#include "core/model/product_catalogue.h"
#include "core/repository/join_error_messages.h"
#include "core/repository/products_repository.h"
#include "core/repository/refused_reply_error.h"
#include "repository_fixture.h"

namespace {

// A catalogue of n products made from the first demo product.
Json catalogue(BackOffice &b, int n)
{
    const Json first = b.data(QStringLiteral("products"))[0];
    Json list = Json::array();
    for (int i = 0; i < n; ++i) {
        Json p = first;
        p["id"] = 100000 + i;
        p["barcode"] = std::to_string(7000000000000LL + i);
        list.push_back(p);
    }
    return list;
}

QList<int> pagesRequested(BackOffice &b)
{
    QList<int> pages;
    for (const auto &r : b.requestsTo(QStringLiteral("/app/v2/products"))) {
        if (r.query.toString() != QStringLiteral("limit=1000&page=") + r.query.queryItemValue(QStringLiteral("page")))
            return {-1};
        pages << r.query.queryItemValue(QStringLiteral("page")).toInt();
    }
    return pages;
}

} // namespace

class TestProductsRepository : public QObject
{
    Q_OBJECT
    RepositoryFixture bo;

private Q_SLOTS:
    void init() { bo.start(); }
    void cleanup() { bo.stop(); }

    void demoPageIsReadAndCached()
    {
        const ProductsRepository repo;
        const ProductsPage page = await(repo.getProducts(1));
        QCOMPARE(page.reply.status, 200);
        const qsizetype demo = qsizetype(bo->data(QStringLiteral("products")).size());
        QVERIFY(demo >= 190);
        QCOMPARE(page.products.size(), demo);
        QCOMPARE(page.total, std::optional<qint64>(demo));
        QCOMPARE(AppLocalStorage::getData(ProductsRepository::totalKey).toLongLong(), qint64(demo));
        QCOMPARE(AppLocalStorage::getData(ProductsRepository::pageKey).toLongLong(), 1);

        // The cache reads back into the same catalogue on a new repository.
        const auto cached = ProductsRepository().getCachedProducts();
        QVERIFY(cached);
        QCOMPARE(cached->size(), demo);
        QCOMPARE(Products_toJson(*cached), Products_toJson(page.products));
        // The demo catalogue has what the cart needs to be tried on.
        bool soldByAmount = false, madeToMeasure = false, options = false, secondTax = false;
        for (const Product &p : *cached) {
            soldByAmount |= p.typeId == Product::soldByAmountType;
            madeToMeasure |= p.typeId == Product::madeToMeasureType;
            options |= !p.extras.isEmpty();
            secondTax |= p.taxRate2 == 5;
        }
        QVERIFY(soldByAmount && madeToMeasure && options && secondTax);

        const ProductCatalogue index(*cached);
        QCOMPARE(index.barcodes().size(), demo); // every demo barcode is its own
        QCOMPARE(index.indexOfBarcode(*cached->at(57).barcode), 57);
        QCOMPARE(index.indexOfBarcode(QStringLiteral("0000000000000")), -1);
    }

    void pagesUntilTheCatalogueIsComplete()
    {
        bo->data(QStringLiteral("products")) = catalogue(bo.backOffice(), 2350);
        const ProductsRepository repo;
        const QList<Product> all = await(repo.loadProducts());
        QCOMPARE(all.size(), 2350);
        QCOMPARE(pagesRequested(bo.backOffice()), QList<int>({1, 2, 3}));
        QCOMPARE(all.last().id, std::optional<qint64>(100000 + 2349));
        QCOMPARE(AppLocalStorage::getData(ProductsRepository::totalKey).toLongLong(), 2350);
        QCOMPARE(AppLocalStorage::getData(ProductsRepository::pageKey).toLongLong(), 3);
        QCOMPARE(ProductsRepository().getCachedProducts()->size(), 2350);
    }

    void pagingStopsWhateverTotalSays_data()
    {
        QTest::addColumn<int>("products");
        QTest::addColumn<int>("claimedTotal"); // -1: the true count
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<int>("held");
        QTest::newRow("one full page") << 1000 << -1 << QList<int>{1} << 1000;
        QTest::newRow("empty catalogue") << 0 << -1 << QList<int>{1} << 0;
        QTest::newRow("total too high, short page") << 1500 << 100000 << QList<int>{1, 2} << 1500;
        QTest::newRow("total too high, empty page") << 2000 << 5000 << QList<int>{1, 2, 3} << 2000;
        QTest::newRow("total too low") << 2350 << 1000 << QList<int>{1} << 1000;
    }
    void pagingStopsWhateverTotalSays()
    {
        QFETCH(int, products);
        QFETCH(int, claimedTotal);
        QFETCH(QList<int>, pages);
        QFETCH(int, held);
        bo->data(QStringLiteral("products")) = catalogue(bo.backOffice(), products);
        if (claimedTotal >= 0)
            bo->data(QStringLiteral("products_meta")) = Json{{"total", claimedTotal}};
        const QList<Product> all = await(ProductsRepository().loadProducts());
        QCOMPARE(pagesRequested(bo.backOffice()), pages);
        QCOMPARE(all.size(), held);
    }

    void failedPageKeepsThePagesBeforeIt()
    {
        bo->data(QStringLiteral("products")) = catalogue(bo.backOffice(), 2350);
        bo.answerNext(QStringLiteral("GET"), QStringLiteral("/app/v2/products"), 500, Json{{"message", "Server Error"}}, 1);
        const QString failure = failureOf(ProductsRepository().loadProducts());
        QCOMPARE(failure, QStringLiteral("thereWasAnError"));
        QCOMPARE(ProductsRepository().getCachedProducts()->size(), 1000);
        QCOMPARE(AppLocalStorage::getData(ProductsRepository::pageKey).toLongLong(), 1);
        // Requesting the failed page again completes the catalogue.
        ProductsRepository repo;
        repo.getCachedProducts();
        QCOMPARE(await(repo.loadProducts(2)).size(), 2350);
    }

    void pageOfTheWrongShapeStoresNothing_data()
    {
        QTest::addColumn<QString>("body");
        QTest::newRow("no meta") << R"({"data": []})";
        QTest::newRow("total as text") << R"({"data": [], "meta": {"total": "3"}})";
        QTest::newRow("data not a list") << R"({"data": {}, "meta": {"total": 1}})";
        QTest::newRow("product not an object") << R"({"data": [1], "meta": {"total": 1}})";
        QTest::newRow("unreadable product") << R"({"data": [{"id": 1, "price": "12"}], "meta": {"total": 1}})";
        QTest::newRow("body a list") << R"([])";
    }
    void pageOfTheWrongShapeStoresNothing()
    {
        QFETCH(QString, body);
        const ProductsRepository earlier;
        earlier.updateProducts({Product::fromJson(Json::parse(R"({"id": 1, "price": 5})"))});
        const QString before = AppLocalStorage::getData(ProductsRepository::productsKey).toString();

        bo.answerNext(QStringLiteral("GET"), QStringLiteral("/app/v2/products"), 200, Json::parse(body.toStdString()));
        QVERIFY(failureOf(ProductsRepository().getProducts(1)).startsWith(QStringLiteral("data format error")));
        QCOMPARE(AppLocalStorage::getData(ProductsRepository::productsKey).toString(), before);
        QVERIFY(!AppLocalStorage::getData(ProductsRepository::totalKey).isValid());
    }

    void errorStatusesAndRefusals()
    {
        bo.answerNext(QStringLiteral("GET"), QStringLiteral("/app/v2/products"), 500, Json{{"message", "down"}});
        const ProductsPage page = await(ProductsRepository().getProducts(1));
        QCOMPARE(page.reply.status, 500);
        QVERIFY(page.products.isEmpty() && !page.total);
        QVERIFY(!AppLocalStorage::getData(ProductsRepository::productsKey).isValid());

        bo.answerNext(QStringLiteral("GET"), QStringLiteral("/app/v2/products"), 401, Json{{"message", "Unauthenticated."}});
        QVERIFY(failureOf(ProductsRepository().getProducts(1)).startsWith(QStringLiteral("Exception")));
    }

    void cacheReadsAndPins()
    {
        const ProductsRepository repo;
        QVERIFY(!repo.getCachedProducts());
        AppLocalStorage::saveData(ProductsRepository::productsKey, QStringLiteral("[]"));
        QVERIFY(!repo.getCachedProducts());
        QVERIFY(repo.products().isEmpty());

        QList<Product> products = await(repo.getProducts(1)).products;
        products[3].pinned = true;
        repo.updateProducts(products);
        QVERIFY(ProductsRepository().getCachedProducts()->at(3).pinned);

        AppLocalStorage::saveData(ProductsRepository::productsKey, QStringLiteral("[{\"id\": 1"));
        QVERIFY_THROWS_EXCEPTION(DataFormatError, repo.getCachedProducts());
        QCOMPARE(AppLocalStorage::getData(ProductsRepository::productsKey).toString(), QStringLiteral("[{\"id\": 1"));
    }

    void unitsAndActivities()
    {
        const ProductsRepository repo;
        const QList<Unit> demo = await(repo.getUnits());
        QVERIFY(demo.size() > 2);
        QVERIFY(!demo.first().id); // the "choose a unit" entry comes first
        QCOMPARE(demo.last().id, std::optional<qint64>(1));

        bo.answerNext(QStringLiteral("GET"), QStringLiteral("/api/unit-selection"), 200,
                      Json::parse(R"({"status": 1, "units": [{"id": 1}, {"id": "2"}, {"id": null}]})"));
        QList<std::optional<qint64>> ids;
        for (const Unit &u : await(repo.getUnits()))
            ids << u.id;
        QCOMPARE(ids, (QList<std::optional<qint64>>{std::nullopt, 2, 1}));

        bo.answerNext(QStringLiteral("GET"), QStringLiteral("/api/unit-selection"), 200,
                      Json::parse(R"({"status": 1, "units": [{"id": 1}, {"id": 2}]})"));
        QCOMPARE(await(repo.getUnits()).first().id, std::optional<qint64>(1));
        bo.answerNext(QStringLiteral("GET"), QStringLiteral("/api/unit-selection"), 200,
                      Json::parse(R"({"status": "1", "units": [{"id": 1}]})"));
        QVERIFY(await(repo.getUnits()).isEmpty());
        bo.answerNext(QStringLiteral("GET"), QStringLiteral("/api/unit-selection"), 200, Json::parse(R"({"status": 1})"));
        QVERIFY(await(repo.getUnits()).isEmpty());
        bo.answerNext(QStringLiteral("GET"), QStringLiteral("/api/unit-selection"), 200,
                      Json::parse(R"({"status": 1, "units": {"id": 1}})"));
        QVERIFY(failureOf(repo.getUnits()).startsWith(QStringLiteral("data format error")));

        QCOMPARE(await(repo.getActivities()).size(), qsizetype(bo->data(QStringLiteral("activities")).size()));
        bo.answerNext(QStringLiteral("GET"), QStringLiteral("/api/activity-selection"), 500, Json::object());
        QVERIFY(await(repo.getActivities()).isEmpty());
    }

    void newProducts()
    {
        const ProductsRepository repo;
        ProductDTO d;
        d.barcode = QStringLiteral("6289999999990");
        d.price = QStringLiteral("9.75");
        d.taxType = TaxType::vatNotIncluded;
        d.arName = QStringLiteral("منتج جديد");
        d.enName = QStringLiteral("New Product");
        d.categories = {Category::fromJson(Json{{"id", 3}})};
        const ApiReply added = await(repo.addProduct(d));
        QCOMPARE(added.status, 200);
        QVERIFY(!refusalNotice(added));
        const QList<Product> all = await(repo.loadProducts());
        QCOMPARE(all.last().barcode, d.barcode);
        QCOMPARE(all.last().oPrice, 9.75);
        QCOMPARE(all.last().taxType, std::optional<bool>(false));

        // The same barcode again, without names: refused field by field.
        d.arName.clear();
        d.enName.clear();
        const ApiReply refused = await(repo.addProduct(d));
        QCOMPARE(refused.status, 422);
        QCOMPARE(refusalNotice(refused),
                 std::optional<QString>(QStringLiteral("[The arabic name field is required.]\n"
                                                       "[The english name field is required.]\n"
                                                       "[The barcode has already been taken.]")));
    }

private:
    static std::string Products_toJson(const QList<Product> &products)
    {
        Json list = Json::array();
        for (const Product &p : products)
            list.push_back(p.toJson());
        return list.dump();
    }
};

QTEST_GUILESS_MAIN(TestProductsRepository)
#include "tst_products_repository.moc"
