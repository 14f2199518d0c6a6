#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <limits>
#include <sqlite3.h>

#include "core/model/product_catalogue.h"
#include "core/repository/join_error_messages.h"
#include "core/repository/product_store.h"
#include "core/repository/products_repository.h"
#include "core/repository/refused_reply_error.h"
#include "core/repository/storage_keys.h"
#include "catalogue_samples.h"
#include "repository_fixture.h"
#include "core/session/session.h"

namespace {

// A catalogue of n products made from the first demo product.
bool execSql(LocalStore &store, const char *sql)
{
    char *error = nullptr;
    const bool ok = sqlite3_exec(store.nativeHandle(), sql, nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok)
        qWarning() << error;
    sqlite3_free(error);
    return ok;
}

QList<qint64> idsOf(const ProductCatalogue &c)
{
    QList<qint64> ids;
    for (qsizetype i = 0; i < c.size(); ++i)
        ids << c.idAt(i).value_or(-1);
    return ids;
}

// The catalogue as a freshly started program reads it.
std::optional<ProductCatalogue> afterRestart(Session &session, const QString &file)
{
    if (!session.store().init(file))
        return std::nullopt;
    return ProductsRepository(session).getCachedCatalogue();
}

// Pages of the store's file fetched since the last call (from the cache or
// the disk): what a step walked, whatever its time.
qint64 pagesFetched(LocalStore &store)
{
    int hits = 0, misses = 0, highest = 0;
    sqlite3_db_status(store.nativeHandle(), SQLITE_DBSTATUS_CACHE_HIT, &hits, &highest, 1);
    sqlite3_db_status(store.nativeHandle(), SQLITE_DBSTATUS_CACHE_MISS, &misses, &highest, 1);
    return qint64(hits) + misses;
}

std::optional<qint64> storedInteger(LocalStore &store, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    std::optional<qint64> out;
    if (sqlite3_prepare_v2(store.nativeHandle(), sql, -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        out = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return out;
}

QByteArray storedText(LocalStore &store, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    QByteArray out;
    if (sqlite3_prepare_v2(store.nativeHandle(), sql, -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        out = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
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
    LocalStore &store = bo.store;
    ProductStore rows{store};

private Q_SLOTS:
    void init() { bo.start(); }
    void cleanup() { bo.stop(); }

    void demoPageIsReadAndCached()
    {
        const ProductsRepository repo{bo.session};
        const ProductsPage page = await(repo.getProducts(1));
        QCOMPARE(page.reply.status, 200);
        const qsizetype demo = qsizetype(bo->data(QStringLiteral("products")).size());
        QVERIFY(demo >= 190);
        QCOMPARE(page.products.size(), demo);
        QCOMPARE(page.total, std::optional<qint64>(demo));
        QCOMPARE(store.getData(ProductsRepository::totalKey).toLongLong(), qint64(demo));
        QCOMPARE(store.getData(ProductsRepository::pageKey).toLongLong(), 1);

        // The cache reads back into the same catalogue on a new repository.
        const auto catalogue = ProductsRepository(bo.session).getCachedCatalogue();
        QVERIFY(catalogue);
        QCOMPARE(catalogue->skipped(), 0);
        const QList<Product> cached = catalogue->toList();
        QCOMPARE(cached.size(), demo);
        QCOMPARE(Products_toJson(cached), Products_toJson(page.products));
        QCOMPARE(catalogue->indexOfBarcode(*cached.at(57).barcode), 57);
        // The demo catalogue has what the cart needs to be tried on.
        bool soldByAmount = false, madeToMeasure = false, options = false, secondTax = false;
        for (const Product &p : cached) {
            soldByAmount |= p.typeId == Product::soldByAmountType;
            madeToMeasure |= p.typeId == Product::madeToMeasureType;
            options |= !p.extras.isEmpty();
            secondTax |= p.taxRate2 == 5;
        }
        QVERIFY(soldByAmount && madeToMeasure && options && secondTax);

        QCOMPARE(catalogue->barcodeCount(), demo); // every demo barcode is its own
        QCOMPARE(catalogue->indexOfBarcode(QStringLiteral("0000000000000")), -1);
    }

    void pagesUntilTheCatalogueIsComplete()
    {
        bo->data(QStringLiteral("products")) = catalogue(bo.backOffice(), 2350);
        const ProductsRepository repo{bo.session};
        QCOMPARE(await(repo.loadProducts()), 2350);
        QCOMPARE(pagesRequested(bo.backOffice()), QList<int>({1, 2, 3}));
        QCOMPARE(store.getData(ProductsRepository::totalKey).toLongLong(), 2350);
        QCOMPARE(store.getData(ProductsRepository::pageKey).toLongLong(), 3);
        const auto cached = repo.getCachedCatalogue();
        QCOMPARE(cached->size(), 2350);
        QCOMPARE(cached->at(2349).id, std::optional<qint64>(100000 + 2349));
        QCOMPARE(cached->findByBarcode(QStringLiteral("7000000001234"))->id, std::optional<qint64>(101234));
    }

    // A later page is appended: a catalogue read before it still reads its
    // own records. Page 1 replaces every row: an older catalogue then gets
    // no other product's record for a position it had not built yet.
    void laterPagesAppendPageOneReplaces()
    {
        const QList<Product> first = records(catalogue(bo.backOffice(), 1200));
        const ProductsRepository repo{bo.session};
        repo.saveProducts(first.mid(0, 1000), 1, 1200);
        const auto before = repo.getCachedCatalogue();
        repo.saveProducts(first.mid(1000), 2, 1200);
        QCOMPARE(before->at(999).toJson().dump(), first[999].toJson().dump());
        QCOMPARE(idsOf(*repo.getCachedCatalogue()).mid(995, 10),
                 (QList<qint64>{100995, 100996, 100997, 100998, 100999, 101000, 101001, 101002, 101003, 101004}));

        Json other = catalogue(bo.backOffice(), 3);
        for (Json &p : other) {
            p["id"] = p["id"].get<qint64>() + 500000;
            p["price"] = 1.5;
        }
        repo.saveProducts(records(other), 1, 3);
        const auto after = repo.getCachedCatalogue();
        QCOMPARE(idsOf(*after), (QList<qint64>{600000, 600001, 600002}));
        QCOMPARE(after->at(1).oPrice, 1.5);
        // Kept with what its row said, never another product's record.
        QCOMPARE(before->at(998).id, first[998].id);
        QCOMPARE(before->at(998).oPrice, first[998].oPrice);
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
        const qsizetype stored = await(ProductsRepository(bo.session).loadProducts());
        QCOMPARE(pagesRequested(bo.backOffice()), pages);
        QCOMPARE(stored, held);
    }

    void failedPageKeepsThePagesBeforeIt()
    {
        bo->data(QStringLiteral("products")) = catalogue(bo.backOffice(), 2350);
        bo.answerNext(QStringLiteral("GET"), QStringLiteral("/app/v2/products"), 500, Json{{"message", "Server Error"}}, 1);
        const QString failure = failureOf(ProductsRepository(bo.session).loadProducts());
        QCOMPARE(failure, QStringLiteral("thereWasAnError"));
        QCOMPARE(ProductsRepository(bo.session).getCachedCatalogue()->size(), 1000);
        QCOMPARE(store.getData(ProductsRepository::pageKey).toLongLong(), 1);
        // Requesting the failed page again completes the catalogue.
        QCOMPARE(await(ProductsRepository(bo.session).loadProducts(2)), 2350);
    }

    // A page whose write fails part-way leaves the rows, the total and the
    // page number of the page before it, so a restart asks for it again.
    void failedPageWriteLeavesTheEarlierPages()
    {
        const QList<Product> all = records(catalogue(bo.backOffice(), 1500));
        const ProductsRepository repo{bo.session};
        repo.saveProducts(all.mid(0, 1000), 1, 1200);
        QVERIFY(execSql(store, "CREATE TEMP TRIGGER full_disk BEFORE INSERT ON catalogue_record"
                        " WHEN NEW.record LIKE '%7000000001300%' BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        repo.saveProducts(all.mid(1000), 2, 1500);
        QCOMPARE(repo.getCachedCatalogue()->size(), 1000);
        QCOMPARE(store.getData(ProductsRepository::pageKey).toLongLong(), 1);
        QCOMPARE(store.getData(ProductsRepository::totalKey).toLongLong(), 1200);
        QVERIFY(execSql(store, "DROP TRIGGER full_disk"));
        repo.saveProducts(all.mid(1000), 2, 1500);
        QCOMPARE(idsOf(*repo.getCachedCatalogue()).last(), 101499);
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
        const ProductsRepository earlier{bo.session};
        earlier.saveProducts({Product::fromJson(Json::parse(R"({"id": 1, "price": 5})"))}, 1, 1);

        bo.answerNext(QStringLiteral("GET"), QStringLiteral("/app/v2/products"), 200, Json::parse(body.toStdString()));
        QVERIFY(failureOf(ProductsRepository(bo.session).getProducts(1)).startsWith(QStringLiteral("data format error")));
        QCOMPARE(idsOf(*earlier.getCachedCatalogue()), QList<qint64>{1});
        QCOMPARE(store.getData(ProductsRepository::totalKey).toLongLong(), 1);
    }

    void errorStatusesAndRefusals()
    {
        bo.answerNext(QStringLiteral("GET"), QStringLiteral("/app/v2/products"), 500, Json{{"message", "down"}});
        const ProductsPage page = await(ProductsRepository(bo.session).getProducts(1));
        QCOMPARE(page.reply.status, 500);
        QVERIFY(page.products.isEmpty() && !page.total);
        QVERIFY(!ProductsRepository(bo.session).getCachedCatalogue());

        bo.answerNext(QStringLiteral("GET"), QStringLiteral("/app/v2/products"), 401, Json{{"message", "Unauthenticated."}});
        QVERIFY(failureOf(ProductsRepository(bo.session).getProducts(1)).startsWith(QStringLiteral("Exception")));
    }

    // Pinning rewrites one row and a product made here is added at the end;
    // both survive a restart. A position holding another product is refused.
    // A refresh is written beside the stored catalogue and takes its place
    // only once whole: cut off at its second page, or by a restart, it
    // leaves the stored catalogue as it was, scannable; complete, it
    // replaces it in one step, keeps the cashier's pins, never reuses a
    // position, and a catalogue read before the swap never fetches another
    // product's record.
    void refreshReplacesTheStoredCatalogueOnlyWhenWhole()
    {
        const QList<Product> stored = records(catalogue(bo.backOffice(), 1500));
        ProductsRepository repo{bo.session};
        repo.saveProducts(stored.mid(0, 1000), 1, 1500);
        repo.saveProducts(stored.mid(1000), 2, 1500);
        Product pinned = stored[3];
        pinned.pinned = true;
        QVERIFY(repo.storeProduct(3, pinned));
        Json fresh = catalogue(bo.backOffice(), 2345);
        for (Json &p : fresh) {
            p["price"] = 9.5;
            p["fixed"] = false;
        }
        bo->data(QStringLiteral("products")) = fresh;
        const auto storedAsBefore = [&] {
            const std::optional<ProductCatalogue> now = repo.getCachedCatalogue();
            QVERIFY(now);
            QCOMPARE(now->size(), 1500);
            QVERIFY(now->pinnedAt(3));
            QCOMPARE(now->priceAt(1499), stored[1499].oPrice);
            QCOMPARE(now->findByBarcode(QStringLiteral("7000000001499"))->id, std::optional<qint64>(101499));
        };

        // Cut off at its second page.
        bo.answerNext(QStringLiteral("GET"), QStringLiteral("/app/v2/products"), 500, Json{{"message", "down"}}, 1);
        QCOMPARE(failureOf(repo.refreshProducts()), QStringLiteral("thereWasAnError"));
        QCOMPARE(pagesRequested(bo.backOffice()), (QList<int>{1, 2}));
        storedAsBefore();
        // Cut off by a restart after a page.
        QVERIFY(rows.startRefresh());
        QVERIFY(rows.writeRefresh(records(fresh).mid(0, 1000)));
        store.close();
        QVERIFY(afterRestart(bo.session, bo.storeFile()));
        storedAsBefore();
        // Given up between pages.
        QCOMPARE(failureOf(repo.refreshProducts([] { return false; })), QStringLiteral("Exception: Cancelled"));
        storedAsBefore();

        qint64 lastStored = 0;
        {
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(store.nativeHandle(), "SELECT max(position) FROM catalogue_product", -1, &st,
                               nullptr);
            QCOMPARE(sqlite3_step(st), SQLITE_ROW);
            lastStored = sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
        }
        const std::optional<ProductCatalogue> before = repo.getCachedCatalogue();
        bo->clearRequests();
        // Its rows are written by the store's worker: the window's connection
        // writes none of them (the swap and its values alone).
        const int windowChanges = sqlite3_total_changes(store.nativeHandle());
        QCOMPARE(await(repo.refreshProducts()), 2345);
        QVERIFY2(sqlite3_total_changes(store.nativeHandle()) - windowChanges < 10,
                 QByteArray::number(sqlite3_total_changes(store.nativeHandle()) - windowChanges));
        QCOMPARE(pagesRequested(bo.backOffice()), (QList<int>{1, 2, 3}));
        const std::optional<ProductCatalogue> after = afterRestart(bo.session, bo.storeFile());
        QVERIFY(after);
        QCOMPARE(after->size(), 2345);
        QCOMPARE(idsOf(*after).first(), 100000);
        QCOMPARE(after->priceAt(1499), 9.5);
        QCOMPARE(after->pinnedAt(3), true);         // the cashier's pin
        QCOMPARE(after->pinnedAt(4), false);
        QCOMPARE(after->at(3).pinned, true);
        QCOMPARE(after->findByBarcode(QStringLiteral("7000000002344"))->id, std::optional<qint64>(102344));
        QCOMPARE(store.getData(ProductsRepository::totalKey).toLongLong(), 2345);
        QCOMPARE(rows.refreshCount(), 0);
        {
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(store.nativeHandle(), "SELECT min(position) FROM catalogue_product", -1, &st,
                               nullptr);
            QCOMPARE(sqlite3_step(st), SQLITE_ROW);
            QVERIFY(sqlite3_column_int64(st, 0) > lastStored);
            sqlite3_finalize(st);
        }
        // A product made here after the swap takes a position never used.
        QVERIFY(repo.appendProduct(Product::fromJson(Json{{"id", 9}, {"price", 1.0}, {"barcode", "X9"}})));
        QCOMPARE(repo.getCachedCatalogue()->size(), 2346);
        // Read before the swap: the record of its row is gone, never another's.
        QCOMPARE(before->at(10).id, std::optional<qint64>(100010));
        QCOMPARE(before->at(10).oPrice, stored[10].oPrice);
    }

    // A refresh stopped at any step (the store closed as a killed till
    // leaves it) opens with the old catalogue or the new one whole, never a
    // sale lost; the rows it sets aside are emptied a slice at a time
    // afterwards. Putting it in place walks a handful of pages whatever the
    // catalogue's size (dropping the old rows there walked all of them). A
    // pin made while its pages come in outlives it.
    void aRefreshStoppedAtAnyStepLeavesOneCatalogueWhole()
    {
        const QString file = bo.storeFile();
        const QList<Product> old = records(catalogue(bo.backOffice(), 3000));
        const ProductsRepository repo{bo.session};
        for (int page = 0; page < 3; ++page)
            repo.saveProducts(old.mid(page * 1000, 1000), page + 1, 3000);
        QList<Product> fresh = records(catalogue(bo.backOffice(), 2500));
        for (Product &p : fresh)
            p.oPrice = 9.5;
        qsizetype sales = 0;
        const auto sell = [&] {
            QVERIFY(store.appendToList(StorageKeys::invoice, QStringLiteral("{\"sale\":%1}").arg(++sales)));
        };
        const auto reopened = [&](qsizetype size, double lastPrice) {
            store.close();
            const std::optional<ProductCatalogue> now = afterRestart(bo.session, file);
            QVERIFY(now);
            QCOMPARE(now->size(), size);
            QCOMPARE(now->skipped(), 0);
            QCOMPARE(now->priceAt(0), lastPrice == 9.5 ? 9.5 : old[0].oPrice);
            QCOMPARE(now->priceAt(size - 1), lastPrice);
            QCOMPARE(now->at(size - 1).id, std::optional<qint64>(100000 + size - 1));
            QCOMPARE(store.getList(StorageKeys::invoice).size(), sales);
        };

        // Its pages staged, not yet in place: the old catalogue.
        QVERIFY(rows.startRefresh());
        QVERIFY(rows.writeRefresh(fresh.mid(0, 1000)));
        QVERIFY(rows.writeRefresh(fresh.mid(1000, 1000)));
        sell();
        reopened(3000, old[2999].oPrice);
        QVERIFY(!rows.hasSetAside());

        // The next refresh sets those pages aside; a pin comes while it runs.
        QVERIFY(rows.startRefresh());
        QVERIFY(rows.hasSetAside());
        QVERIFY(rows.writeRefresh(fresh.mid(0, 1000)));
        Product pinned = old[1];
        pinned.pinned = true;
        QVERIFY(repo.storeProduct(1, pinned));
        sell();
        QVERIFY(rows.writeRefresh(fresh.mid(1000)));
        pagesFetched(store);
        QVERIFY(rows.finishRefresh({{ProductsRepository::totalKey, qint64(2500)}}));
        const qint64 swapPages = pagesFetched(store);
        const qint64 filePages = *storedInteger(store, "PRAGMA page_count");
        QVERIFY2(swapPages * 10 < filePages, QByteArray::number(swapPages) + " of " + QByteArray::number(filePages));
        sell();
        reopened(2500, 9.5);
        {
            const std::optional<ProductCatalogue> now = rows.read();
            QVERIFY(now->pinnedAt(1) && now->at(1).pinned);
            QVERIFY(!now->pinnedAt(0) && !now->pinnedAt(2));
        }

        // Emptying the old rows, stopped after one slice.
        QVERIFY(rows.hasSetAside());
        QVERIFY(rows.emptySetAside(0)); // some remain
        sell();
        reopened(2500, 9.5);

        // Emptied on the event loop, the till selling meanwhile.
        QObject context;
        bool emptied = false;
        repo.emptySetAside(&context, [&] { emptied = true; });
        sell();
        QTRY_VERIFY_WITH_TIMEOUT(emptied, 30000);
        QVERIFY(!rows.hasSetAside());
        reopened(2500, 9.5);
        QVERIFY(rows.read()->pinnedAt(1));
        QCOMPARE(repo.getCachedCatalogue()->size(), 2500);
    }

    void pinAndAppendSurviveARestart()
    {
        const QString file = bo.storeFile();
        const ProductsRepository repo{bo.session};
        QVERIFY(!repo.getCachedCatalogue());
        repo.saveProducts({}, 1, 0);
        QVERIFY(!repo.getCachedCatalogue());

        const QList<Product> products = await(repo.getProducts(1)).products;
        Product pinned = products[3];
        pinned.pinned = !pinned.pinned;
        QVERIFY(repo.storeProduct(3, pinned));
        QVERIFY(!repo.storeProduct(4, pinned)); // another product there
        QVERIFY(!repo.storeProduct(products.size(), pinned));
        Product made = Product::fromJson(Json::parse(R"({"ar_name": "جديد", "en_name": "New", "price": 9.75,
                                                          "barcode": "AB-77"})"));
        QVERIFY(repo.appendProduct(made));

        const auto cached = afterRestart(bo.session, file);
        QVERIFY(cached);
        QCOMPARE(cached->size(), products.size() + 1);
        QCOMPARE(cached->pinnedAt(3), pinned.pinned);
        QCOMPARE(cached->at(3).toJson().dump(), pinned.toJson().dump());
        QCOMPARE(cached->at(4).toJson().dump(), products[4].toJson().dump());
        QCOMPARE(cached->findByBarcode(QStringLiteral("AB-77"))->toJson().dump(), made.toJson().dump());
        QCOMPARE(cached->searchKeys().last().barcode.toString(), QStringLiteral("ab-77"));
        QCOMPARE(cached->searchKeys().last().enName.toString(), QStringLiteral("new"));
    }

    // A store an older version made kept the cashier's pins in the rows
    // alone: opened here, its pins and unpins both hold through the next
    // refresh, whatever the back office's "fixed" says.
    void pinsOfAnOlderStoreOutliveTheFirstRefresh()
    {
        const QString file = bo.storeFile();
        Json sent = catalogue(bo.backOffice(), 4);
        sent[0]["fixed"] = true; // unpinned by the cashier
        sent[1]["fixed"] = true; // left pinned
        sent[2]["fixed"] = false; // pinned by the cashier
        sent[3]["fixed"] = false;
        bo->data(QStringLiteral("products")) = sent;
        QCOMPARE(await(ProductsRepository(bo.session).refreshProducts()), 4);
        // As the older version left it: the choices in the rows, no pin table.
        QVERIFY(execSql(store, "DROP TABLE catalogue_pin;"
                        " UPDATE catalogue_product SET pinned = 0 WHERE id = 100000;"
                        " UPDATE catalogue_product SET pinned = 1 WHERE id = 100002;"));
        store.close();

        QVERIFY(store.init(file));
        const ProductsRepository repo{bo.session};
        QCOMPARE(await(repo.refreshProducts()), 4);
        const std::optional<ProductCatalogue> after = afterRestart(bo.session, file);
        QVERIFY(after);
        QCOMPARE(idsOf(*after), (QList<qint64>{100000, 100001, 100002, 100003}));
        const QList<bool> pins{after->pinnedAt(0), after->pinnedAt(1), after->pinnedAt(2), after->pinnedAt(3)};
        QCOMPARE(pins, (QList<bool>{false, true, true, false}));
    }

    // A first page replaces the whole catalogue (another site signed in):
    // the cashier's pins were made in the one it replaces and go with it,
    // even for an id the new catalogue holds too.
    void pinsGoWithTheCatalogueAFirstPageReplaces()
    {
        const QString file = bo.storeFile();
        const QList<Product> products = records(catalogue(bo.backOffice(), 4));
        const ProductsRepository repo{bo.session};
        repo.saveProducts(products, 1, 4);
        for (const qsizetype at : {1, 2}) {
            Product pinned = products[at];
            pinned.pinned = true;
            QVERIFY(repo.storeProduct(at, pinned));
        }
        QVERIFY(repo.getCachedCatalogue()->pinnedAt(1));

        QList<Product> next = products.mid(1, 3); // 100001..100003
        for (Product &p : next)
            p.pinned = false; // as their back office sends them
        repo.saveProducts(next, 1, 3);
        for (const auto &read : {repo.getCachedCatalogue(), afterRestart(bo.session, file)}) {
            QVERIFY(read);
            QCOMPARE(idsOf(*read), (QList<qint64>{100001, 100002, 100003}));
            const QList<bool> pins{read->pinnedAt(0), read->pinnedAt(1), read->pinnedAt(2), read->at(0).pinned};
            QCOMPARE(pins, (QList<bool>{false, false, false, false}));
        }
    }

    // A row of the wrong kind is left out and counted; positions count the
    // readable rows, so a pin after it lands on the product shown there. A
    // record that is gone keeps the product with what its row says.
    void unreadableRowsAreSkipped()
    {
        const QString file = bo.storeFile();
        const QList<Product> products = records(catalogue(bo.backOffice(), 6));
        const ProductsRepository repo{bo.session};
        repo.saveProducts(products, 1, 6);
        QVERIFY(execSql(store, "UPDATE catalogue_product SET price = 'twelve' WHERE id = 100001"));
        QVERIFY(execSql(store, "UPDATE catalogue_product SET barcode = x'00' WHERE id = 100002"));
        QVERIFY(execSql(store, "DELETE FROM catalogue_record WHERE position = (SELECT position FROM catalogue_product"
                        " WHERE id = 100005)"));

        auto cached = repo.getCachedCatalogue();
        QCOMPARE(idsOf(*cached), (QList<qint64>{100000, 100003, 100004, 100005}));
        QCOMPARE(cached->skipped(), 2);
        Product pinned = cached->at(2);
        QCOMPARE(pinned.id, std::optional<qint64>(100004));
        pinned.pinned = true;
        QVERIFY(repo.storeProduct(2, pinned));
        const Product &kept = cached->at(3);
        QCOMPARE(kept.id, std::optional<qint64>(100005));
        QCOMPARE(kept.oPrice, products[5].oPrice);
        QCOMPARE(kept.barcode, products[5].barcode);

        cached = afterRestart(bo.session, file);
        QVERIFY(cached);
        QCOMPARE(cached->skipped(), 2);
        QCOMPARE(cached->at(2).toJson().dump(), pinned.toJson().dump());
        QVERIFY(!cached->pinnedAt(1) && !cached->pinnedAt(3));
    }

    // A stored product that cannot be read whole (an older version wrote
    // it, or the disk changed it) is never served with a part of it
    // defaulted: priced beyond what a till takes it is left out and counted
    // like a row of the wrong kind; a tax rate, tax, count or price list
    // beyond it (found when its record is first read) leaves it unsold as
    // well. Its barcode scans nothing, pins count past it, and its row stays
    // stored as it was, pinned or not.
    void rowsPricedBeyondATillAreNeverServed_data()
    {
        QTest::addColumn<QString>("field"); // "prices.<list>": an entry of its price lists
        QTest::addColumn<QByteArray>("value"); // as the stored record's text has it
        QTest::addColumn<bool>("leftOutAtRead");
        QTest::newRow("10^17") << "price" << QByteArray("1e17") << true;
        QTest::newRow("one riyal past the bound") << "price" << QByteArray("1000000001") << true;
        QTest::newRow("-10^17") << "price" << QByteArray("-1e17") << true;
        QTest::newRow("infinite") << "price" << QByteArray("inf") << true;
        QTest::newRow("tax rate -100") << "tax_rate" << QByteArray("-100") << false;
        QTest::newRow("tax rate 1000") << "tax_rate" << QByteArray("1000") << false;
        QTest::newRow("tax rate NaN") << "tax_rate" << QByteArray("NaN") << false;
        QTest::newRow("second tax rate 101") << "tax_rate_2" << QByteArray("101") << false;
        QTest::newRow("tax 10^17") << "tax" << QByteArray("1e17") << false;
        QTest::newRow("count 10^7") << "count" << QByteArray("1e7") << false;
        QTest::newRow("price list 10^17") << "prices.wholesale_price" << QByteArray("1e17") << false;
    }
    void rowsPricedBeyondATillAreNeverServed()
    {
        QFETCH(QString, field);
        QFETCH(QByteArray, value);
        QFETCH(bool, leftOutAtRead);
        const QString file = bo.storeFile();
        QList<Product> products = records(catalogue(bo.backOffice(), 4));
        if (field == QLatin1String("price")) {
            const double price = std::strtod(value.constData(), nullptr);
            products[1].oPrice = price;
            products[1].prices.insert(QStringLiteral("price"), price);
        }
        const ProductsRepository repo{bo.session};
        QVERIFY(rows.write(products, true));
        const char *const storedRowSql = "SELECT quote(price) || record FROM catalogue_product"
                                         " JOIN catalogue_record USING (position) WHERE id = 100001";
        if (field != QLatin1String("price")) {
            // The record as an older version or a changed disk left it.
            Json record = Json::parse(storedText(store, "SELECT record FROM catalogue_record JOIN catalogue_product"
                                                 " USING (position) WHERE id = 100001").toStdString());
            const QStringList path = field.split(QLatin1Char('.'));
            Json &slot = path.size() == 2 ? record[path[0].toStdString()][path[1].toStdString()]
                                          : record[field.toStdString()];
            slot = "@value@";
            const QByteArray text = QByteArray::fromStdString(record.dump()).replace("\"@value@\"", value);
            QVERIFY(execSql(store, ("UPDATE catalogue_record SET record = '" + QByteArray(text).replace("'", "''")
                             + "' WHERE position = (SELECT position FROM catalogue_product WHERE id = 100001)")
                                .constData()));
        }
        const QByteArray storedRow = storedText(store, storedRowSql);
        QVERIFY(!storedRow.isEmpty());

        auto cached = repo.getCachedCatalogue();
        QVERIFY(cached);
        if (leftOutAtRead) {
            QCOMPARE(idsOf(*cached), (QList<qint64>{100000, 100002, 100003}));
            QCOMPARE(cached->skipped(), 1);
        }
        QCOMPARE(cached->findByBarcode(*products[1].barcode), nullptr);
        // The cashier pins it where it is shown, and the product after it.
        const qsizetype unread = cached->indexOfId(100001);
        if (unread >= 0) {
            Product pinned = cached->at(unread);
            pinned.pinned = true;
            repo.storeProduct(unread, pinned); // refused or not, the row stays as it was
        }
        const qsizetype after = cached->indexOfId(100002);
        Product pinned = cached->at(after);
        pinned.pinned = true;
        QVERIFY(repo.storeProduct(after, pinned));

        cached = afterRestart(bo.session, file);
        QVERIFY(cached);
        if (leftOutAtRead)
            QCOMPARE(idsOf(*cached), (QList<qint64>{100000, 100002, 100003}));
        QCOMPARE(cached->findByBarcode(*products[1].barcode), nullptr);
        for (qsizetype i = 0; i < cached->size(); ++i)
            QCOMPARE(cached->pinnedAt(i), cached->idAt(i) == std::optional<qint64>(100002));
        QCOMPARE(rows.count(), 4);
        QCOMPARE(storedText(store, storedRowSql), storedRow);
    }

    // A catalogue an older version kept as one JSON text is moved into rows
    // once (its unreadable products left out) and the text removed.
    void oldTextMovesIntoRows()
    {
        const QString file = bo.storeFile();
        Json old = catalogue(bo.backOffice(), 3);
        old[1]["fixed"] = true;
        old.insert(old.begin() + 1, Json{{"id", 9}, {"price", "twelve"}});
        store.saveData(ProductsRepository::productsKey, QString::fromStdString(old.dump()));
        store.saveData(ProductsRepository::totalKey, qint64(3));

        QCOMPARE(idsOf(*ProductsRepository(bo.session).getCachedCatalogue()), (QList<qint64>{100000, 100001, 100002}));
        QVERIFY(!store.getData(ProductsRepository::productsKey).isValid());
        const auto cached = afterRestart(bo.session, file);
        QVERIFY(cached);
        QCOMPARE(idsOf(*cached), (QList<qint64>{100000, 100001, 100002}));
        QVERIFY(cached->pinnedAt(1));
        QCOMPARE(cached->at(2).toJson().dump(), Product::fromJson(old[3]).toJson().dump());
        QCOMPARE(cached->findByBarcode(QStringLiteral("7000000000001"))->id, std::optional<qint64>(100001));

        // A text that is no list stays (nothing is lost) until a first page replaces it.
        QVERIFY(execSql(store, "DELETE FROM catalogue_product; DELETE FROM catalogue_record"));
        store.saveData(ProductsRepository::productsKey, QStringLiteral("[{\"id\": 1"));
        QVERIFY(!ProductsRepository(bo.session).getCachedCatalogue());
        QVERIFY(store.getData(ProductsRepository::productsKey).isValid());
        ProductsRepository(bo.session).saveProducts(records(catalogue(bo.backOffice(), 2)), 1, 2);
        QVERIFY(!store.getData(ProductsRepository::productsKey).isValid());
        QCOMPARE(ProductsRepository(bo.session).getCachedCatalogue()->size(), 2);
    }

    // Read a slice at a time, the catalogue is the one read whole; rows
    // appended between slices are in it, and when every row is replaced
    // between slices (a first page, a refresh put in place) the reading
    // starts over with the new rows alone.
    void slicedReadingEqualsTheWholeRead()
    {
        const ProductsRepository repo{bo.session};
        const QList<Product> products = records(catalogue(bo.backOffice(), 5000));
        for (int page = 0; page < 5; ++page)
            repo.saveProducts(products.mid(page * 1000, 1000), page + 1, 5000);
        const auto readAll = [](ProductStore::Reader &reader) {
            int slices = 0;
            while (reader.readFor(0)) // no time: one block of rows a slice
                ++slices;
            return slices;
        };
        const std::optional<ProductCatalogue> whole = rows.read();
        ProductStore::Reader reader(store);
        QVERIFY(readAll(reader) >= 2);
        QCOMPARE(reader.done(), reader.total());
        const std::optional<ProductCatalogue> sliced = reader.take();
        QVERIFY(whole && sliced);
        QCOMPARE(idsOf(*sliced), idsOf(*whole));
        for (const qsizetype i : {0, 255, 256, 2047, 2048, 4999}) {
            QCOMPARE(sliced->indexOfBarcode(*products[i].barcode), i);
            QCOMPARE(sliced->searchKeys()[i].enName, whole->searchKeys()[i].enName);
            QCOMPARE(sliced->at(i).toJson().dump(), whole->at(i).toJson().dump());
        }

        ProductStore::Reader appended(store);
        QVERIFY(appended.readFor(0) && appended.readFor(0)); // part-way: its first rows read
        QVERIFY(appended.done() > 0 && appended.done() < appended.total());
        Product made = products[0];
        made.id = 9;
        made.barcode = QStringLiteral("MADE-9");
        QVERIFY(repo.appendProduct(made));
        readAll(appended);
        const auto withMade = appended.take();
        QCOMPARE(withMade->size(), 5001);
        QCOMPARE(withMade->findByBarcode(QStringLiteral("MADE-9"))->id, std::optional<qint64>(9));

        ProductStore::Reader replaced(store);
        QVERIFY(replaced.readFor(0) && replaced.readFor(0)); // part-way: its first rows read
        QVERIFY(replaced.done() > 0 && replaced.done() < replaced.total());
        repo.saveProducts(products.mid(4000, 3), 1, 3);
        readAll(replaced);
        QCOMPARE(idsOf(*replaced.take()), (QList<qint64>{104000, 104001, 104002}));

        for (int page = 0; page < 5; ++page)
            repo.saveProducts(products.mid(page * 1000, 1000), page + 1, 5000);
        ProductStore::Reader refreshed(store);
        QVERIFY(refreshed.readFor(0) && refreshed.readFor(0)); // part-way: its first rows read
        QVERIFY(refreshed.done() > 0 && refreshed.done() < refreshed.total());
        QVERIFY(rows.startRefresh());
        QVERIFY(rows.writeRefresh(products.mid(4100, 3)));
        QVERIFY(rows.finishRefresh({}));
        readAll(refreshed);
        QCOMPARE(idsOf(*refreshed.take()), (QList<qint64>{104100, 104101, 104102}));

        // Read on a connection of its own (the store's worker's) and finished
        // on the store's: a product appended after the read is caught up;
        // rows replaced after it are read again.
        ProductStore::Reader apart(store);
        QVERIFY(rows.readApart(apart));
        made.id = 10;
        made.barcode = QStringLiteral("MADE-10");
        QVERIFY(repo.appendProduct(made));
        QVERIFY(apart.catchUp());
        QCOMPARE(idsOf(*apart.take()), (QList<qint64>{104100, 104101, 104102, 10}));
        ProductStore::Reader outrun(store);
        QVERIFY(rows.readApart(outrun));
        QVERIFY(rows.startRefresh());
        QVERIFY(rows.writeRefresh(products.mid(4200, 2)));
        QVERIFY(rows.finishRefresh({}));
        QVERIFY(!outrun.catchUp());
    }

    // While the store is read on the event loop, a timer of the window runs
    // between any two slices: the window never waits for more than one.
    void aWindowTimerRunsBetweenAnyTwoSlices()
    {
        const ProductsRepository repo{bo.session};
        const QList<Product> products = records(catalogue(bo.backOffice(), 30000));
        for (int page = 0; page < 30; ++page)
            repo.saveProducts(products.mid(page * 1000, 1000), page + 1, 30000);
        int slices = 0;
        int slicesSinceTick = 0;
        int mostBetweenTicks = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        connect(&tick, &QTimer::timeout, this, [&] { slicesSinceTick = 0; });
        tick.start(1);
        QObject context;
        std::optional<qsizetype> read;
        repo.readCachedCatalogue(
            &context,
            [&](qsizetype, qsizetype) {
                ++slices;
                mostBetweenTicks = std::max(mostBetweenTicks, ++slicesSinceTick);
            },
            [&](std::optional<ProductCatalogue> c) { read = c ? c->size() : 0; });
        QTRY_VERIFY_WITH_TIMEOUT(read.has_value(), 60000);
        QCOMPARE(*read, qsizetype(30000));
        if (slices < 2)
            QSKIP("this machine read the rows in one slice");
        QCOMPARE(mostBetweenTicks, 1);
    }

    // The rows a first page set aside are emptied on the store's worker,
    // through a connection of its own: the window's connection removes none
    // of them and the till's sales land meanwhile. No transaction of it
    // removes more than a slice's rows (a sale waits for one at most).
    void setAsideRowsAreEmptiedOffTheWindowsConnection()
    {
        const ProductsRepository repo{bo.session};
        const QList<Product> products = records(catalogue(bo.backOffice(), 20000));
        for (int page = 0; page < 20; ++page)
            repo.saveProducts(products.mid(page * 1000, 1000), page + 1, 20000);
        repo.saveProducts(products.mid(0, 3), 1, 3); // 40,000 rows of two tables set aside
        QVERIFY(rows.hasSetAside());
        const auto setAsideRows = [this] {
            return *storedInteger(store, "SELECT (SELECT count(*) FROM catalogue_aside_1) + (SELECT count(*) FROM catalogue_aside_2)");
        };
        QCOMPARE(setAsideRows(), 40000);
        QVERIFY(rows.emptySetAsideApart(0, std::numeric_limits<qint64>::max())); // no time: one transaction, some left
        QCOMPARE(setAsideRows(), 40000 - ProductStore::emptySliceRows);

        const int windowChanges = sqlite3_total_changes(store.nativeHandle());
        int sold = 0;
        const auto sell = [&] {
            if (!store.appendToList(StorageKeys::invoice, QStringLiteral("{\"sale\":%1}").arg(sold + 1)))
                return false;
            ++sold;
            return true;
        };
        QObject context;
        bool emptied = false;
        repo.emptySetAside(&context, [&] { emptied = true; });
        QVERIFY(sell());
        QTRY_VERIFY_WITH_TIMEOUT(sell() && emptied, 120000);
        QVERIFY(!rows.hasSetAside());
        QCOMPARE(store.getList(StorageKeys::invoice).size(), qsizetype(sold));
        QVERIFY2(sqlite3_total_changes(store.nativeHandle()) - windowChanges <= 3 * sold,
                 QByteArray::number(sqlite3_total_changes(store.nativeHandle()) - windowChanges));
        QCOMPARE(repo.getCachedCatalogue()->size(), 3);
    }

    void unitsAndActivities()
    {
        const ProductsRepository repo{bo.session};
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
        const ProductsRepository repo{bo.session};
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
        const qsizetype stored = await(repo.loadProducts());
        const Product last = repo.getCachedCatalogue()->at(stored - 1);
        QCOMPARE(last.barcode, d.barcode);
        QCOMPARE(last.oPrice, 9.75);
        QCOMPARE(last.taxType, std::optional<bool>(false));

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
