#include <QPromise>
#include <QTest>
#include <optional>

#include "core/session/session.h"
#include "../expenses/expenses_fixture.h"
#include "../queue/queue_test_support.h"
#include "core/cubit/home/drawer/add_expenses/add_expenses_cubit.h"
#include "core/cubit/home/drawer/drawer_cubit.h"

// The drawer's actions check the cashier's rights and the counted cash where
// they run, and a shift with sales still queued closes only after the
// cashier said yes.
class TestDrawerCubit : public QObject
{
    Q_OBJECT
    ExpensesFixture bo;
    int noAccess = 0;
    QStringList toasts;
    QList<qsizetype> asked; // the counts the cashier was asked about
    bool answer = false;

    void wire(DrawerCubit &drawer)
    {
        DrawerHooks hooks;
        hooks.noAccess = [this] { ++noAccess; };
        hooks.toast = [this](const QString &key) { toasts << key; };
        hooks.confirmQueuedClose = [this](qsizetype queued) {
            asked << queued;
            return QtFuture::makeReadyFuture(answer);
        };
        hooks.printTodaysSales = [](const Sales &) { return QtFuture::makeReadyFuture(); };
        hooks.shiftClosed = [] {};
        drawer.setHooks(hooks);
    }
    qsizetype closeRequests() { return bo->requestsTo(QStringLiteral("/app/close-shift")).size(); }
    void withRights(const std::function<void(Json &)> &change)
    {
        Json init = bo->data(QStringLiteral("init_data"));
        change(init["user_settings"]);
        bo.session.setInit(Init::fromJson(init));
    }

private Q_SLOTS:
    void init()
    {
        bo.start();
        queue_test::signInStore(bo.store, 7);
        queue_test::setOnline(true);
        noAccess = 0;
        toasts.clear();
        asked.clear();
        answer = false;
    }
    void cleanup() { bo.stop(); }

    // Without the right (or without start-up data) neither the expenses
    // screen opens, nor a filled voucher is posted, nor the shift closes.
    void rightsAreCheckedWhereTheActionRuns_data()
    {
        QTest::addColumn<bool>("startUpData");
        QTest::newRow("rights withheld") << true;
        QTest::newRow("no start-up data") << false;
    }
    void rightsAreCheckedWhereTheActionRuns()
    {
        QFETCH(bool, startUpData);
        AddExpensesCubit voucher{bo.session};
        await(voucher.init());
        Product sugar = Product::fromJson(Json{{"id", 12}, {"ar_name", "سكر"}, {"price", 120}, {"tax_rate", 15}});
        QVERIFY(voucher.addProd(Items::fromProduct(sugar, QStringLiteral("115"), 2, TaxType::vatNotIncluded)));
        voucher.setInvoiceNo(QStringLiteral("INV-9"));
        if (startUpData)
            withRights([](Json &rights) {
                rights["can_add_expenses"] = false;
                rights["allow_close_shift"] = false;
            });
        else
            bo.session.setInit(std::nullopt);

        DrawerCubit drawer{bo.session};
        wire(drawer);
        QVERIFY(!drawer.changeScreen(DrawerCubit::addExpensesScreen, 7));
        QCOMPARE(drawer.screenIndex(), int(DrawerCubit::homeBodyScreen));
        QVERIFY(!await(voucher.addExpenses()));
        QVERIFY(bo->requestsTo(QStringLiteral("/app/expenses")).isEmpty());
        drawer.setCloseCashText(QStringLiteral("100"));
        QVERIFY(!await(drawer.closeShift(nullptr)));
        QCOMPARE(closeRequests(), 0);
        QCOMPARE(noAccess, 2);
    }

    void closingCashMustBeAnAmount_data()
    {
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("notice");
        QTest::newRow("negative") << "-5" << "closeBoxInvalid";
        QTest::newRow("text") << "abc" << "closeBoxInvalid";
        QTest::newRow("beyond a till") << "1e17" << "closeBoxInvalid";
        QTest::newRow("empty") << " " << "closeBoxEmpty";
    }
    void closingCashMustBeAnAmount()
    {
        QFETCH(QString, cash);
        QFETCH(QString, notice);
        DrawerCubit drawer{bo.session};
        wire(drawer);
        drawer.setCloseCashText(cash);
        QVERIFY(!await(drawer.closeShift(nullptr)));
        QCOMPARE(toasts, QStringList{notice});
        QCOMPARE(closeRequests(), 0);
    }

    // Sales of this store still queued: the cashier is asked with their
    // count; "no" sends nothing, "yes" closes the shift.
    void queuedSalesAreAskedAbout()
    {
        // The demo cashier's open shift on the back office.
        bo.session.user->user->id = 1;
        bo.session.user->user->shiftId = 31;
        QVERIFY(InvoiceRepository(bo.session).saveInvoices(queue_test::sale(1)));
        QVERIFY(InvoiceRepository(bo.session).saveInvoices(queue_test::sale(2)));
        DrawerCubit drawer{bo.session};
        wire(drawer);
        drawer.setCloseCashText(QStringLiteral("100"));
        QVERIFY(!await(drawer.closeShift(nullptr)));
        QCOMPARE(asked, QList<qsizetype>{2});
        QCOMPARE(closeRequests(), 0);
        answer = true;
        QVERIFY(await(drawer.closeShift(nullptr)));
        QCOMPARE(asked, (QList<qsizetype>{2, 2}));
        QCOMPARE(closeRequests(), 1);
        QCOMPARE(InvoiceRepository(bo.session).getCachedInvoices().size(), 2); // still there to upload
    }

    // A reload runs once at a time until its work ends, whatever state other
    // work emitted meanwhile (a screen change, the receipt switches): a
    // second press then starts nothing. Work dropped unfinished ends it too.
    void oneReloadAtATimeUntilItsWorkEnds_data()
    {
        QTest::addColumn<bool>("products");
        QTest::newRow("start-up data") << false;
        QTest::newRow("catalogue") << true;
    }
    void oneReloadAtATimeUntilItsWorkEnds()
    {
        QFETCH(bool, products);
        DrawerCubit drawer{bo.session};
        int started = 0;
        std::optional<QPromise<void>> work;
        const auto hook = [&]() -> QFuture<void> {
            ++started;
            work.emplace();
            work->start();
            return work->future();
        };
        DrawerHooks hooks;
        hooks.toast = [this](const QString &key) { toasts << key; };
        (products ? hooks.reloadProducts : hooks.reloadStoreData) = hook;
        drawer.setHooks(hooks);
        const auto press = [&] { return products ? drawer.updateProducts() : drawer.updateDate(); };

        QFuture<void> first = press();
        QVERIFY(drawer.changeScreen(DrawerCubit::appSettingsScreen, 1));
        drawer.getInvoiceSettings();
        press();
        QCOMPARE(started, 1);
        work->finish();
        await(first);
        QCOMPARE(toasts.count(products ? QStringLiteral("products_updated") : QStringLiteral("data_updated")), 1);

        QFuture<void> dropped = press();
        QCOMPARE(started, 2);
        work.reset(); // never finished
        await(dropped);
        press();
        QCOMPARE(started, 3);
        work->finish();
    }
};

QTEST_MAIN(TestDrawerCubit)
#include "tst_drawer_cubit.moc"
