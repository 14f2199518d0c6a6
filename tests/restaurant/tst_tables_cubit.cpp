// The tables holder against the back office over TLS and its realtime
// server: loading, taking a table into the cart, writing the sale back,
// freeing and moving tables, and the realtime events (for this store only,
// malformed frames ignored, a reload after the channel came back).
#include <QTest>

#include "core/repository/tables_repository.h"
#include "restaurant_fixture.h"
#include "core/session/session.h"

using namespace std::chrono_literals;

class TestTablesCubit : public QObject
{
    Q_OBJECT
    std::unique_ptr<RestaurantFixture> fx;

    TablesCubit *tables() { return fx->tables.get(); }
    const Table &table(qint64 id) { return *tables()->tableById(id); }
    bool busy(qint64 id) { return table(id).availability && table(id).availability->value() == 1; }

    // Sends an event frame exactly as the back office does and lets it arrive.
    void push(const QString &event, const Json &payload, const QString &channel = RestaurantFixture::channel)
    {
        QCOMPARE(fx->server()->broadcast(channel, event, payload), channel == RestaurantFixture::channel ? 1 : 0);
    }
    // A frame that reaches the client: the marker event after it has arrived
    // proves every earlier frame has been handled.
    void settle()
    {
        const auto before = fx->feedback.notifications.size();
        push(QStringLiteral("requestWaiterEvent-7"), Json{{"table_number", 0}});
        QTRY_COMPARE(fx->feedback.notifications.size(), before + 1);
        fx->feedback.notifications.removeLast();
    }

private Q_SLOTS:
    void initTestCase() { WebSocketHelper::setBackOff(20ms, 200ms); }
    void init() { fx = std::make_unique<RestaurantFixture>(); }
    void cleanup() { fx.reset(); }

    void loadsTablesAndFiltersThem()
    {
        fx->start();
        QCOMPARE(tables()->tables().size(), 3);
        QCOMPARE(tables()->sections().size(), 2);
        QVERIFY(busy(2) && !busy(1));
        tables()->chooseTableCategory(2);
        QCOMPARE(tables()->shownTables(), (QList<qsizetype>{2}));
        tables()->chooseTableCategory(std::nullopt);
        tables()->searchTables(QStringLiteral(" 2 "));
        QCOMPARE(tables()->shownTables(), (QList<qsizetype>{1}));
        tables()->searchTables(QStringLiteral("12"));
        QVERIFY(tables()->shownTables().isEmpty());
    }

    // A failed or refused reload keeps the tables (their orders) on screen.
    void failedReloadKeepsTheTables()
    {
        fx->start();
        const QString before = fx->tablesText();
        BackOffice::Fault fault;
        fault.status = 500;
        fx->backOffice().failNext(QStringLiteral("GET"), QStringLiteral("/api/load-all-tables"), fault);
        await(tables()->getTables());
        QCOMPARE(fx->tablesText(), before);
        BackOffice::Fault drop;
        drop.kind = BackOffice::Fault::Kind::Drop;
        fx->backOffice().failNext(QStringLiteral("GET"), QStringLiteral("/api/load-all-tables"), drop);
        await(tables()->getTables());
        QCOMPARE(fx->tablesText(), before);
    }

    void realtimeEventsReachTheTables()
    {
        fx->start();
        push(QStringLiteral("reloadPosTable-7"), Json{{"table", RestaurantFixture::tableWithOrder(1, 1, 900)}});
        QTRY_VERIFY(busy(1));
        QCOMPARE(table(1).order->id, std::optional<qint64>(900));
        QVERIFY(busy(2) && !busy(3));

        push(QStringLiteral("requestWaiterEvent-7"), Json{{"table_number", 4}, {"waiter_request", "bill"}});
        QTRY_COMPARE(fx->feedback.notifications.size(), 1);
        const QString pad(8, ' ');
        QCOMPARE(fx->feedback.notifications[0],
                 (std::pair<QString, QString>("Waiter requests", pad + "Table: #4\n" + pad + "Request: bill\n" + pad
                                                                     + "Note: null\n" + pad)));

        const Json order = RestaurantFixture::tableWithOrder(1, 1, 901)["order"];
        push(QStringLiteral("newMenuOrder-7"),
             Json{{"ar_title", "طلب جديد"}, {"en_title", "New menu order"}, {"order", order}});
        QTRY_COMPARE(fx->feedback.shownOrders.size(), 1);
        QCOMPARE(fx->feedback.shownOrders[0].id, std::optional<qint64>(901));
        QCOMPARE(fx->feedback.notifications.last(), (std::pair<QString, QString>("New menu order", "")));
    }

    // Frames for another store or channel, malformed frames and payloads
    // change no table and break nothing; the next good frame still works.
    void strayAndMalformedFramesChangeNothing()
    {
        fx->start();
        const QString before = fx->tablesText();
        const Json moved = RestaurantFixture::tableWithOrder(1, 1, 902);
        push(QStringLiteral("reloadPosTable-9"), Json{{"table", moved}});
        push(QStringLiteral("reloadPosTable-7"), Json{{"table", moved}}, QStringLiteral("pos-channel-20"));
        push(QStringLiteral("newMenuOrder-9"), Json{{"order", moved["order"]}});
        fx->server()->sendRaw(QStringLiteral("{not json"));
        fx->server()->sendRaw(QStringLiteral("{\"event\":\"reloadPosTable-7\",\"channel\":\"pos-channel-10\",\"data\":\"{oops\"}"));
        fx->server()->sendRaw(QStringLiteral(R"({"event":"reloadPosTable-7","channel":"pos-channel-10","data":42})"));
        push(QStringLiteral("reloadPosTable-7"), Json{{"table", {{"id", "one"}, {"order", nullptr}}}});
        push(QStringLiteral("reloadPosTable-7"), Json{{"table", {{"table_number", 1}, {"availability", 0}}}});
        push(QStringLiteral("reloadPosTable-7"), Json{{"table", {{"id", 1}}}, {"old_table", {{"id", 2}, {"order", 5}}}});
        push(QStringLiteral("reloadPosTable-7"), Json{{"table", {{"id", 99}, {"availability", 1}}}});
        push(QStringLiteral("newMenuOrder-7"), Json{{"en_title", "x"}, {"order", {{"id", "not a number"}}}});
        push(QStringLiteral("newMenuOrder-7"), Json{{"en_title", "x"}});
        settle();
        QCOMPARE(fx->tablesText(), before);
        QVERIFY(fx->feedback.shownOrders.isEmpty());
        QVERIFY(fx->feedback.notifications.isEmpty());

        push(QStringLiteral("reloadPosTable-7"), Json{{"table", moved}});
        QTRY_VERIFY(busy(1));
    }

    // A menu order whose line counts -5 or 0, or is priced beyond what a
    // till takes, is refused as malformed: no dialog, its table unchanged,
    // nothing for the cart to take in. The next good order still shows.
    void menuOrdersWithImpossibleLinesAreRefused_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("count -5") << R"({"count": -5})";
        QTest::newRow("count 0") << R"({"count": 0})";
        QTest::newRow("no count") << R"({"count": null})";
        QTest::newRow("count 1e17") << R"({"count": 1e17})";
        QTest::newRow("price 1e17") << R"({"price": 1e17})";
        QTest::newRow("tax rate -100") << R"({"tax_rate": -100})";
    }
    void menuOrdersWithImpossibleLinesAreRefused()
    {
        QFETCH(QString, line);
        fx->start();
        const QString before = fx->tablesText();
        Json order = RestaurantFixture::tableWithOrder(1, 1, 903)["order"];
        order["products"][0].update(Json::parse(line.toStdString()));
        push(QStringLiteral("newMenuOrder-7"), Json{{"en_title", "New menu order"}, {"order", order}});
        settle();
        QVERIFY(fx->feedback.shownOrders.isEmpty());
        QVERIFY(fx->feedback.notifications.isEmpty());
        QCOMPARE(fx->tablesText(), before);

        push(QStringLiteral("newMenuOrder-7"),
             Json{{"en_title", "New menu order"}, {"order", RestaurantFixture::tableWithOrder(1, 1, 904)["order"]}});
        QTRY_COMPARE(fx->feedback.shownOrders.size(), 1);
        QCOMPARE(fx->feedback.shownOrders[0].products.value(0).count, 3.0);
    }

    void tableNamedAsNewAndOldEndsFree()
    {
        fx->start();
        push(QStringLiteral("reloadPosTable-7"), Json{{"table", RestaurantFixture::tableWithOrder(3, 3, 903)},
                                                      {"old_table", {{"id", 2}}}});
        QTRY_VERIFY(busy(3));
        QVERIFY(!busy(2) && !table(2).order);
        push(QStringLiteral("reloadPosTable-7"), Json{{"table", RestaurantFixture::tableWithOrder(3, 3, 904)},
                                                      {"old_table", {{"id", 3}}}});
        QTRY_VERIFY(!busy(3));
        QVERIFY(!table(3).order);
    }

    // What happened while the channel was down is read again from the back
    // office once it is back; a drop while an order is open breaks nothing
    // and the listeners stay registered once.
    void reloadsAfterTheChannelComesBack()
    {
        fx->start();
        const Json order = RestaurantFixture::tableWithOrder(1, 1, 905)["order"];
        push(QStringLiteral("newMenuOrder-7"), Json{{"en_title", "New"}, {"order", order}});
        QTRY_COMPARE(fx->feedback.shownOrders.size(), 1);
        fx->server()->dropAll();
        // Announced while the till was away: table 3 took an order.
        fx->backOffice().data(QStringLiteral("tables"))[2] = RestaurantFixture::tableWithOrder(3, 3, 906);
        QTRY_VERIFY_WITH_TIMEOUT(busy(3), 15000);
        QCOMPARE(table(3).order->id, std::optional<qint64>(906));
        QVERIFY(busy(2));
        push(QStringLiteral("newMenuOrder-7"), Json{{"en_title", "New"}, {"order", order}});
        QTRY_COMPARE(fx->feedback.shownOrders.size(), 2);
        settle();
        QCOMPARE(fx->feedback.shownOrders.size(), 2);
    }

    void selectUpdateAndFreeATable()
    {
        fx->start();
        // A table with an order: the cart takes it, the table is selected.
        await(tables()->selectTable(table(2)));
        QCOMPARE(fx->taken.size(), 1);
        QCOMPARE(fx->taken[0].orderId, std::optional<qint64>(501));
        QCOMPARE(fx->taken[0].counters, QList<double>{2});
        QCOMPARE(fx->products->selectedTable()->id, std::optional<qint64>(2));
        QVERIFY(fx->products->showTables());

        // The sale pays for the order: the order is closed for good and the
        // table is free, here and on the back office; nothing is selected.
        await(tables()->updateTable(*table(2).order));
        QVERIFY(!busy(2) && !table(2).order);
        QVERIFY(TablesRepository(fx->session).isOrderPaid(501));
        QVERIFY(!fx->products->selectedTable());
        QVERIFY(!fx->products->showTables());
        QTRY_COMPARE(fx->backOffice().requestsTo(QStringLiteral("/api/menu-tables/empty-table/2")).size(), 1);

        // A back office that still lists the paid order, loaded, pushed as a
        // table change or as a new order: the table stays free, the order is
        // never offered again.
        Json stale = fx->backOffice().data(QStringLiteral("tables"))[1];
        stale["order"] = RestaurantFixture::tableWithOrder(2, 1, 501)["order"];
        stale["availability"] = 1;
        fx->backOffice().data(QStringLiteral("tables"))[1] = stale;
        await(tables()->getTables());
        QVERIFY(!busy(2) && !table(2).order);
        push(QStringLiteral("reloadPosTable-7"), Json{{"table", stale}});
        push(QStringLiteral("newMenuOrder-7"), Json{{"en_title", "New"}, {"order", stale["order"]}});
        push(QStringLiteral("newMenuOrder-7"), Json{{"en_title", "New"}, {"order", RestaurantFixture::tableWithOrder(1, 1, 902)["order"]}});
        QTRY_COMPARE(fx->feedback.shownOrders.size(), 1);
        QCOMPARE(fx->feedback.shownOrders[0].id, std::optional<qint64>(902));
        QVERIFY(busy(1) && !busy(2)); // the new order shows on its table at once
        QVERIFY(!await(tables()->takeOrder(Order::fromJson(stale["order"]))));
        QVERIFY(fx->feedback.toasts.contains(QStringLiteral("orderAlreadyPaid")));
        const qsizetype taken = fx->taken.size();

        // A cart that declines leaves the table unselected.
        fx->acceptOrders = false;
        await(tables()->selectTable(table(1)));
        QVERIFY(!await(tables()->takeOrder(*table(1).order)));
        QVERIFY(!fx->products->selectedTable());

        // A menu order taken from its dialog: the cart gets it and its table
        // becomes the cart's table.
        fx->acceptOrders = true;
        QVERIFY(await(tables()->takeOrder(*table(1).order)));
        QCOMPARE(fx->taken.size(), taken + 3);
        QCOMPARE(fx->taken.last().orderId, std::optional<qint64>(902));
        QCOMPARE(fx->products->selectedTable()->id, std::optional<qint64>(1));
        tables()->releaseTable();

        // A walk-in sale at a free table, no order: it stays occupied without lines.
        await(tables()->selectTable(table(2)));
        QCOMPARE(fx->products->selectedTable()->id, std::optional<qint64>(2));
        Order walkIn = Order::fromJson(RestaurantFixture::tableWithOrder(2, 1, 0)["order"]);
        walkIn.id.reset();
        QVERIFY(!walkIn.products.isEmpty());
        await(tables()->updateTable(walkIn));
        QVERIFY(busy(2));
        QVERIFY(table(2).order && table(2).order->products.isEmpty());
        QVERIFY(!fx->products->selectedTable());

        // Without a selected table nothing changes.
        const QString before = fx->tablesText();
        await(tables()->updateTable(walkIn));
        QCOMPARE(fx->tablesText(), before);

        // A free rented table hands its rent product to the cart.
        await(tables()->selectTable(table(3)));
        QCOMPARE(fx->rentProducts.size(), 1);
        QCOMPARE(fx->products->selectedTable()->id, std::optional<qint64>(3));

        // Freeing with sync frees it on the back office too.
        tables()->deleteTable(table(2), true);
        QVERIFY(!busy(2) && !table(2).order);
        QTRY_COMPARE(fx->backOffice().requestsTo(QStringLiteral("/api/menu-tables/empty-table/2")).size(), 2);
        // Clearing the cart frees the selected table here only.
        tables()->releaseTable();
        QVERIFY(!fx->products->selectedTable());
        QCOMPARE(fx->backOffice().requestsTo(QStringLiteral("/api/menu-tables/empty-table/3")).size(), 0);
    }

    void transferMovesTheOrder()
    {
        fx->start();
        await(tables()->selectTable(table(2)));
        fx->feedback.transferTo = 1;
        await(tables()->transferTable(nullptr, table(2)));
        QVERIFY(busy(1) && !busy(2));
        QCOMPARE(table(1).order->id, std::optional<qint64>(501));
        QVERIFY(!table(2).order);
        // The cart serving the order serves it at its new table.
        QCOMPARE(fx->products->selectedTable()->id, std::optional<qint64>(1));
        QTRY_COMPARE(fx->backOffice().requestsTo(QStringLiteral("/api/change-order-table")).size(), 1);
        const Json body = fx->backOffice().requestsTo(QStringLiteral("/api/change-order-table"))[0].json;
        QCOMPARE(QString::fromStdString(body.dump()),
                 QStringLiteral(R"({"table_id":1,"old_table_id":2,"order_id":501})"));

        // Onto itself or onto a table holding an order: refused, nothing lost.
        push(QStringLiteral("reloadPosTable-7"), Json{{"table", RestaurantFixture::tableWithOrder(3, 3, 907)}});
        QTRY_VERIFY(busy(3));
        const QString before = fx->tablesText();
        for (qint64 target : {1, 3}) {
            fx->feedback.transferTo = target;
            await(tables()->transferTable(nullptr, table(1)));
            QCOMPARE(fx->tablesText(), before);
        }
        QCOMPARE(fx->feedback.toasts, (QStringList{"tableNotFree", "tableNotFree"}));
        QCOMPARE(fx->backOffice().requestsTo(QStringLiteral("/api/change-order-table")).size(), 1);
    }
};

QTEST_MAIN(TestTablesCubit)
#include "tst_tables_cubit.moc"
