/*
 * Runs ExpensesRepo against the demo back office that the fixture starts before each test and
 * stops after it. A test either lets that server apply its own checks or queues an answer or a
 * dropped connection for a path, then waits for the repository's result. getSuppliers passes
 * failed calls on to its caller, while addExpenses turns them into false and a message recorded in
 * bo.shown. So the tests look at the result, at the messages shown, and at what the server
 * received and stored.
 */
#include <QTest>

#include "core/repository/expenses_repo.h"
#include "expenses_fixture.h"

namespace {

// Queued answers and drops are tied to a method and a path, so these must equal the paths the
// repository calls.
const QString suppliersPath = QStringLiteral("/api/supplier-selection");
const QString expensesPath = QStringLiteral("/app/expenses");

// A voucher the demo back office accepts: one line of 2 × 115 with 15 % included, paid in full.
AddExpenses validVoucher()
{
    // The amounts have to agree: 2 × 115 = 230 in total, of which 230 × 15 / 115 = 30 is tax,
    // leaving 200. Each call builds a new voucher, so a test may spoil its own.
    AddExpenses v;
    Items line;
    line.id = 12;
    line.price = QStringLiteral("115");
    line.taxRate = 15;
    line.taxType = true;
    line.count = 2;
    line.type = ProdType::product;
    // The tax of the whole line, not of one piece.
    line.tax = QStringLiteral("30.00");
    v.items = {line};
    v.payments = {Payments{Money::of(230.0), QStringLiteral("2"), QStringLiteral("11")}};
    v.taxVal = QStringLiteral("30.00");
    v.supplierId = 5;
    v.invoiceNo = QStringLiteral("INV-77");
    v.date = QStringLiteral("2024-03-05");
    v.count = QStringLiteral("2");
    v.total = QStringLiteral("230.00");
    v.subTotal = QStringLiteral("200.00");
    return v;
}

} // namespace

class TestExpensesRepo : public QObject
{
    Q_OBJECT
    ExpensesFixture bo;

private Q_SLOTS:
    // Runs before every test and every data row; the checks on message counts and stored vouchers
    // rely on this new start.
    void init() { bo.start(); }
    void cleanup() { bo.stop(); }

    void suppliers()
    {
        // The temporary repository lives until the end of the full expression, so it outlasts the
        // wait inside it.
        const QList<Supplier> list = await(ExpensesRepo(bo.session.api()).getSuppliers());
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[1].id, std::optional<qint64>(6)); // sent as the text "6"
        QCOMPARE(list[1].accountId, std::optional<qint64>(302));
        QVERIFY(!list[1].arName);

        // The queued answers carry a readable supplier, so an empty list shows that status 0, and
        // next the code 500, made the repository ignore it.
        bo.answerNext("GET", suppliersPath, 200, Json{{"status", 0}, {"suppliers", Json::array({{{"id", 1}}})}});
        QVERIFY(await(ExpensesRepo(bo.session.api()).getSuppliers()).isEmpty());
        bo.answerNext("GET", suppliersPath, 500, Json{{"status", 1}, {"suppliers", Json::array({{{"id", 1}}})}});
        QVERIFY(await(ExpensesRepo(bo.session.api()).getSuppliers()).isEmpty());
        bo.answerNext("GET", suppliersPath, 200, Json{{"status", 1}});
        QVERIFY(await(ExpensesRepo(bo.session.api()).getSuppliers()).isEmpty());
        // Failures of the call, and a list that cannot be read, reach the caller.
        bo.answerNext("GET", suppliersPath, 200, Json{{"status", 1}, {"suppliers", Json::array({{{"id", true}}})}});
        // One unreadable supplier fails the whole call; it is not skipped.
        QVERIFY(failureOf(ExpensesRepo(bo.session.api()).getSuppliers()).startsWith("data format error"));
        bo.dropNext("GET", suppliersPath);
        QVERIFY(failureOf(ExpensesRepo(bo.session.api()).getSuppliers()).startsWith("Exception"));
        bo->clearFaults();
        // Unlike the 500 above, a 401 reaches the caller as a failure, not as an empty list.
        bo.answerNext("GET", suppliersPath, 401, Json::object());
        QVERIFY(failureOf(ExpensesRepo(bo.session.api()).getSuppliers()).startsWith("Exception"));
    }

    void acceptedVoucher()
    {
        QVERIFY(await(ExpensesRepo(bo.session.api()).addExpenses(nullptr, validVoucher())));
        QCOMPARE(bo.shown.last(), qMakePair(QStringLiteral("toast"), QStringLiteral("expenses_added")));
        const auto posted = bo->requestsTo(expensesPath);
        QCOMPARE(posted.size(), 1);
        // The body is compared with a second, equal voucher, so the repository must send the
        // record unchanged.
        QCOMPARE(posted[0].json.dump(), validVoucher().toJson().dump());
        QCOMPARE(bo->data("expenses").size(), size_t(1));
    }

    void refusedVoucher()
    {
        // The back office's own checks: field errors joined, one per line, in its order.
        AddExpenses bad = validVoucher();
        // Two errors at once: 200 paid against a total of 230, and a supplier the server does not
        // know.
        bad.payments[0].amount = Money::of(200.0);
        bad.supplierId = 999;
        QVERIFY(!await(ExpensesRepo(bo.session.api()).addExpenses(nullptr, bad)));
        QCOMPARE(bo.shown.last(), qMakePair(QStringLiteral("toast"),
                                            QStringLiteral("[The payments must equal the total.]\n"
                                                           "[The selected supplier id is invalid.]")));
        // Null, not an empty list: nothing was ever stored.
        QVERIFY(bo->data("expenses").is_null());
    }

    void otherOutcomes_data()
    {
        QTest::addColumn<int>("status"); // 0: the connection drops
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shown");
        // The server's own error texts are shown only for a 422 whose status is the number 0.
        // Status 1, or "0" as text in the next row, falls back to the general message.
        QTest::newRow("422 with status 1") << 422 << R"({"status": 1, "errors": {"a": ["x"]}})" << "toast"
                                           << "addExpensesFailed";
        QTest::newRow("422 with text status") << 422 << R"({"status": "0", "errors": {"a": ["x"]}})" << "toast"
                                              << "addExpensesFailed";
        QTest::newRow("500") << 500 << R"({"message": "Server Error"})" << "toast" << "addExpensesFailed";
        // A 2xx answer counts as accepted even when its body says nothing.
        QTest::newRow("2xx without status") << 200 << "{}" << "toast" << "expenses_added";
        QTest::newRow("401") << 401 << R"({"message": "Unauthenticated."})" << "errorDialog" << "Exception";
        QTest::newRow("dropped") << 0 << "" << "errorDialog" << "Exception";
    }
    void otherOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, kind);
        QFETCH(QString, shown);
        // The dropped row has an empty body, which Json::parse would reject with an exception, so
        // it must not reach the other branch.
        if (status == 0)
            bo.dropNext("POST", expensesPath);
        else
            bo.answerNext("POST", expensesPath, status, Json::parse(body.toStdString()));
        const bool added = await(ExpensesRepo(bo.session.api()).addExpenses(nullptr, validVoucher()));
        QCOMPARE(added, status > 0 && status < 300);
        // One outcome, one message: a failure must not show both a toast and a dialog.
        QCOMPARE(bo.shown.size(), 1);
        QCOMPARE(bo.shown[0].first, kind);
        QVERIFY2(bo.shown[0].second.startsWith(shown), qPrintable(bo.shown[0].second));
    }
};

QTEST_MAIN(TestExpensesRepo)
#include "tst_expenses_repo.moc"
