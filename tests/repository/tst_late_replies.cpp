#include <QPromise>
#include <QTest>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>

#include "base/future_anchor.h"
#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/home/products/products_cubit.h"
#include "core/cubit/home/products/tables_cubit.h"
#include "core/repository/categories_repository.h"
#include "core/repository/charities_repo.h"
#include "core/network/api_service.h"
#include "core/repository/init_data_repository.h"
#include "core/repository/products_repository.h"
#include "core/repository/shifts_repository.h"
#include "core/repository/site_data.h"
#include "core/repository/storage_keys.h"
#include "core/repository/user_repository.h"
#include "core/session/session.h"
#include "repository_fixture.h"

namespace {
UserModel cashierOnShift(int userId, int shiftId)
{
    UserModel cashier;
    cashier.user = User{};
    cashier.user->id = userId;
    cashier.user->shiftId = shiftId;
    return cashier;
}
} // namespace

// Starts a holder's request for a site's list; the holder is handed back.
using AskForList = std::function<QFuture<void>(Session &, QObject *&)>;
Q_DECLARE_METATYPE(AskForList)

// A reply that arrives after the work that asked for it has lost its
// holder (a screen closed mid-request, a sign-out) or its session (a
// test's, torn down with a request in flight) runs nothing of that work.
class TestLateReplies : public QObject
{
    Q_OBJECT
    RepositoryFixture bo;

private Q_SLOTS:
    void init()
    {
        bo.startOnline();
    }
    void cleanup() { bo.stop(); }

    // The catalogue holder closed while its first reply is on the way: the
    // reply neither marks the site as known nor reaches the holder.
    void holderGoneBeforeItsReply()
    {
        auto *holder = new ProductsCubit(bo.session);
        const QFuture<void> started = holder->init(false);
        QVERIFY(!started.isFinished()); // the categories are still asked for
        delete holder;
        QVERIFY(QTest::qWaitFor([&] { return started.isFinished(); }, 20000));
        QVERIFY(!bo.session.sameSite);
        QCOMPARE(failureOf(started), QString::fromUtf8(OwnerGone().what()));
    }

    // The session the request was made for is gone before its reply: the
    // page is not stored, and the request ends as the owner's gone.
    void sessionGoneBeforeItsReply()
    {
        ApiClient client; // outlives the session, so its reply does arrive
        auto gone = std::make_unique<Session>(bo.store); // over the same store
        gone->setApi(client);
        const QString token = bo.backOffice().issueToken(1);
        startRestClient(*gone, [token] { return std::optional<QString>(token); });
        const QFuture<ProductsPage> page = ProductsRepository(*gone).getProducts(1);
        QVERIFY(!page.isFinished());
        gone.reset();
        QVERIFY(QTest::qWaitFor([&] { return page.isFinished(); }, 20000));
        QCOMPARE(failureOf(page), QString::fromUtf8(OwnerGone().what()));
        QVERIFY(!ProductsRepository(bo.session).getCachedCatalogue());
    }

    // A site's lists asked for by a holder that went before the reply (the
    // cashier signed out; another site's cashier signed in on this till
    // meanwhile) are not written into the store, which is the other's now;
    // nor are a shift's totals asked for with no holder (after a sale).
    void siteListArrivingAfterItsHolderIsDropped_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::addColumn<AskForList>("ask");
        const AskForList categories = [](Session &session, QObject *&holder) {
            auto *products = new ProductsCubit(session);
            holder = products;
            return products->getCategories();
        };
        const AskForList tables = [](Session &session, QObject *&holder) {
            auto *cubit = new TablesCubit(session, nullptr);
            holder = cubit;
            return cubit->getTables();
        };
        const AskForList sections = [](Session &session, QObject *&holder) {
            auto *cubit = new TablesCubit(session, nullptr);
            holder = cubit;
            return cubit->getTablesCategories();
        };
        QTest::newRow("categories") << QStringLiteral("/app/categories") << CategoriesRepository::categoriesKey << categories;
        QTest::newRow("category links") << QStringLiteral("/app/products-categories") << CategoriesRepository::linksKey << categories;
        QTest::newRow("tables") << QStringLiteral("/api/load-all-tables") << StorageKeys::tables << tables;
        QTest::newRow("sections") << QStringLiteral("/api/load-sections") << StorageKeys::tablesCategories << sections;
        const AskForList charities = [](Session &session, QObject *&holder) {
            holder = new QObject; // the paying holder
            return CharitiesRepo::getCharities(session, holder).then([](const QList<Charity> &) {});
        };
        QTest::newRow("charities") << QStringLiteral("/api/charities-selection") << StorageKeys::charities << charities;
        const AskForList shiftTotals = [](Session &session, QObject *&) {
            return ShiftsRepository(session).getSales(nullptr, 1, 31).then([](const std::optional<Sales> &) {});
        };
        QTest::newRow("shift totals") << QStringLiteral("/app/report-today-sales") << ShiftsRepository::salesKey << shiftTotals;
    }
    void siteListArrivingAfterItsHolderIsDropped()
    {
        QFETCH(QString, path);
        QFETCH(QString, key);
        QFETCH(AskForList, ask);
        UserModel cashier = cashierOnShift(1, 31); // the demo cashier's open shift on the back office
        cashier.siteId = 7;
        bo.session.user = cashier;
        SiteData::takeOver(bo.store, cashier);
        bo->failNext(QStringLiteral("GET"), path, BackOffice::Fault{.kind = BackOffice::Fault::Kind::Hold});
        QObject *holder = nullptr;
        const QFuture<void> asked = ask(bo.session, holder);
        QVERIFY(QTest::qWaitFor([&] { return bo->heldCount() == 1; }, 20000));
        delete holder;
        UserModel next = cashierOnShift(2, 32); // another site's cashier signs in on this till
        next.siteId = 8;
        bo.session.user = next;
        SiteData::takeOver(bo.store, next);
        QVERIFY(!bo.store.getData(key).isValid());
        QCOMPARE(bo->releaseHeld(), 1);
        QVERIFY(QTest::qWaitFor([&] { return asked.isFinished(); }, 20000));
        QVERIFY2(!bo.store.getData(key).isValid(), qPrintable(key + QStringLiteral(" was written after its holder went")));
        bo.session.user.reset();
    }

    // The drawer closed (signed out) while the shift's close is on its way:
    // the back office closed the shift, so this machine forgets it all the
    // same, in memory and in the stored session; a kept one would send the
    // next sales into a closed shift.
    void shiftClosedAfterItsDrawerWent()
    {
        bo.session.setInit(Init::fromJson(bo.backOffice().data(QStringLiteral("init_data"))));
        UserModel cashier = cashierOnShift(1, 31); // the demo cashier's open shift on the back office
        cashier.storeId = 7;
        bo.session.user = cashier;
        UserRepository(bo.session.store()).setUser(cashier);
        auto *drawer = new DrawerCubit(bo.session);
        drawer->setCloseCashText(QStringLiteral("100"));
        const QFuture<bool> closing = drawer->closeShift(nullptr);
        QVERIFY(!closing.isFinished());
        delete drawer;
        QVERIFY(QTest::qWaitFor([&] { return closing.isFinished(); }, 20000));
        QCOMPARE(bo.backOffice().requestsTo(QStringLiteral("/app/close-shift")).size(), 1);
        QTRY_VERIFY(!bo.session.user->user->shiftId);
        const std::optional<UserModel> stored = UserRepository(bo.session.store()).getUser();
        QVERIFY(stored && stored->user);
        QVERIFY(!stored->user->shiftId);
        bo.session.user.reset();
        bo.session.setInit(std::nullopt);
    }

    // A chain whose holder went ends there: a failure handler further on,
    // another holder's, is not told.
    void chainEndsWithItsHolder()
    {
        auto first = std::make_unique<QObject>();
        QObject second;
        QPromise<int> reply;
        reply.start();
        bool ran = false, handled = false;
        const QFuture<void> chain =
            reply.future()
                .then(futureAnchor(), whileAlive(first.get(), [&](int) { ran = true; }))
                .onFailed(futureAnchor(), whileAlive(&second, [&] { handled = true; }));
        first.reset();
        reply.addResult(7);
        reply.finish();
        QVERIFY(QTest::qWaitFor([&] { return chain.isFinished(); }, 5000));
        QVERIFY(!ran);
        QVERIFY(!handled);
        QCOMPARE(failureOf(chain), QString::fromUtf8(OwnerGone().what()));
    }

    // Work done on a worker (a stored list read, a picture decoded, a page
    // drawn) ends its future on the UI thread, where continuations are
    // attached: one attached just as the worker is done runs once. A worker
    // that ended the future itself raced the attaching thread, and the
    // continuation ran a second time on what its first run had moved away.
    void workerResultEndsOnTheUiThread_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::newRow("result") << false;
        QTest::newRow("failure") << true;
    }
    void workerResultEndsOnTheUiThread()
    {
        QFETCH(bool, failing);
        QThreadPool pool;
        const auto work = [failing] {
            if (failing)
                throw std::runtime_error("unreadable");
            return 7;
        };
        QFuture<int> read = runOffUiThread(&pool, work);
        pool.waitForDone(); // the worker is done with it, and gone
        QVERIFY(!read.isFinished());
        int runs = 0;
        const QFuture<void> used = read.then(futureAnchor(), [&](int) { ++runs; }).onFailed([&] { ++runs; });
        while (!used.isFinished())
            QCoreApplication::processEvents();
        QCOMPARE(runs, 1);

        // Attached the moment the future is seen finished, many times over.
        std::atomic<int> attachedRuns = 0;
        const int times = 20000;
        for (int i = 0; i < times; ++i) {
            QFuture<int> next = runOffUiThread(&pool, work);
            while (!next.isFinished())
                QCoreApplication::processEvents();
            const QFuture<void> after =
                next.then(futureAnchor(), [&](int) { ++attachedRuns; }).onFailed([&] { ++attachedRuns; });
            while (!after.isFinished())
                QCoreApplication::processEvents();
        }
        QCOMPARE(attachedRuns.load(), times);
    }
};

QTEST_MAIN(TestLateReplies)
#include "tst_late_replies.moc"
