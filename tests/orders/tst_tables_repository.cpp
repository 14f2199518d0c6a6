// Restaurant tables, sections and order actions against the TLS back office:
// records, caches, failures and the requests each action sends.
#include <QApplication>
#include <QTest>
#include <QWidget>

#include "../repository/repository_fixture.h"
#include "core/utils/feedback_bridge.h"
#include "core/model/invoice/pending_invoice.h"
#include "core/repository/orders_repo.h"
#include "core/repository/storage_keys.h"
#include "core/repository/tables_categories_repository.h"
#include "core/repository/tables_repository.h"
#include "core/session/session.h"

// The texts are compared, so the order of keys and the difference between 1 and 1.0 count as well
// as the values.
#define JCOMPARE(actual, expected) QCOMPARE(QString::fromStdString(Json(actual).dump()), QString::fromStdString(Json(expected).dump()))

// Each test talks to a back office started by the fixture, through the fixture's session and
// store. A test either lets it answer from its demo data or sets the next reply with answerNext(),
// awaits the repository's future, and then looks at four places: the returned value, the store's
// cache, the recorded requests and the collected toasts. Because the actions change the back
// office's data, the fixture is started anew for each test and each data row.
class TestTablesRepository : public QObject
{
    Q_OBJECT
    RepositoryFixture fx;
    QStringList toasts;

    // Reads the back office's current data, so it shows what an action changed there. The demo ids
    // run from 1 in list order, hence id - 1; an id of 0 would wrap to a huge index.
    Json tableJson(qint64 id) { return fx->data(QStringLiteral("tables"))[size_t(id - 1)]; }

private Q_SLOTS:
    void init()
    {
        fx.start();
        toasts.clear();
        // Toasts are caught here as text, and other kinds of feedback are ignored. The observer
        // captures this object, so cleanup() removes it before the fixture stops; cleanup() runs
        // after a failed test as well.
        Feedback::setObserver([this](const QString &kind, const QString &text) {
            if (kind == QLatin1String("toast"))
                toasts << text;
        });
    }
    void cleanup()
    {
        Feedback::setObserver({});
        fx.stop();
    }

    void forRent_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("forRent");
        QTest::newRow("true") << "true" << true;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("0") << "0" << false;
        // Only true and 1 mean "for rent"; a number other than 1 is accepted but counts as false.
        // Text, in contrast, is refused by the reader.
        QTest::newRow("2") << "2" << false;
        QTest::newRow("null") << "null" << false;
    }
    void forRent()
    {
        QFETCH(QString, value);
        QFETCH(bool, forRent);
        const Json j = {{"id", 4}, {"for_rent", Json::parse(value.toStdString())}};
        QCOMPARE(Table::fromJson(j).forRent, forRent);
        QVERIFY(!Table::fromJson(Json{{"id", 4}}).forRent);
        QVERIFY_THROWS_EXCEPTION(DataFormatError, Table::fromJson(Json{{"for_rent", "yes"}}));
    }

    void tableRecords()
    {
        // Tables are equal when their ids are, even with different table numbers, so == cannot be
        // used to notice a changed table. The checks below compare the JSON instead.
        QVERIFY(Table::fromJson(Json{{"id", 4}, {"table_number", 1}}) == Table::fromJson(Json{{"id", 4}, {"table_number", 2}}));
        const Json bare = Table::fromJson(Json{{"id", 4}}).toJson();
        QCOMPARE(bare.size(), size_t(8));
        // The demo tables read and write back with their nested records, in
        // the writer's order (product before order).
        for (const Json &t : fx->data(QStringLiteral("tables"))) {
            const Json written = Table::fromJson(t).toJson();
            JCOMPARE(Table::fromJson(written).toJson(), written);
        }
        const Json rented = Table::fromJson(tableJson(3)).toJson();
        std::vector<std::string> keys;
        for (auto it = rented.begin(); it != rented.end(); ++it)
            keys.push_back(it.key());
        // The 8 keys of a bare table plus "section", "product" and "site", which follow at indexes
        // 8 to 10. A table without an order gets no "order" key.
        QCOMPARE(keys.size(), size_t(11));
        QCOMPARE(keys[8], std::string("section"));
        QCOMPARE(keys[9], std::string("product"));
        QCOMPARE(keys[10], std::string("site"));
        QVERIFY_THROWS_EXCEPTION(DataFormatError, Table::fromJson(Json{{"site", {{"store_name", 5}}}}));
        QVERIFY_THROWS_EXCEPTION(DataFormatError, Section::fromJson(Json{{"id", "1"}}));
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments. A missing order id is written as null, not left out.
        JCOMPARE((TransferTableDTO{5, 6, std::nullopt}.toJson()),
                 (Json{{"table_id", 5}, {"old_table_id", 6}, {"order_id", nullptr}}));
    }

    void tablesAreLoadedAndCached()
    {
        const QList<Table> tables = await(TablesRepository(fx.session).getTables());
        QCOMPARE(tables.size(), 3);
        QCOMPARE(tables[1].order->id, 501);
        QCOMPARE(tables[1].order->toPending().counters, QList<double>{2});
        QVERIFY(tables[2].forRent && tables[2].product && tables[2].site);
        // A second repository object finds the tables, so the cache lives in the session's store
        // and not in the object that loaded them.
        const auto cached = TablesRepository(fx.session).getCachedTables();
        QVERIFY(cached);
        QCOMPARE(cached->size(), 3);
        JCOMPARE((*cached)[1].toJson(), tables[1].toJson());

        const QList<Section> sections = await(TablesCategoriesRepository::getTablesCategories(fx.session));
        QCOMPARE(sections.size(), 2);
        QCOMPARE(TablesCategoriesRepository::getCachedTablesCategories(fx.session.store())->at(1).enName, QStringLiteral("Garden"));
    }

    void replyWithoutTablesStoresAnEmptyList()
    {
        // A successful reply that lacks "tables" is treated as no tables. The empty list is
        // stored, yet getCachedTables() reports no cache for it.
        fx.answerNext(QStringLiteral("GET"), QStringLiteral("/api/load-all-tables"), 200, Json{{"status", 1}});
        QVERIFY(await(TablesRepository(fx.session).getTables()).isEmpty());
        QCOMPARE(fx.store.getText(StorageKeys::tables), QStringLiteral("[]"));
        QVERIFY(!TablesRepository(fx.session).getCachedTables()); // the next start loads again
    }

    void refusedOrFailedLoadsGiveEmptyLists()
    {
        fx.answerNext(QStringLiteral("GET"), QStringLiteral("/api/load-all-tables"), 500, Json::object());
        QVERIFY(await(TablesRepository(fx.session).getTables()).isEmpty());
        // A server error also gives an empty list, but unlike the reply without tables it stores
        // nothing.
        QVERIFY(!fx.store.getData(StorageKeys::tables).isValid());
        QVERIFY(toasts.isEmpty());

        // A refused GET fails the call: the open screen gets the notice...
        QWidget screen;
        fx.answerNext(QStringLiteral("GET"), QStringLiteral("/api/load-all-tables"), 401, Json::object());
        QVERIFY(await(TablesRepository(fx.session).getTables(&screen)).isEmpty());
        QCOMPARE(toasts, QStringList{TablesRepository::tablesError});

        // ...a screen closed meanwhile does not.
        auto *gone = new QWidget;
        fx.answerNext(QStringLiteral("GET"), QStringLiteral("/api/load-all-tables"), 401, Json::object());
        QFuture<QList<Table>> pending = TablesRepository(fx.session).getTables(gone);
        // The widget is deleted while the reply is still awaited, so the repository must notice
        // that it is gone before using it. The toast count stays at the 1 from the open screen.
        delete gone;
        QVERIFY(await(pending).isEmpty());
        QCOMPARE(toasts.size(), 1);

        // No widget is passed for the sections, and the refused load ends in an empty list without
        // a toast.
        fx.answerNext(QStringLiteral("GET"), QStringLiteral("/api/load-sections"), 401, Json::object());
        QVERIFY(await(TablesCategoriesRepository::getTablesCategories(fx.session)).isEmpty());
        QCOMPARE(toasts.size(), 1);
    }

    void malformedTableFailsTheLoad()
    {
        // The first table is well formed, the second is not. One bad record fails the whole load
        // through the future, and not even the good table is cached.
        fx.answerNext(QStringLiteral("GET"), QStringLiteral("/api/load-all-tables"), 200,
                      Json{{"tables", Json::array({{{"id", 1}}, {{"id", "two"}}})}});
        QVERIFY(failureOf(TablesRepository(fx.session).getTables()).contains(QStringLiteral("data format error")));
        QVERIFY(!fx.store.getData(StorageKeys::tables).isValid());
    }

    void freeingAndMovingTables()
    {
        QVERIFY(await(TablesRepository(fx.session).deleteTable(2)));
        const auto freed = fx->requestsTo(QStringLiteral("/api/menu-tables/empty-table/2"));
        QCOMPARE(freed.size(), 1);
        QCOMPARE(freed[0].method, QStringLiteral("PUT"));
        JCOMPARE(freed[0].json, Json::object());
        // Table 2 held an order in the demo data; the back office has dropped it, so the request
        // took effect. The unknown table 99 gives false.
        QVERIFY(tableJson(2)["order"].is_null());
        QVERIFY(!await(TablesRepository(fx.session).deleteTable(99)));

        // The first id is the table to move to, the second the one to leave, matching "table_id"
        // and "old_table_id" in the record's JSON.
        QVERIFY(await(TablesRepository(fx.session).transferTable(TransferTableDTO{3, 1, std::nullopt})));
        const auto moved = fx->requestsTo(QStringLiteral("/api/change-order-table"));
        JCOMPARE(moved[0].json["order_id"], nullptr);
    }

    void orderActionsShowTheBackOfficesMessage()
    {
        QVERIFY(await(OrdersRepo::changeOrderStatusToReady(fx.session.api(), 501)));
        // The whole request is compared, including the fixed status 3 and new status 10 that the
        // caller does not pass.
        JCOMPARE(fx->requestsTo(QStringLiteral("/api/change-invoice-status"))[0].json,
                 (Json{{"id", 501}, {"status", 3}, {"new_status", 10}, {"type", "order"}}));
        QCOMPARE(tableJson(2)["order"]["status"].get<int>(), 10);
        QVERIFY(await(OrdersRepo::confirmOrder(fx.session.api(), 77)));
        QCOMPARE(toasts, (QStringList{"Order is ready", "Order confirmed"}));

        fx.answerNext(QStringLiteral("PUT"), QStringLiteral("/api/cancel-order/77"), 422,
                      Json{{"message", "already delivered"}});
        // On a refusal the message of the 422 reply is still shown, while the action itself
        // reports false.
        QVERIFY(!await(OrdersRepo::cancelOrder(fx.session.api(), 77)));
        QCOMPARE(toasts.last(), QStringLiteral("already delivered"));

        // A reply of 200 without a message does not count as success, and shows nothing: the three
        // toasts are the two successes and the refusal above.
        fx.answerNext(QStringLiteral("PUT"), QStringLiteral("/api/confirm-new-menu-order"), 200, Json{{"status", 1}});
        QVERIFY(!await(OrdersRepo::confirmOrder(fx.session.api(), 77)));
        QCOMPARE(toasts.size(), 3);
    }
};

// Needs the full application, not the GUI-less main, because refusedOrFailedLoadsGiveEmptyLists()
// creates widgets.
QTEST_MAIN(TestTablesRepository)
#include "tst_tables_repository.moc"
