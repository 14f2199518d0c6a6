/*
 * Checks that the repository loads categories and product-category links together, stores them,
 * and reads them back through a second repository on the same session. The fake back office
 * supplies good replies by default, and answerNext() replaces a single one to provoke a failure. A
 * load ends in one of three ways: true, false, or an exception, and in the last two nothing may be
 * stored.
 */
#include <QTest>

#include "core/repository/categories_repository.h"
#include "repository_fixture.h"
#include "core/session/session.h"

class TestCategoriesRepository : public QObject
{
    Q_OBJECT
    RepositoryFixture bo;

private Q_SLOTS:
    void init() { bo.start(); }
    void cleanup() { bo.stop(); }

    void loadsBothListsAndReadsThemBack()
    {
        const CategoriesRepository repo{bo.session};
        // Never loaded is told apart from loaded but empty: no value here, an empty list in
        // emptyAndNullReplies(). The links make no such difference and read as an empty list.
        QVERIFY(!repo.getCachedCategories());
        QVERIFY(await(repo.readCachedProductsCategories()).isEmpty());

        QVERIFY(await(repo.loadCatalogueStructure()));
        QCOMPARE(bo->requests().size(), 2);
        QCOMPARE(bo->requests()[0].path, QStringLiteral("/app/categories"));
        QCOMPARE(bo->requests()[1].path, QStringLiteral("/app/products-categories"));

        // Holds nothing in memory yet, so what it returns must come from the store.
        const CategoriesRepository fresh{bo.session};
        const auto categories = fresh.getCachedCategories();
        QVERIFY(categories);
        QCOMPARE(categories->size(), qsizetype(bo->data(QStringLiteral("categories")).size()));
        QCOMPARE(Categories::toJson(*categories).dump(), Categories::toJson(repo.categories()).dump());
        const QList<CategoryProducts> links = await(fresh.readCachedProductsCategories());
        QCOMPARE(fresh.productsCategories().size(), links.size()); // held too
        QCOMPARE(links.size(), qsizetype(bo->data(QStringLiteral("products_categories")).size()));
        QCOMPARE(links.first().productId, std::optional<qint64>(bo->data(QStringLiteral("products"))[0]["id"].get<qint64>()));
    }

    void emptyAndNullReplies()
    {
        const CategoriesRepository repo{bo.session};
        // A null categories body is an empty list and a successful load.
        bo.answerNext(QStringLiteral("GET"), QStringLiteral("/app/categories"), 200, nullptr);
        QVERIFY(await(repo.loadCatalogueStructure()));
        QCOMPARE(repo.getCachedCategories(), std::optional<QList<Category>>(QList<Category>()));
        bo.store.saveData(CategoriesRepository::categoriesKey, QStringLiteral("[]"));
        QVERIFY(repo.getCachedCategories()->isEmpty());
    }

    void failuresStoreNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        // Matched as the start of the error text, not the whole of it.
        QTest::addColumn<QString>("failure"); // "" : the load gives false
        QTest::newRow("links 500") << "/app/products-categories" << 500 << "{}" << "";
        QTest::newRow("categories 404") << "/app/categories" << 404 << "{}" << "";
        QTest::newRow("links not a list") << "/app/products-categories" << 200 << R"({"data": []})" << "data format error";
        // Unlike categories, where a null body counts as an empty list, null links are a format
        // error.
        QTest::newRow("links null") << "/app/products-categories" << 200 << "null" << "data format error";
        // An id sent as text is not converted to a number; the load fails instead.
        QTest::newRow("category id as text") << "/app/categories" << 200 << R"([{"id": "1"}])" << "data format error";
        QTest::newRow("categories an object") << "/app/categories" << 200 << R"({"id": 1})" << "data format error";
        QTest::newRow("categories 403") << "/app/categories" << 403 << "{}" << "Exception";
    }
    void failuresStoreNothing()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, failure);
        // Only the reply for this path is replaced. In the rows where the links fail, the
        // categories arrive intact and still must not be stored alone.
        bo.answerNext(QStringLiteral("GET"), path, status, Json::parse(body.toStdString()));
        const CategoriesRepository repo{bo.session};
        if (failure.isEmpty())
            QCOMPARE(await(repo.loadCatalogueStructure()), false);
        else
            QVERIFY(failureOf(repo.loadCatalogueStructure()).startsWith(failure));
        // Relies on init() opening a fresh store for each row, so a value found here could only
        // come from the failed load.
        QVERIFY(!bo.store.getData(CategoriesRepository::categoriesKey).isValid());
        QVERIFY(!bo.store.getData(CategoriesRepository::linksKey).isValid());
    }
};

QTEST_GUILESS_MAIN(TestCategoriesRepository)
#include "tst_categories_repository.moc"
