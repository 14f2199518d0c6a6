// Invoice lists, credit payments, coupon checks and charities against the
// TLS back office, with its failures.
#include "core/session/session.h"
#include <QLoggingCategory>
#include <QTest>

#include "../repository/repository_fixture.h"
#include "core/dto/credit_payment_dto.h"
#include "core/model/coupon.h"
#include "core/model/credit_invoice.h"
#include "core/model/init/init.h"
#include "core/network/my_connectivity.h"
#include "core/repository/charities_repo.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/storage_keys.h"

using Fault = BackOffice::Fault;

namespace {

// The state sits in the object connectivity() returns, not in the fixture, so it carries over from
// case to case until init() sets it again.
void setOnline(bool online)
{
    connectivity().handleChange(online ? MyConnectivity::Kind::Ethernet : MyConnectivity::Kind::None);
}

std::optional<Init> storeInit(qint64 storeId)
{
    Init init;
    init.store = Store{};
    init.store->id = storeId;
    return init;
}

// A row without an id becomes -1 instead of being skipped, so it still shows up as a difference in
// size and order.
QList<qint64> idsOf(const QList<CreditInvoice> &rows)
{
    QList<qint64> ids;
    for (const CreditInvoice &r : rows)
        ids << r.id.value_or(-1);
    return ids;
}

QString query(const BackOffice::Request &r)
{
    return r.query.toString(QUrl::FullyDecoded);
}

} // namespace

// Runs the repositories against a back office that the fixture starts and stops around each case.
// A case calls a repository, waits with await() or failureOf(), then looks at the requests the
// back office noted and at the data it holds. Faults are queued with failNext() or answerNext()
// before the call they should hit.
class TestListRepositories : public QObject
{
    Q_OBJECT
    RepositoryFixture bo;

    // Builds a repository per call on the shared session, so a change to bo.session.user shows in
    // the next list. The default store 7 is the session's store too.
    QList<CreditInvoice> list(bool credit, const std::optional<Init> &init = storeInit(7))
    {
        return await(InvoiceRepository(bo.session).getInvoices(credit, init));
    }
    QList<BackOffice::Request> requests(const QString &path) { return bo->requestsTo(path); }

private Q_SLOTS:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("zorvi.*.debug=false")); }
    void init()
    {
        // Set before the back office starts and removed in cleanup(). A stalled request gets no
        // answer and ends at this limit, so 700 ms keeps those cases quick.
        qputenv("ZORVI_REPLY_TIMEOUT_MS", "700");
        bo.start();
        // couponCheck() ends offline, so without this the charity case after it would start with
        // no network.
        setOnline(true);
        // The stored map and the session's user name the same site, store and user, but the open
        // shift 31 is in the session's copy alone.
        bo.store.saveMap(Json{{"status", 1}, {"site_id", 10}, {"store_id", 7}, {"user", {{"id", 1}}}});
        bo.session.user = UserModel::fromJson(
            Json{{"status", 1}, {"site_id", 10}, {"store_id", 7}, {"user", {{"id", 1}, {"shift_id", 31}}}});
    }
    void cleanup()
    {
        bo.stop();
        bo.session.user.reset();
        qunsetenv("ZORVI_REPLY_TIMEOUT_MS");
    }

    void creditListAsksForTheStoresOpenCredit()
    {
        const QList<CreditInvoice> rows = list(true);
        QCOMPARE(idsOf(rows), QList<qint64>({501, 502})); // 503 is another store's
        QCOMPARE(rows[1].advancedPayment->at(0).account->enName, std::optional<QString>(QStringLiteral("Main till")));
        QCOMPARE(query(requests(InvoiceRepository::invoiceListPath).constLast()),
                 QStringLiteral("payment_status=0,3&stores=7"));

        // Without start-up data the list is not asked for at all.
        bo->clearRequests();
        // The session still has store_id 7 here. The list fails all the same for want of an Init,
        // and reports a failure, not the empty list that bad replies give.
        QVERIFY(failureOf(InvoiceRepository(bo.session).getInvoices(true, std::nullopt)).contains(QStringLiteral("start-up")));
        QVERIFY(requests(InvoiceRepository::invoiceListPath).isEmpty());
    }

    void shiftListHoldsTheShiftsSales()
    {
        Invoice sale;
        sale.products = QList<Product>{Product::fromJson(Json::parse(R"({"id": 1, "en_name": "Tea", "price": 10, "count": 2})"))};
        sale.payments = QList<Payments>{Payments{Money::of(23.0), QStringLiteral("2"), QStringLiteral("11")}};
        // Two teas at 10 make 20, and 3 tax brings it to 23, the sum the single payment covers.
        sale.total = Money::of(23);
        sale.tax = Money::of(3);
        sale.shiftId = 31;
        sale.paymentStatus = 1;
        sale.invoiceDate = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        sale.invoiceNo = QStringLiteral("INV-77");
        QVERIFY(await(InvoiceRepository(bo.session).sendInvoice(sale)).accepted());

        const QList<CreditInvoice> rows = list(false);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].invoiceNo, sale.invoiceNo);
        QCOMPARE(rows[0].fullTotal->value(), 23.0);
        QCOMPARE(rows[0].methodName, std::optional<QString>(QStringLiteral("Cash")));
        QVERIFY(rows[0].zatcaQR && !rows[0].zatcaQR->contains(QLatin1Char(',')));
        QCOMPARE(query(requests(InvoiceRepository::invoiceListPath).constLast()), QStringLiteral("shift_id=31"));

        // No open shift: nothing to list, and nothing is asked.
        bo->clearRequests();
        // Nothing needs putting back afterwards, since init() builds a new user for the next case.
        bo.session.user->user->shiftId.reset();
        QVERIFY(list(false).isEmpty());
        QVERIFY(requests(InvoiceRepository::invoiceListPath).isEmpty());
    }

    void badListRepliesGiveAnEmptyList_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::newRow("500") << int(Fault::Kind::Status) << 500 << R"({"message": "Server Error"})";
        QTest::newRow("403") << int(Fault::Kind::Status) << 403 << R"({"message": "Forbidden"})";
        QTest::newRow("no data") << int(Fault::Kind::Status) << 200 << R"({"status": 1})";
        // One unreadable row loses the whole list: id 1 is fine, but the text id "2" after it
        // leaves nothing.
        QTest::newRow("unreadable row") << int(Fault::Kind::Status) << 200 << R"({"data": [{"id": 1}, {"id": "2"}]})";
        QTest::newRow("malformed") << int(Fault::Kind::Malformed) << 200 << "{}";
        // Nothing is answered here, but the body column is still parsed for each row, and empty
        // text would throw.
        QTest::newRow("time-out") << int(Fault::Kind::Stall) << 0 << "{}";
    }
    void badListRepliesGiveAnEmptyList()
    {
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QString, body);
        bo->failNext(QStringLiteral("GET"), InvoiceRepository::invoiceListPath,
                     Fault{.kind = Fault::Kind(kind), .status = status, .body = Json::parse(body.toStdString())});
        QVERIFY(list(true).isEmpty());
        QCOMPARE(list(true).size(), 2); // the next call is served again
    }

    void creditPaymentsReachTheBackOfficeOnce()
    {
        // "discount" is money off what is left, beside the amount.
        const InvoiceRepository repo(bo.session);
        // Posts a body with no row to check it against, so amounts that are too large reach the
        // back office and its 422 can be seen. 502 is the invoice at index 1 of the credit list.
        const auto pay = [&repo](double amount, double discount) {
            CreditPaymentDTO p{502, 2, 11, amount, discount, CreditPaymentDTO::timestamp(QDateTime::currentDateTime()), 31};
            return await(repo.payCredit(p.toJson()));
        };
        // 20.30 left, paid as 10.10, then 5.10 and half of the 10.20 left: settled exactly.
        const CreditInvoice open = list(true)[1];
        const CreditPaymentDTO first
            = CreditPaymentDTO::of(open, 2, 11, QStringLiteral("10.10"), QStringLiteral(""), QDateTime::currentDateTime(), 31);
        auto reply = await(repo.payCredit(first, open));
        QCOMPARE(reply->status, 200);
        QVERIFY(reply->body["message"] == Json("Payment saved successfully"));
        QCOMPARE(pay(5.11, 5.10)->status, 422); // 5.11 + 5.10 is more than what is left
        // The discount counts against the rest even with no amount: 10.21 is 0.01 over the 10.20
        // left.
        QCOMPARE(pay(0, 10.21)->status, 422);
        // 5.10 + 5.10 = 10.20 fits to the last hundredth, which also shows that the two refused
        // payments booked nothing.
        QCOMPARE(pay(5.10, 5.10)->status, 200);
        const CreditInvoice settled = CreditInvoice::fromJson(bo->data(QStringLiteral("credit_invoices"))[1]);
        // Status 1 is not among the 0,3 the credit list asks for, so a settled invoice is outside
        // that list.
        QCOMPARE(settled.paymentStatus, std::optional<qint64>(1));
        QCOMPARE(settled.wantedAmount->value(), 0.0);
        // A refusal is the caller's to show: the reply comes back as it is.
        reply = pay(0.01, 0);
        QCOMPARE(reply->status, 422);
        QVERIFY(reply->body["message"].is_string());

        // Checked before sending: what is left is 0.00 now.
        bo->clearRequests();
        // Has to be read anew: the earlier row still says 20.30 is due, and 0.01 would pass
        // against it.
        const CreditInvoice row = CreditInvoice::fromJson(bo->data(QStringLiteral("credit_invoices"))[1]);
        const auto refused = repo.payCredit(
            CreditPaymentDTO::of(row, 2, 11, QStringLiteral("0.01"), QString(), QDateTime::currentDateTime(), 31), row);
        QCOMPARE(failureOf(refused), CreditPaymentDTO::moreThanDue);
        QVERIFY(requests(InvoiceRepository::payCreditPath).isEmpty());

        setOnline(false);
        QVERIFY(!pay(1, 0));
        QVERIFY(requests(InvoiceRepository::payCreditPath).isEmpty());
        setOnline(true);

        // No answer: none, after a single post (it may have landed).
        bo->failNext(QStringLiteral("POST"), InvoiceRepository::payCreditPath, Fault{.kind = Fault::Kind::Stall, .status = 0, .body = {}}, 3);
        // Three stalls are queued though one post is expected: a resend would stall too and show
        // in the count below. A resend could book the same payment twice.
        QVERIFY(!pay(1, 0));
        QCOMPARE(requests(InvoiceRepository::payCreditPath).size(), 1);
    }

    // dialogs and toasts gather keys over the whole case, so each later check counts what came
    // before as well.
    void couponCheck()
    {
        QStringList dialogs;
        QStringList toasts;
        InvoiceFeedback feedback;
        feedback.errorDialog = [&dialogs](const QString &key) { dialogs << key; };
        feedback.toast = [&toasts](const QString &key) { toasts << key; };
        const InvoiceRepository repo(bo.session, feedback);

        const auto valid = await(repo.applyCoupon(QStringLiteral("SAVE10")));
        QCOMPARE(valid->status->value(), 1.0);
        QCOMPARE(valid->code->notAllowProducts, QList<qint64>({105}));
        // No Init is passed to applyCoupon(), so the 7 comes from the session. The key is "store"
        // here, but "stores" in the credit list.
        QCOMPARE(query(requests(InvoiceRepository::checkCodePath).constLast()), QStringLiteral("code=SAVE10&store=7"));
        // A 404 with a JSON body is still an answer: no terms, status 0.
        const auto unknown = await(repo.applyCoupon(QStringLiteral("NOPE")));
        QVERIFY(unknown && !unknown->code);
        QCOMPARE(unknown->status->value(), 0.0);
        QCOMPARE(await(repo.applyCoupon(QStringLiteral("OLD2020")))->message, std::optional<QString>("Coupon expired"));
        QVERIFY(dialogs.isEmpty());

        bo->failNext(QStringLiteral("GET"), InvoiceRepository::checkCodePath, Fault{.kind = Fault::Kind::Malformed, .status = 200, .body = {}});
        QVERIFY(!await(repo.applyCoupon(QStringLiteral("SAVE10"))));
        bo->failNext(QStringLiteral("GET"), InvoiceRepository::checkCodePath,
                     Fault{.kind = Fault::Kind::Status, .status = 200, .body = Json{{"code", {{"stores", {7}}}}}});
        // Readable JSON this time, but the terms hold nothing except stores [7]; that is treated
        // like a body that cannot be read.
        QVERIFY(!await(repo.applyCoupon(QStringLiteral("SAVE10"))));
        QCOMPARE(dialogs, QStringList({InvoiceRepository::errorDialogDefault, InvoiceRepository::errorDialogDefault}));

        QVERIFY(toasts.isEmpty());

        // No answer at all, or no network: the cashier is told the coupon
        // cannot be checked now (a notice, not an error).
        // (Qt may send a dropped GET again by itself: every try is dropped.)
        bo->failNext(QStringLiteral("GET"), InvoiceRepository::checkCodePath, Fault{.kind = Fault::Kind::Drop}, 5);
        QVERIFY(!await(repo.applyCoupon(QStringLiteral("SAVE10"))));
        // Removes what is left of the five queued drops, so that later calls do not meet them.
        bo->clearFaults();
        bo->clearRequests();
        setOnline(false);
        QVERIFY(!await(repo.applyCoupon(QStringLiteral("SAVE10"))));
        // Still the two from the bad bodies: losing the connection adds toasts and no dialog.
        QCOMPARE(dialogs.size(), 2);
        QCOMPARE(toasts, QStringList({InvoiceRepository::couponNeedsConnection, InvoiceRepository::couponNeedsConnection}));
        // Requests were cleared just before going offline, so an empty list shows that the check
        // ends before anything is sent.
        QVERIFY(requests(InvoiceRepository::checkCodePath).isEmpty());
    }

    // A load ends in one of three ways here: the list is stored and returned, an empty list comes
    // back with the cache untouched, or the call fails with the cache untouched.
    void charitiesAreLoadedAndCached()
    {
        QVERIFY(!CharitiesRepo::getCachedCharities(bo.session.store()));
        const QList<Charity> loaded = await(CharitiesRepo::getCharities(bo.session));
        QCOMPARE(loaded.size(), 3);
        QCOMPARE(CharitiesRepo::getCachedCharities(bo.session.store())->at(1).accountId->value(), 602.0);

        // Another status: empty, and the cache stays.
        bo.answerNext(QStringLiteral("GET"), CharitiesRepo::path, 500, Json{{"message", "Server Error"}});
        QVERIFY(await(CharitiesRepo::getCharities(bo.session)).isEmpty());
        QCOMPARE(CharitiesRepo::getCachedCharities(bo.session.store())->size(), 3);
        // An unreadable 200 reply or a dropped request fails and changes nothing.
        bo.answerNext(QStringLiteral("GET"), CharitiesRepo::path, 200, Json{{"charities", {{{"id", "x"}}}}});
        QVERIFY(failureOf(CharitiesRepo::getCharities(bo.session)).startsWith(QStringLiteral("data format error")));
        bo->failNext(QStringLiteral("GET"), CharitiesRepo::path, Fault{.kind = Fault::Kind::Malformed, .status = 200, .body = {}});
        QVERIFY(!failureOf(CharitiesRepo::getCharities(bo.session)).isEmpty());
        QCOMPARE(CharitiesRepo::getCachedCharities(bo.session.store())->size(), 3);

        // A 200 without "charities" empties the cache.
        bo.answerNext(QStringLiteral("GET"), CharitiesRepo::path, 200, Json{{"status", 1}});
        QVERIFY(await(CharitiesRepo::getCharities(bo.session)).isEmpty());
        // The stored text is an empty array, yet the next line gets no value: callers cannot tell
        // an emptied cache from one never filled.
        QCOMPARE(bo.store.getData(StorageKeys::charities).toString(), QStringLiteral("[]"));
        QVERIFY(!CharitiesRepo::getCachedCharities(bo.session.store()));

        // A stored value of another form fails.
        QCOMPARE(await(CharitiesRepo::getCharities(bo.session)).size(), 3);
        bo.store.saveData(StorageKeys::charities, QStringLiteral(R"({"text": "x"})"));
        // The object was written past the repository. Reading it throws, whereas an empty cache
        // just gives an empty optional.
        QVERIFY_THROWS_EXCEPTION(DataFormatError, CharitiesRepo::getCachedCharities(bo.session.store()));
    }
};

// Runs on QCoreApplication, so no display is needed while the event loop still serves the network.
// The moc include below is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestListRepositories)
#include "tst_list_repositories.moc"
