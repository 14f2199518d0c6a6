/*
 * Follows the store's start-up data from the back office through PayCubit into the session and the
 * local store, and checks when a later load uses the cached copy instead. Each test gets a new
 * back office, a reopened store and cashier 1 signed in. It then calls getInitData(), which asks
 * the server, or loadInitData(), which may fall back on the cache. Results are read in three
 * places: the cubit's state and record, the session's rights, and the raw keys of the store.
 * Server data and faults are set before the load they are meant for.
 */
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/network/api_service.h"
#include "core/network/my_connectivity.h"
#include "core/repository/auth_repository.h"
#include "core/repository/init_data_repository.h"
#include "core/repository/user_repository.h"
#include "core/session/session.h"
#include "store_fixture.h"
#include "test_support.h"

// Loading the store's start-up data through the checkout holder, against the
// TLS back office: what it stores, what a refused reply leaves alone, and
// for whom the cached copy (which carries the cashier's rights) is reused.
class TestInitData : public QObject, StoreFixture
{
    Q_OBJECT

    std::unique_ptr<BackOfficeFixture> bo;
    AuthRepository auth;
    // Usable only between init() and cleanup(), while the back office exists.
    BackOffice &server() { return bo->backOffice(); }

    // A signed-in cashier of the demo site: token from the back office, session as the process holds it.
    void signInAs(qint64 userId)
    {
        // The token and the session's user must name the same cashier: the server answers for the
        // token, and the cached copy is kept for the user.
        await(auth.setToken(server().issueToken(userId)));
        User user;
        user.id = userId;
        session.user = UserModel{1, std::nullopt, 10, 7, user};
    }

    // Collects the states the cubit reports while run() works, so run() has to wait for its load
    // to finish. The connection is cut before returning because the lambda refers to the local
    // list and the cubit lives on.
    static QStringList statesOf(PayCubit &cubit, const std::function<void()> &run)
    {
        QStringList states;
        const auto c = QObject::connect(&cubit, &Cubit::stateChanged, &cubit, [&](const QString &s) { states.append(s); });
        run();
        QObject::disconnect(c);
        return states;
    }

    // Keys are given as literal text, so these tests also fix the names under which the data is
    // stored.
    QVariant stored(const char *key) const { return store.getData(QString::fromLatin1(key)); }

    // Reads the logo from the back office's own data folder, to compare it with what the load has
    // stored.
    static QString demoLogoBase64()
    {
        QFile f(BackOffice::dataDir() + QStringLiteral("/logo_black.png"));
        f.open(QIODevice::ReadOnly);
        return QString::fromLatin1(f.readAll().toBase64());
    }

private Q_SLOTS:
    void init()
    {
        // The order matters: signInAs() at the end needs the running back office for its token,
        // and by then the store is open and the REST client started.
        bo = std::make_unique<BackOfficeFixture>();
        store.close();
        QVERIFY(store.init());
        startRestClient(session, auth.tokens());
        session.language = QStringLiteral("en");
        session.setInit(std::nullopt);
        signInAs(1);
    }
    // The session object lives as long as the test class, so the data and user of one test are
    // cleared here. The back office is dropped last.
    void cleanup()
    {
        session.setInit(std::nullopt);
        session.user.reset();
        await(auth.removeToken());
        store.close();
        bo.reset();
    }

    // A holder given its own session loads the start-up data into that
    // session: the rights in force are that session's, and the process's
    // session is left without any.
    void startupDataGoesToTheHoldersSession()
    {
        // This session shares the store with the other one but has its own REST client and a copy
        // of the user. Only the holder's session may differ after the load.
        Session own{store};
        startRestClient(own, auth.tokens());
        own.user = session.user;
        PayCubit cubit(own);
        await(cubit.getInitData());
        QVERIFY(cubit.initData());
        QVERIFY(own.init());
        QVERIFY(own.rights() == cubit.initData()->userSettings);
        QVERIFY(own.rights().mayAddCustomers);
        QVERIFY(!session.init());
    }

    void loadStoresEverything()
    {
        // Before anything is loaded every right is refused, so the rights seen below must come
        // from the load.
        QVERIFY(session.rights() == UserSettings::denyAll());
        PayCubit cubit{session};
        const QStringList states = statesOf(cubit, [&] { await(cubit.getInitData()); });
        // The whole list is compared, so an additional or repeated state would fail as well.
        QCOMPARE(states, (QStringList{QStringLiteral("GetInitLoading"), QStringLiteral("GetInitSuccess")}));

        QVERIFY(cubit.initData());
        QVERIFY(cubit.initData()->zatcaPhase2);
        QCOMPARE(cubit.initData()->store->enName, QStringLiteral("Zorvi Demo Store"));
        QCOMPARE(cubit.initData()->store->arName, QStringLiteral("متجر زورفي التجريبي"));
        QVERIFY(session.init());
        QVERIFY(session.rights() == cubit.initData()->userSettings);
        QVERIFY(session.rights().mayAddCustomers);

        QCOMPARE(stored("invoice_number").toString(), QStringLiteral("inv-1042"));
        QCOMPARE(stored("invoice_settings").toString(),
                 QStringLiteral("[true, true, true, true, false, true, true, true, true, true, false, true, true, false]"));
        QCOMPARE(stored("print_count").toLongLong(), 2);
        QCOMPARE(stored("user_logo").toString(), demoLogoBase64());
        // The cashier's id is stored beside the data, and a cached copy is handed out only to that
        // id.
        QCOMPARE(stored("initData_user").toLongLong(), 1);

        // The cached copy reads back as the very record, switches and flags included.
        const auto cached = InitDataRepository(session).getCachedInit(1);
        QVERIFY(cached);
        QVERIFY(cached->toJson() == cubit.initData()->toJson());
        QCOMPARE(cached->invoiceConfig.switches(), cubit.initData()->invoiceConfig.switches());
    }

    void absentCopyCountStoresOne()
    {
        // A missing copy count is accepted and stored as 1, whereas a count that is present but
        // not a number is refused, as a row of the next test shows.
        server().data(QStringLiteral("init_data"))["invoice_config"].erase("print_times");
        PayCubit cubit{session};
        await(cubit.getInitData());
        QCOMPARE(cubit.state(), QStringLiteral("GetInitSuccess"));
        QCOMPARE(stored("print_count").toLongLong(), 1);
    }

    // There are two kinds of row. With a fault kind of 0 or more the request itself goes wrong;
    // with -1 the request succeeds but its data is changed. Values out of range, such as a rate of
    // 150 % or a negative point value, are refused just like a wrong type.
    void refusedRepliesChangeNothing_data()
    {
        QTest::addColumn<int>("faultKind"); // -1: the reply's data is changed instead
        QTest::addColumn<int>("faultStatus");
        QTest::addColumn<QString>("change"); // JSON merged into the demo data; "replace:" a whole body
        QTest::addColumn<QString>("message"); // what the cashier is told (the detail goes to the log)
        using K = BackOffice::Fault::Kind;
        QTest::newRow("500") << int(K::Status) << 500 << "" << "failureServer";
        QTest::newRow("404") << int(K::Status) << 404 << "" << "failureRefused";
        QTest::newRow("401 fails the call") << int(K::Status) << 401 << "" << "sessionEnded";
        QTest::newRow("403 fails the call") << int(K::Status) << 403 << "" << "failureRefused";
        QTest::newRow("malformed 2xx") << int(K::Malformed) << 200 << "" << "failureUnreadable";
        QTest::newRow("html 2xx") << int(K::Ok2xxGarbage) << 200 << "" << "failureUnreadable";
        QTest::newRow("dropped") << int(K::Drop) << 0 << "" << "failureNoNetwork";
        // In a merge patch null removes the key, so the reply arrives without this part.
        QTest::newRow("no user_settings") << -1 << 0 << R"({"user_settings": null})" << "failureUnreadable";
        QTest::newRow("no invoice_config") << -1 << 0 << R"({"invoice_config": null})" << "failureUnreadable";
        QTest::newRow("phase-2 flag as text") << -1 << 0 << R"({"zatca_phase_2": "yes"})" << "failureUnreadable";
        QTest::newRow("copy count as a word") << -1 << 0 << R"({"invoice_config": {"print_times": "two"}})" << "failureUnreadable";
        QTest::newRow("reply is a list") << -1 << 0 << "replace:[]" << "failureUnreadable";
        QTest::newRow("offer rate of 150 %") << -1 << 0 << R"({"offers_store": [{"store_id": 7, "discount": 150, "discount_type": "rate"}]})" << "failureUnreadable";
        QTest::newRow("point value of -1") << -1 << 0 << R"({"point_value": -1})" << "failureUnreadable";
    }
    void refusedRepliesChangeNothing()
    {
        QFETCH(int, faultKind);
        QFETCH(int, faultStatus);
        QFETCH(QString, change);
        QFETCH(QString, message);
        PayCubit cubit{session};
        // A good load comes first, so that there is a record, a cache and a session state that the
        // refused reply could damage.
        await(cubit.getInitData());
        QCOMPARE(cubit.state(), QStringLiteral("GetInitSuccess"));
        const Json before = cubit.initData()->toJson();
        const QString cache = stored("initData_data").toString();
        // Moves the local number past the server's inv-1042, so that going back to the loaded
        // value would be noticed.
        store.saveData(QStringLiteral("invoice_number"), QStringLiteral("inv-1050"));

        // This is a reference into the back office, so the edits change what it serves next.
        // inv-9000 has to be higher than inv-1050, since a lower number would be ignored even by a
        // load that succeeds.
        Json &data = server().data(QStringLiteral("init_data"));
        data["last_invoice_no"] = "inv-9000"; // would show if a refused reply were applied
        data["invoice_config"]["print_times"] = 5;
        if (faultKind >= 0) {
            BackOffice::Fault fault;
            fault.kind = BackOffice::Fault::Kind(faultKind);
            fault.status = faultStatus;
            // A dropped connection is queued five times, so that a repeated attempt is dropped
            // too; the other faults are used once.
            server().failNext(QStringLiteral("GET"), QStringLiteral("/app/init-data"), fault,
                              fault.kind == BackOffice::Fault::Kind::Drop ? 5 : 1);
        } else if (change.startsWith(QLatin1String("replace:"))) {
            // Skips the eight characters of "replace:" and puts the rest in place of the whole
            // reply.
            data = Json::parse(change.mid(8).toStdString());
        } else {
            // Objects are merged key by key, so {"print_times": "two"} leaves the rest of the
            // invoice settings valid and only the copy count can be the cause. A list is replaced
            // whole.
            data.merge_patch(Json::parse(change.toStdString()));
        }

        const QStringList states = statesOf(cubit, [&] { await(cubit.getInitData()); });
        QCOMPARE(states, (QStringList{QStringLiteral("GetInitLoading"), QStringLiteral("GetInitFailed")}));
        QVERIFY2(cubit.errorMessage().contains(message), qPrintable(cubit.errorMessage()));
        // Nothing of the refused reply may be applied in part: the cubit's record, the session,
        // the cached text, the invoice number and the copy count are checked one by one.
        QVERIFY(cubit.initData()->toJson() == before);
        QVERIFY(session.init()->toJson() == before);
        QCOMPARE(stored("initData_data").toString(), cache);
        QCOMPARE(stored("invoice_number").toString(), QStringLiteral("inv-1050"));
        QCOMPARE(stored("print_count").toLongLong(), 2);
    }

    void logoFailureKeepsTheLoadAndTheEarlierLogo()
    {
        store.saveData(UserRepository::logoKey, QStringLiteral("RUFSTElFUg=="));
        // The logo is fetched by a request of its own, so its 404 does not fail the load and the
        // logo stored earlier stays.
        server().failNext(QStringLiteral("GET"), QStringLiteral("/storage/logo_black.png"),
                          {.kind = BackOffice::Fault::Kind::Status, .status = 404});
        PayCubit cubit{session};
        await(cubit.getInitData());
        QCOMPARE(cubit.state(), QStringLiteral("GetInitSuccess"));
        QCOMPARE(stored("user_logo").toString(), QStringLiteral("RUFSTElFUg=="));
        QCOMPARE(stored("invoice_number").toString(), QStringLiteral("inv-1042"));
    }

    // Within one series the higher number wins: inv-1000 gives way to inv-1042, inv-2000 stays.
    // Numbers of different series cannot be compared, so the offline queue decides: with queued
    // sales the local number stays, with an empty queue the server's is taken. A queue that cannot
    // be read counts as one that may hold sales.
    void invoiceNumberNeverGoesBackwards_data()
    {
        QTest::addColumn<QString>("local"); // empty: none stored
        QTest::addColumn<QString>("queue"); // the offline queue's text; empty: none stored
        QTest::addColumn<QString>("kept");
        QTest::newRow("nothing stored") << "" << "" << "inv-1042";
        QTest::newRow("server ahead") << "inv-1000" << "" << "inv-1042";
        QTest::newRow("local ahead") << "inv-2000" << "" << "inv-2000";
        QTest::newRow("local ahead, queued sales") << "inv-1043" << R"([{"invoice_no":"inv-1043"}])" << "inv-1043";
        QTest::newRow("other series, queued sales") << "shop-7" << R"([{"invoice_no":"shop-7"}])" << "shop-7";
        QTest::newRow("other series, empty queue") << "shop-7" << "[]" << "inv-1042";
        QTest::newRow("other series, unreadable queue") << "shop-7" << "[{" << "shop-7";
    }
    void invoiceNumberNeverGoesBackwards()
    {
        QFETCH(QString, local);
        QFETCH(QString, queue);
        QFETCH(QString, kept);
        // An empty column leaves the key out of the store altogether, instead of storing empty
        // text.
        if (!local.isEmpty())
            store.saveData(PayCubit::invoiceNumberKey, local);
        if (!queue.isEmpty())
            store.saveData(PayCubit::offlineQueueKey, queue);
        PayCubit cubit{session};
        await(cubit.getInitData());
        QCOMPARE(cubit.state(), QStringLiteral("GetInitSuccess"));
        QCOMPARE(stored("invoice_number").toString(), kept);
        // The load only looks at the queue; its text stays as it was, even when it cannot be read.
        if (!queue.isEmpty())
            QCOMPARE(stored("invoice").toString(), queue);
    }

    void cachedDataIsOnlyForTheUserWhoLoadedIt()
    {
        PayCubit first{session};
        await(first.loadInitData(true)); // nothing cached yet: from the server
        QCOMPARE(server().requestsTo(QStringLiteral("/app/init-data")).size(), 1);
        // The copy belongs to user 1. Another id gets nothing, and neither does a caller without
        // an id.
        QVERIFY(InitDataRepository(session).getCachedInit(1));
        QVERIFY(!InitDataRepository(session).getCachedInit(2));
        QVERIFY(!InitDataRepository(session).getCachedInit(std::nullopt));

        // Another cashier of the same site does not inherit the first one's rights.
        session.setInit(std::nullopt);
        QVERIFY(!session.rights().mayAddCustomers);
        signInAs(2);
        PayCubit second{session};
        await(second.loadInitData(true));
        // A second request shows that the copy of cashier 1 was not used for cashier 2.
        QCOMPARE(server().requestsTo(QStringLiteral("/app/init-data")).size(), 2);
        QVERIFY(!session.rights().mayAddCustomers);
        QVERIFY(!session.rights().allowCloseShift);
        QVERIFY(!second.initData()->userSettings.mayAddCustomers);
        QCOMPARE(stored("initData_user").toLongLong(), 2);

        // The same cashier again with the back office reachable: fresh data
        // (its last invoice number may be ahead of the cached one).
        connectivity().handleChange(MyConnectivity::Kind::Ethernet);
        PayCubit again{session};
        await(again.loadInitData(true));
        // The cached copy would fit this cashier, yet a third request is made, because the server
        // can be reached.
        QCOMPARE(server().requestsTo(QStringLiteral("/app/init-data")).size(), 3);
        QVERIFY(again.initData()->toJson() == second.initData()->toJson());

        // The back office cannot be reached: the cache serves, without an
        // error, and the stored number does not go back to the cached one.
        store.saveData(PayCubit::invoiceNumberKey, QStringLiteral("inv-1100"));
        // Ten drops are queued, more than the load needs, so that repeated attempts do not get
        // through either.
        server().failNext(QStringLiteral("GET"), QStringLiteral("/app/init-data"), BackOffice::Fault{.kind = BackOffice::Fault::Kind::Drop, .status = 0, .body = {}}, 10);
        PayCubit unreachable{session};
        const QStringList states = statesOf(unreachable, [&] { await(unreachable.loadInitData(true)); });
        QCOMPARE(states, (QStringList{QStringLiteral("GetInitLoading"), QStringLiteral("GetInitSuccess")}));
        QVERIFY(unreachable.initData()->toJson() == second.initData()->toJson());
        QVERIFY(unreachable.errorMessage().isEmpty());
        QCOMPARE(stored("invoice_number").toString(), QStringLiteral("inv-1100"));
        // Drops that were not used up would otherwise hit the next load.
        server().clearFaults();

        // A different site (same = false) always reloads.
        const qsizetype before = server().requestsTo(QStringLiteral("/app/init-data")).size();
        PayCubit otherSite{session};
        await(otherSite.loadInitData(false));
        QCOMPARE(server().requestsTo(QStringLiteral("/app/init-data")).size(), before + 1);
    }

    void unreadableCacheIsKeptAndReloaded()
    {
        PayCubit cubit{session};
        await(cubit.getInitData());
        // This is valid JSON but a list, not the expected record, so it fails on its shape.
        store.saveData(InitDataRepository::cacheKey, QStringLiteral("[1, 2]"));
        QVERIFY_THROWS_EXCEPTION(DataFormatError, InitDataRepository(session).getCachedInit(1));
        // Reading the bad copy throws but does not delete it; only the next successful load
        // replaces it.
        QCOMPARE(stored("initData_data").toString(), QStringLiteral("[1, 2]"));

        PayCubit next{session};
        // The unreadable copy does not stop the load: a second request is made, and afterwards the
        // cache can be read again.
        await(next.loadInitData(true));
        QCOMPARE(next.state(), QStringLiteral("GetInitSuccess"));
        QCOMPARE(server().requestsTo(QStringLiteral("/app/init-data")).size(), 2);
        QVERIFY(InitDataRepository(session).getCachedInit(1));
    }
};

QTEST_MAIN(TestInitData)
#include "tst_init_data_keyring.moc"
