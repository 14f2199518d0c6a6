/*
 * Runs ShiftsRepository through a test back office and a local store, with the store and session
 * used here coming from StoreFixture. A typical case signs the trainee in, calls the repository,
 * and then compares four places: the request the server received, the session in memory, the
 * stored values, and the toasts gathered by the feedback observer. The sales cases need no
 * sign-in, because they work on stored totals alone. Failure cases queue a fault on the server
 * before the call, since the fault applies to the next matching request.
 */
#include <QTest>

#include "core/utils/feedback_bridge.h"
#include "core/network/api_service.h"
#include "core/repository/auth_repository.h"
#include "core/repository/shifts_repository.h"
#include "core/repository/user_repository.h"
#include "core/session/session.h"
#include "store_fixture.h"
#include "test_support.h"

// Lets a list of payments travel through QVariant, which is how addColumn and QFETCH hand the rows
// of updateSalesAddsTheSale_data to the test.
Q_DECLARE_METATYPE(QList<Payments>)

// Opening and closing shifts and the shift's running totals, against the
// TLS back office.
class TestShiftsRepository : public QObject, StoreFixture
{
    Q_OBJECT

    std::unique_ptr<BackOfficeFixture> bo;
    // Shared by the REST client (through its tokens) and by the UserRepository in signInTrainee,
    // so both work on the same credentials.
    AuthRepository auth;
    // Texts of the "toast" kind in the order they were reported; other feedback kinds are dropped
    // by the observer in init().
    QStringList toasts;
    BackOffice &server() { return bo->backOffice(); }

    // Signs the trainee in (a cashier without an open shift).
    void signInTrainee()
    {
        // The login goes in three steps: the static login call sends the credentials,
        // readLoginReply turns the reply into an outcome, and saveSession stores what the outcome
        // holds.
        UserRepository repo(session.store(), &auth);
        const LoginOutcome out =
            UserRepository::readLoginReply(await(UserRepository::login(session.api(), {"trainee@zorvi.test", "trainee-pass-456"})));
        // A failed QVERIFY returns from this helper alone. The test is marked as failed, but its
        // body still continues after the call.
        QVERIFY(out.accepted());
        await(repo.saveSession(*out.session));
        // Saving to the store is not enough: the tests read and expect changes to the shift id
        // through session.user as well.
        session.user = out.session;
    }

    // Builds totals whose cash box already agrees with its parts: storedSales(100, 10, 30) gives a
    // box of 100 + 10 = 110. Total sales stay out of the box, since they may include card
    // payments.
    static Sales storedSales(double openCash, double cashSales = 0, double totalSales = 0)
    {
        Sales s;
        s.openCash = Money::of(openCash);
        s.cashSales = Money::of(cashSales);
        s.totalSales = Money::of(totalSales);
        s.totalCashBox = Money::of(openCash + cashSales);
        return s;
    }

    // The rows below rely on method "2" counting as cash and "3" as a payment that leaves the
    // till's cash alone. The account is the same for both and plays no part in the expected sums.
    static Payments pay(double amount, const QString &method)
    {
        Payments p;
        p.amount = Money::of(amount);
        p.methodId = method;
        p.accountId = QStringLiteral("11");
        return p;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so no token, signed-in user
    // or toast from an earlier case can satisfy a check in the next one.
    void init()
    {
        bo = std::make_unique<BackOfficeFixture>();
        store.close();
        QVERIFY(store.init());
        await(auth.removeToken());
        startRestClient(session, auth.tokens());
        session.user.reset();
        toasts.clear();
        Feedback::setObserver([this](const QString &kind, const QString &text) {
            if (kind == QLatin1String("toast"))
                toasts << text;
        });
    }
    void cleanup()
    {
        // The observer goes first, so feedback reported while the store and the server are being
        // closed is no longer recorded.
        Feedback::setObserver({});
        store.close();
        bo.reset();
    }

    void salesRecordReadsAndWritesItsTotals()
    {
        // A record with open cash alone is valid: missing amounts read as zero, while a missing
        // method list stays unset instead of becoming an empty list. Writing keeps that
        // difference, as the text compared below has no "methods" key.
        const Sales read = Sales::fromJson(Json::parse(R"({"open_cash": 100})"));
        QCOMPARE(read.openCash.toDouble(), 100.0);
        QCOMPARE((read.cashSales + read.totalSales + read.totalCashBox + read.cashExpenses).toDouble(), 0.0);
        QVERIFY(!read.methods);
        QCOMPARE(QString::fromStdString(read.toJson().dump()),
                 R"({"open_cash":100.0,"cashSales":0.0,"totalSales":0.0,"returnTotalSales":0.0,"totalCashBox":0.0,)"
                 R"("salesFutures":0.0,"cashExpenses":0.0})");

        // A null amount is accepted like a missing one. In a method row the absent names are
        // written back as null, not left out.
        const Sales withMethods = Sales::fromJson(Json::parse(
            R"({"methods": [{"statusIn": "in", "method_id": 2, "amount": 5, "text": "Cash"}], "cashSales": null})"));
        QCOMPARE(withMethods.methods->size(), 1);
        QCOMPARE(withMethods.methods->first().amount.value_or(Money()).toDouble(), 5.0);
        QCOMPARE(QString::fromStdString(withMethods.toJson()["methods"][0].dump()),
                 R"({"statusIn":"in","method_id":2,"amount":5.0,"text":"Cash","ar_name":null,"en_name":null,"shortcut":null})");

        // Wrong types are refused instead of being converted or read as zero: "12" is text where a
        // number is needed, and {} is an object where a list is needed.
        QVERIFY_THROWS_EXCEPTION(DataFormatError, Sales::fromJson(Json::parse(R"({"cashSales": "12"})")));
        QVERIFY_THROWS_EXCEPTION(DataFormatError, Sales::fromJson(Json::parse(R"({"methods": {}})")));
    }

    // Cash sales grow by the cash paid less the change, and total sales by the sale's total. The
    // change is everything paid, by whatever method, minus that total.
    void updateSalesAddsTheSale_data()
    {
        QTest::addColumn<QList<Payments>>("payments");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("cashSales");
        QTest::addColumn<double>("totalSales");
        // Stored before: open cash 100, cash sales 10, total sales 30.
        QTest::newRow("cash 60 for 50: 10 back") << QList<Payments>{pay(60, "2")} << 50.0 << 60.0 << 80.0;
        // 30 + 20 pays the 50 exactly, so there is no change and only the cash line counts: 10 +
        // 20 = 30.
        QTest::newRow("card 30 and cash 20") << QList<Payments>{pay(30, "3"), pay(20, "2")} << 50.0 << 30.0 << 80.0;
        // The 10 overpaid by card is handed back in cash, so cash sales fall by it: 10 + 0 - 10 =
        // 0. Total sales still rise by 50.
        QTest::newRow("card 60 for 50: change from the till") << QList<Payments>{pay(60, "3")} << 50.0 << 0.0 << 80.0;
        // The paid sum 50.10 + 50.20 equals the total of 100.30, so no stray cent may turn up as
        // change: 10 + 50.10 = 60.10 and 30 + 100.30 = 130.30.
        QTest::newRow("cents exactly") << QList<Payments>{pay(50.10, "2"), pay(50.20, "3")} << 100.30 << 60.10 << 130.30;
        // The unset amount counts as zero and must not stop the next line from being added: 10 + 5
        // = 15 in cash, 30 + 5 = 35 in total.
        QTest::newRow("a line without amount") << QList<Payments>{Payments{std::nullopt, "2", "11"}, pay(5, "2")}
                                               << 5.0 << 15.0 << 35.0;
    }
    void updateSalesAddsTheSale()
    {
        QFETCH(QList<Payments>, payments);
        QFETCH(double, total);
        QFETCH(double, cashSales);
        QFETCH(double, totalSales);
        ShiftsRepository repo{session};
        // The totals have to be stored first, because updateSales adds to the stored record and
        // keeps none in the repository object's caller.
        repo.saveSales(storedSales(100, 10, 30));
        repo.updateSales(payments, Money::of(total));
        const Sales after = *repo.getCachedSales();
        QCOMPARE(after.cashSales.toDouble(), cashSales);
        QCOMPARE(after.totalSales.toDouble(), totalSales);
        // The box is open cash plus cash sales, so it follows the change too: the first row gives
        // 100 + 60 = 160. Open cash itself must not move with a sale.
        QCOMPARE(after.totalCashBox.toDouble(), 100 + cashSales);
        QCOMPARE(after.openCash.toDouble(), 100.0);
    }

    // Totals the back office sent with a third decimal are summed as the
    // day's sales show them (1.005 is shown 1.01): a cash sale of 5 makes
    // 6.01, not 6.00.
    void updateSalesSumsTheTotalsAsShown()
    {
        ShiftsRepository repo{session};
        // Written as raw text so that the third decimals reach the store as the back office would
        // send them, without passing through a Sales object.
        store.saveData(ShiftsRepository::salesKey,
                       QStringLiteral(R"({"open_cash":4.015,"cashSales":1.005,"totalSales":1.015})"));
        repo.updateSales({pay(5, "2")}, Money::of(5));
        // Read back as plain JSON, so the check sees the stored numbers themselves and not what
        // Sales makes of them on reading.
        const Json after = Json::parse(store.getData(ShiftsRepository::salesKey).toString().toStdString());
        QCOMPARE(after["cashSales"].get<double>(), 6.01);
        QCOMPARE(after["totalSales"].get<double>(), 6.02);
        // The box is summed from parts that are already rounded: 4.015 becomes 4.02, and 4.02 +
        // 6.01 = 10.03. Adding first, 4.015 + 1.005 + 5, would give 10.02.
        QCOMPARE(after["totalCashBox"].get<double>(), 10.03);
    }

    // A sale only adds to totals that exist. Creating a record here would present a shift with an
    // invented open cash.
    void updateSalesWithoutStoredTotalsStoresNothing()
    {
        ShiftsRepository repo{session};
        repo.updateSales({pay(60, "2")}, Money::of(50));
        QVERIFY(!store.getData(ShiftsRepository::salesKey).isValid());
        // Unreadable stored totals stay as they are.
        store.saveData(ShiftsRepository::salesKey, QStringLiteral("{not json"));
        // updateSales passes over unreadable totals without throwing, while getCachedSales reports
        // them with DataFormatError.
        repo.updateSales({pay(60, "2")}, Money::of(50));
        QCOMPARE(store.getData(ShiftsRepository::salesKey).toString(), QStringLiteral("{not json"));
        QVERIFY_THROWS_EXCEPTION(DataFormatError, repo.getCachedSales());
    }

    void openShiftStoresTheShiftAndItsTotals()
    {
        signInTrainee();
        // Seeded so that the reset by a successful opening can be seen.
        store.saveData(StorageKeys::orderNumber, qint64(5));
        int closedDialogs = 0;
        // The closing callback must run once, and only after the order counter has been cleared,
        // because the check inside it runs at that very moment.
        QVERIFY(await(ShiftsRepository(session).openShift(nullptr, OpenShiftDTO{150}, [&] {
            ++closedDialogs;
            // The order counter is already reset when the dialog closes.
            QVERIFY(!store.getData(StorageKeys::orderNumber).isValid());
        })));
        QCOMPARE(closedDialogs, 1);
        QVERIFY(!ShiftsRepository(session).isOpeningShift());

        const auto posted = server().requestsTo("/app/shift");
        QCOMPARE(posted.size(), 1);
        QCOMPARE(QString::fromUtf8(posted.first().body), R"({"open_cash":150.0,"coming_form":"Desktop"})");

        // The back office assigns the id, so it is read from the trainee's record (index 1,
        // employee 2) and compared with what the client kept.
        const qint64 shiftId = server().data("users")[1]["shift_id"].get<qint64>();
        QCOMPARE(session.user->user->shiftId, shiftId);
        // The id has to reach both the session in memory and the stored user; updating one alone
        // would let the two disagree after a restart.
        QCOMPARE(UserRepository(session.store()).getUser()->user->shiftId, shiftId);
        // Awaiting openShift also covers the report request, so the totals can be read here
        // without further waiting.
        QCOMPARE(ShiftsRepository(session).getCachedSales()->openCash.toDouble(), 150.0);
        const auto report = server().requestsTo("/app/report-today-sales");
        QCOMPARE(report.size(), 1);
        QCOMPARE(report.first().query.toString(), QStringLiteral("shift_id=%1&employee_id=2").arg(shiftId));
        QCOMPARE(toasts, QStringList{"The shift has been opened."});
    }

    void openShiftRefusesASecondRequestWhileOneIsOnItsWay()
    {
        signInTrainee();
        // The calls use separate ShiftsRepository objects, so the mark that an opening is under
        // way must be shared between them. Kept per object, it would let the second request
        // through.
        QFuture<bool> first = ShiftsRepository(session).openShift(nullptr, OpenShiftDTO{10});
        QFuture<bool> second = ShiftsRepository(session).openShift(nullptr, OpenShiftDTO{10});
        // The refusal is immediate: the second future has finished before the first one is
        // awaited, and the request count below stays at one.
        QVERIFY(second.isFinished());
        QCOMPARE(second.result(), false);
        QCOMPARE(toasts, QStringList{"openingShift"});
        QVERIFY(await(first));
        QCOMPARE(server().requestsTo("/app/shift").size(), 1);
        // Once the first has ended a new attempt goes out (and is refused
        // by the back office: the shift is already open).
        QVERIFY(!await(ShiftsRepository(session).openShift(nullptr, OpenShiftDTO{10})));
        QCOMPARE(server().requestsTo("/app/shift").size(), 2);
        QCOMPARE(toasts.last(), QStringLiteral("You already have an open shift."));
    }

    void openShiftFailures_data()
    {
        // The last column holds the expected toasts joined with "|", in order; an empty text means
        // that nothing may be shown.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("toast");
        QTest::newRow("status 0") << 200 << R"({"status": 0, "message": "Closed for today"})" << "Closed for today";
        // Two toasts: the back office's "ok" is shown first, then the missing id turns the opening
        // into a failure.
        QTest::newRow("status 1 without an id") << 200 << R"({"status": 1, "message": "ok", "data": {}})"
                                                << "ok|Our server is having some troubles, Try again later";
        QTest::newRow("status 1 with a text id") << 200 << R"({"status": 1, "data": {"id": "9"}})"
                                                 << "Our server is having some troubles, Try again later";
        // The text "1" is not taken for the number 1, although the id is usable. With no message
        // in the reply, the refusal is silent.
        QTest::newRow("status 1 as text") << 200 << R"({"status": "1", "data": {"id": 9}})" << "";
        // For a server error the reply's own "boom" is not shown; the general text replaces it.
        QTest::newRow("server error") << 500 << R"({"message": "boom"})"
                                      << "Our server is having some troubles, Try again later";
        QTest::newRow("unauthenticated") << 401 << R"({"message": "Unauthenticated."})" << "Exception: The request returned an invalid status code of 401.";
    }
    void openShiftFailures()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, toast);
        signInTrainee();
        store.saveData(StorageKeys::orderNumber, qint64(5));
        server().failNext("POST", "/app/shift",
                          {.kind = BackOffice::Fault::Kind::Status, .status = status, .body = Json::parse(body.toStdString())});
        bool closed = false;
        QVERIFY(!await(ShiftsRepository(session).openShift(nullptr, OpenShiftDTO{10}, [&] { closed = true; })));
        // A failed opening must leave no trace: the dialog stays open, no shift id is set, the
        // order number is still 5 and no totals are stored.
        QVERIFY(!closed);
        QVERIFY(!session.user->user->shiftId);
        QCOMPARE(store.getInt(StorageKeys::orderNumber, 0), 5);
        QVERIFY(!store.getData(ShiftsRepository::salesKey).isValid());
        QCOMPARE(toasts.join("|"), toast);
        // The mark must be released after a failure too; otherwise each later attempt would be
        // refused as already under way.
        QVERIFY(!ShiftsRepository(session).isOpeningShift());
    }

    void openShiftAcceptedWithoutMessageCounts()
    {
        signInTrainee();
        // The reply is supplied by the fault, with a numeric status and id but no message. That is
        // enough for success, and no empty toast may appear.
        server().failNext("POST", "/app/shift", {.kind = BackOffice::Fault::Kind::Status, .status = 200, .body = {{"status", 1}, {"data", {{"id", 31}}}}});
        bool closed = false;
        QVERIFY(await(ShiftsRepository(session).openShift(nullptr, OpenShiftDTO{0}, [&] { closed = true; })));
        QVERIFY(closed);
        QCOMPARE(session.user->user->shiftId, 31);
        // The 500 comes from the report for shift 31, not from the 0 sent above, which shows that
        // totals are taken from the server and not from the entered cash.
        QCOMPARE(ShiftsRepository(session).getCachedSales()->openCash.toDouble(), 500.0);
        QVERIFY(toasts.isEmpty());
    }

    void openShiftWhoseTotalsFailStillOpens()
    {
        signInTrainee();
        // Only the report fails. The shift is already open on the back office by then, so the
        // client must keep the id and close the dialog.
        server().failNext("GET", "/app/report-today-sales", {.kind = BackOffice::Fault::Kind::Malformed, .status = 200, .body = {}});
        bool closed = false;
        QVERIFY(await(ShiftsRepository(session).openShift(nullptr, OpenShiftDTO{20}, [&] { closed = true; })));
        QVERIFY(closed);
        QVERIFY(session.user->user->shiftId);
        QCOMPARE(toasts.size(), 2); // the opening message, then the totals' failure
        QVERIFY(!store.getData(ShiftsRepository::salesKey).isValid());
    }

    void negativeOpeningCashIsRefused()
    {
        signInTrainee();
        // The amount is checked before anything is sent, so the server sees no request.
        QVERIFY(!await(ShiftsRepository(session).openShift(nullptr, OpenShiftDTO{-3})));
        QCOMPARE(toasts, QStringList{"open_box_negative"});
        QVERIFY(server().requestsTo("/app/shift").isEmpty());
    }

    void getSalesRefusalsLeaveTheStoredTotals()
    {
        signInTrainee();
        ShiftsRepository repo{session};
        // The 70 marks the old record; it must survive the four refusals below.
        repo.saveSales(storedSales(70));
        // No shift 999: "status" 0 with the back office's message.
        QVERIFY(!await(repo.getSales(nullptr, 2, 999)));
        QCOMPARE(toasts, QStringList{"There is no shift with this id."});
        // The refusals differ in how they reach the caller: "status" 0 and a 404 give no result
        // plus a toast, while an accepted reply without data and a 403 throw.
        server().failNext("GET", "/app/report-today-sales", {.kind = BackOffice::Fault::Kind::Status, .status = 404, .body = {}});
        QVERIFY(!await(repo.getSales(nullptr, 2, 31)));
        QCOMPARE(toasts.last(), ShiftsRepository::serverTrouble);
        server().failNext("GET", "/app/report-today-sales", {.kind = BackOffice::Fault::Kind::Status, .status = 200, .body = {{"status", 1}}});
        QVERIFY_THROWS_EXCEPTION(DataFormatError, await(repo.getSales(nullptr, 2, 31)));
        server().failNext("GET", "/app/report-today-sales", {.kind = BackOffice::Fault::Kind::Status, .status = 403, .body = {}});
        QVERIFY_THROWS_EXCEPTION(ApiException, await(repo.getSales(nullptr, 2, 31)));
        QCOMPARE(repo.getCachedSales()->openCash.toDouble(), 70.0);

        // A successful report replaces the stored totals, and reading them back must give an equal
        // record, method list included.
        const Sales report = *await(repo.getSales(nullptr, 1, 31));
        QCOMPARE(report.openCash.toDouble(), 500.0);
        QCOMPARE(report.methods->size(), 2);
        QCOMPARE(*repo.getCachedSales(), report);
    }

    void closeShift()
    {
        signInTrainee();
        QVERIFY(await(ShiftsRepository(session).openShift(nullptr, OpenShiftDTO{10})));
        const qint64 shiftId = *session.user->user->shiftId;
        // The cached totals travel with the closing and appear as "info" in the request body
        // checked below.
        CloseShiftDTO dto{25.5, shiftId, 2, QStringLiteral("11"), ShiftsRepository(session).getCachedSales()};
        toasts.clear();

        // Left unawaited so that the next call meets a closing under way; as with opening, that
        // state is shared between repository objects.
        QFuture<bool> first = ShiftsRepository(session).closeShift(nullptr, dto);
        QVERIFY(!await(ShiftsRepository(session).closeShift(nullptr, dto)));
        QCOMPARE(toasts, QStringList{"closingShift"});
        QVERIFY(await(first));
        QCOMPARE(toasts.last(), QStringLiteral("The shift has been closed."));
        const auto posted = server().requestsTo("/app/close-shift");
        QCOMPARE(posted.size(), 1);
        // Only the beginning of the body is compared, up to the open cash, so the remaining totals
        // are not pinned here.
        QVERIFY(QString::fromUtf8(posted.first().body)
                    .startsWith(QStringLiteral(R"({"close_cash":25.5,"shift_id":%1,"employee_id":2,"account_id":"11","info":{"open_cash":10.0,)")
                                    .arg(shiftId)));
        QVERIFY(server().data("users")[1]["shift_id"].is_null());

        // Closed already: refused with the back office's message.
        QVERIFY(!await(ShiftsRepository(session).closeShift(nullptr, dto)));
        QCOMPARE(toasts.last(), QStringLiteral("There is no open shift with this id."));
        // With the connection dropped there is no reply to take a message from, so the toast
        // carries the exception's text.
        server().failNext("POST", "/app/close-shift", {.kind = BackOffice::Fault::Kind::Drop, .status = 0, .body = {}}, 5);
        QVERIFY(!await(ShiftsRepository(session).closeShift(nullptr, dto)));
        QVERIFY(toasts.last().startsWith("Exception"));
        QVERIFY(!ShiftsRepository(session).isClosingShift());
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc file included next must come after the
// class; without it the meta-object would be undefined when linking.
QTEST_MAIN(TestShiftsRepository)
#include "tst_shifts_repository_keyring.moc"
