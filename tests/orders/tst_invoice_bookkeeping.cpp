// The invoice bookkeeping kept in the local store: numbers, suspended carts,
// switches and print settings, and what signing out clears (never the
// offline queue's sales).
#include <QLoggingCategory>
#include <QTest>

#include "../queue/queue_test_support.h"
#include "core/repository/customers_repository.h"
#include "core/repository/shifts_repository.h"
#include "core/repository/tables_repository.h"
#include "core/session/session.h"

using namespace queue_test;

namespace {

PendingInvoice cart(double total, const QString &invoiceNo = QString())
{
    PendingInvoice p;
    p.customer = Customer::fromJson(Json{{"id", 3}});
    p.products = {Product::fromJson(Json::parse(R"({"id": 1, "price": 10, "count": 2})"))};
    p.counters = {2.0};
    p.total = QString::number(total, 'f', 2).toStdString();
    p.date = QStringLiteral("2026-01-02 10:00:00.000");
    p.status = true;
    p.invoiceNo = invoiceNo;
    return p;
}

QList<QString> totals(const QList<PendingInvoice> &carts)
{
    QList<QString> out;
    for (const PendingInvoice &c : carts)
        out << QString::fromStdString(c.total.get<std::string>());
    return out;
}

} // namespace

class TestInvoiceBookkeeping : public QObject
{
    Q_OBJECT
    std::unique_ptr<QueueFixture> fx;

    void signInShift(qint64 shift)
    {
        UserModel cashier;
        cashier.storeId = 7;
        cashier.user = User{};
        cashier.user->id = 1;
        cashier.user->shiftId = shift;
        fx->session.user = cashier;
    }

    // Stores table 2 holding order 501, the shift so far (100.00 opening
    // cash, 80.00 sold, 50.00 of it cash) and customers 3 and 4 with 40
    // points each; returns the sale that pays order 501: 23.00 of shift 44,
    // 8.00 cash and 15 of customer 3's points.
    Invoice tableSaleOfShift44()
    {
        TablesRepository(fx->session).saveTables({Table::fromJson(fx->bo->data(QStringLiteral("tables"))[1])});
        ShiftsRepository(fx->session).saveSales(Sales{.openCash = Money::of(100), .cashSales = Money::of(50), .totalSales = Money::of(80), .totalCashBox = Money::of(150)});
        if (!CustomersRepository(fx->session)
                 .saveCustomers({Customer::fromJson(Json{{"id", 3}, {"points", 40}}), Customer::fromJson(Json{{"id", 4}, {"points", 40}})}))
            qFatal("the customers could not be stored");
        Invoice paid = sale(1);
        paid.orderId = 501;
        paid.tableId = 2;
        paid.points = 15;
        paid.payments = QList<Payments>{Payments{Money::of(8.0), QStringLiteral("2"), QStringLiteral("7")},
                                        Payments{Money::of(15.0), QStringLiteral("16"), QStringLiteral("9")}};
        return paid;
    }

    // What the till stored of tableSaleOfShift44()'s sale: booked (order 501
    // paid, table 2 free here and at the back office, customer 3 at 25
    // points) or not, and in the shift's totals or not; never twice.
    void expectBooked(bool booked, bool tallied)
    {
        const Sales tally = ShiftsRepository(fx->session).getCachedSales().value_or(Sales{});
        QCOMPARE(tally.totalSales.toDouble(), tallied ? 103.0 : 80.0);
        QCOMPARE(tally.cashSales.toDouble(), tallied ? 58.0 : 50.0);
        QCOMPARE(tally.totalCashBox.toDouble(), tallied ? 158.0 : 150.0);
        const TablesRepository tables(fx->session);
        QCOMPARE(tables.isOrderPaid(501), booked);
        QCOMPARE(!tables.getCachedTables()->at(0).order, booked);
        QTest::qWait(200);
        QTRY_COMPARE(fx->bo->requestsTo(QStringLiteral("/api/menu-tables/empty-table/2")).size(), booked ? 1 : 0);
        const CustomersRepository customers(fx->session);
        const auto pointsOf = [&customers](qint64 id) {
            for (const Customer &c : customers.getCachedCustomers().value_or(QList<Customer>{}))
                if (c.id == id)
                    return c.points.value();
            return -1.0;
        };
        QTRY_COMPARE(pointsOf(3), booked ? 25.0 : 40.0);
        QCOMPARE(pointsOf(4), 40.0);
    }

private Q_SLOTS:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("zorvi.network.debug=false")); }
    void init() { fx = std::make_unique<QueueFixture>(); }
    void cleanup() { fx.reset(); }

    void nothingStoredGivesTheDefaults()
    {
        InvoiceRepository repo{fx->session};
        QVERIFY(!repo.getInvoiceNo());
        QCOMPARE(repo.getOrderNo(), 0);
        QVERIFY(repo.getPendingInvoices().isEmpty());
        QCOMPARE(repo.getInvoiceSettings(), QList<bool>(14, false));
        QCOMPARE(repo.getPaperSize(), PaperSize::mm58);
        QCOMPARE(repo.getPrintCount(), 1);
    }

    void nextInvoiceNumber_data()
    {
        QTest::addColumn<QString>("stored"); // "" = nothing stored
        QTest::addColumn<QString>("server"); // "" = none
        QTest::addColumn<QString>("next");
        QTest::newRow("leading zeros") << "inv-007" << "" << "inv-8";
        QTest::newRow("no dash") << "41" << "" << "42";
        QTest::newRow("stored ahead of the server") << "A-95" << "A-90" << "A-96";
        QTest::newRow("stored behind the server") << "A-5" << "A-90" << "A-91";
        QTest::newRow("server when none stored") << "" << "S-9" << "S-10";
        QTest::newRow("first number") << "" << "" << "inv-1";
    }
    void nextInvoiceNumber()
    {
        QFETCH(QString, stored);
        QFETCH(QString, server);
        QFETCH(QString, next);
        InvoiceRepository repo{fx->session};
        if (!stored.isEmpty())
            repo.saveInvoiceNo(stored);
        const auto serverLast = server.isEmpty() ? std::nullopt : std::optional<QString>(server);
        QCOMPARE(repo.takeNextInvoiceNo(serverLast), next);
        // Taken numbers are stored: a new repository continues from there.
        QCOMPARE(InvoiceRepository(fx->session).getInvoiceNo(), next);
    }

    void orderCounterCountsUpAndResets()
    {
        InvoiceRepository repo{fx->session};
        repo.incrementOrderNo();
        repo.incrementOrderNo();
        QCOMPARE(repo.getOrderNo(), 2);
        repo.resetOrderNo();
        QCOMPARE(repo.getOrderNo(), 0);
        repo.incrementOrderNo();
        QCOMPARE(repo.getOrderNo(), 1);
    }

    void invoiceSwitches()
    {
        InvoiceRepository repo{fx->session};
        fx->store.saveData(StorageKeys::invoiceSettings, QStringLiteral("[]"));
        QCOMPARE(repo.getInvoiceSettings(), QList<bool>(14, false));

        QList<bool> on(14, false);
        on[7] = on[11] = true;
        QVERIFY(repo.saveInvoiceSettings(on));
        QCOMPARE(fx->store.getText(StorageKeys::invoiceSettings),
                 QStringLiteral("[false, false, false, false, false, false, false, true, false, false, false, true, "
                                "false, false]"));
        QCOMPARE(InvoiceRepository(fx->session).getInvoiceSettings(), on);

        // A short list still gives 14 switches (readers index up to 13).
        fx->store.saveData(StorageKeys::invoiceSettings, QStringLiteral("[true]"));
        QList<bool> first(14, false);
        first[0] = true;
        QCOMPARE(repo.getInvoiceSettings(), first);

        for (const char *bad : {"not json", "[1, 0]", "{}"}) {
            fx->store.saveData(StorageKeys::invoiceSettings, QString::fromLatin1(bad));
            QVERIFY_THROWS_EXCEPTION(DataFormatError, repo.getInvoiceSettings());
        }
    }

    void paperSize_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<PaperSize>("size");
        QTest::newRow("0 is A4") << qint64(0) << PaperSize::a4;
        QTest::newRow("3 is 80 mm") << qint64(3) << PaperSize::mm80;
        QTest::newRow("1 is 58 mm") << qint64(1) << PaperSize::mm58;
        QTest::newRow("2 is 58 mm") << qint64(2) << PaperSize::mm58;
        QTest::newRow("5 is 58 mm") << qint64(5) << PaperSize::mm58;
    }
    void paperSize()
    {
        QFETCH(qint64, stored);
        QFETCH(PaperSize, size);
        InvoiceRepository repo{fx->session};
        fx->store.saveData(StorageKeys::paperSize, QVariant::fromValue(stored));
        QCOMPARE(repo.getPaperSize(), size);
        QVERIFY(repo.savePaperSize(size));
        QCOMPARE(fx->store.getInt(StorageKeys::paperSize, -1), InvoiceRepository::storedPaperSize(size));
        QCOMPARE(repo.getPaperSize(), size);
    }

    void printCount()
    {
        InvoiceRepository repo{fx->session};
        QVERIFY(repo.savePrintCount(3));
        QCOMPARE(InvoiceRepository(fx->session).getPrintCount(), 3);
    }

    void suspendedCartOfflineIsStoredWithoutARequest()
    {
        setOnline(false);
        InvoiceRepository repo{fx->session};
        QVERIFY(repo.savePendingInvoices(cart(23)));
        QVERIFY(repo.savePendingInvoices(cart(40)));
        QCOMPARE(totals(InvoiceRepository(fx->session).getPendingInvoices()), (QList<QString>{"23.00", "40.00"}));
        QTest::qWait(50);
        QVERIFY(fx->bo->requestsTo(InvoiceRepository::syncOrdersPath).isEmpty());
    }

    void suspendedCartOnlineIsReportedInItsSaleForm()
    {
        QVERIFY(InvoiceRepository(fx->session).savePendingInvoices(cart(23)));
        QTRY_COMPARE(fx->bo->requestsTo(InvoiceRepository::syncOrdersPath).size(), 1);
        const Json posted = fx->bo->requestsTo(InvoiceRepository::syncOrdersPath)[0].json;
        QCOMPARE(posted["coming_from"].get<std::string>(), std::string("POS"));
        QCOMPARE(posted["customer_id"].get<qint64>(), 3);
        QCOMPARE(posted["total"].get<double>(), 20.0);
        QCOMPARE(InvoiceRepository(fx->session).getPendingInvoices().size(), 1);
    }

    void resumingOneOfTwoSameNumberedCartsRemovesOnlyThatOne()
    {
        setOnline(false);
        InvoiceRepository repo{fx->session};
        repo.savePendingInvoices(cart(23));
        repo.savePendingInvoices(cart(40));
        const QList<PendingInvoice> stored = repo.getPendingInvoices();
        QVERIFY(stored[0] == stored[1]); // both carry the empty number
        QCOMPARE(totals(repo.removePendingInvoice(stored[1])), QList<QString>{"23.00"});
        QCOMPARE(totals(InvoiceRepository(fx->session).getPendingInvoices()), QList<QString>{"23.00"});
        // A cart no longer stored removes nothing.
        QCOMPARE(totals(repo.removePendingInvoice(stored[1])), QList<QString>{"23.00"});
        QVERIFY(repo.removePendingInvoice(stored[0]).isEmpty());
        QVERIFY(InvoiceRepository(fx->session).getPendingInvoices().isEmpty());
    }

    // A stored cart whose counts are no counts (not a number, or none a
    // cart line can hold) is counted as unreadable and kept as stored.
    void anUnreadableSuspendedCartIsReportedAndKept_data()
    {
        QTest::addColumn<QByteArray>("counter");
        QTest::newRow("not a number") << QByteArray(R"("x")");
        QTest::newRow("-5") << QByteArray("-5");
        QTest::newRow("0") << QByteArray("0");
        QTest::newRow("10^7") << QByteArray("1e7");
    }
    void anUnreadableSuspendedCartIsReportedAndKept()
    {
        QFETCH(QByteArray, counter);
        setOnline(false);
        const Json broken = Json::parse(R"({"customer": {"id": 3}, "products": [{"id": 1, "price": 10}], "counters": [)"
                                        + counter.toStdString() + "]}");
        fx->store.saveData(StorageKeys::pendingInvoice, QString::fromStdString(Json::array({broken}).dump()));
        InvoiceRepository repo{fx->session};
        QVERIFY(repo.getPendingInvoices().isEmpty());
        QCOMPARE(repo.unreadablePendingInvoices(), 1);

        // Parking and restoring go on around it; the entry stays as it was stored.
        QVERIFY(repo.savePendingInvoices(cart(23)));
        QVERIFY(repo.savePendingInvoices(cart(40)));
        const QList<PendingInvoice> stored = repo.getPendingInvoices();
        QCOMPARE(totals(stored), (QList<QString>{"23.00", "40.00"}));
        QCOMPARE(repo.unreadablePendingInvoices(), 1);
        QCOMPARE(totals(repo.removePendingInvoice(stored[0])), QList<QString>{"40.00"});
        const Json kept = Json::parse(fx->store.getText(StorageKeys::pendingInvoice).toStdString());
        QCOMPARE(kept.size(), size_t(2));
        QCOMPARE(kept[0].dump(), broken.dump());
    }

    void aStoredTextThatIsNoListIsNotOverwritten()
    {
        setOnline(false);
        const QString broken = QStringLiteral(R"({"customer": {"id": 3}})");
        fx->store.saveData(StorageKeys::pendingInvoice, broken);
        InvoiceRepository repo{fx->session};
        QVERIFY_THROWS_EXCEPTION(DataFormatError, repo.getPendingInvoices());
        QVERIFY(!repo.savePendingInvoices(cart(23)));
        QCOMPARE(fx->store.getText(StorageKeys::pendingInvoice), broken);
    }

    // What a paid sale books on the till is booked where the sale is sent,
    // with no window left to do it: posted or queued, its table's order is
    // remembered as paid, its stored table is free and is freed on the back
    // office, the points it spent leave the stored customer, and it joins
    // the stored shift totals once (a queued sale uploaded later adds
    // nothing more), unless another shift is signed in by then. A sale the
    // back office refused books nothing.
    void aPaidSaleIsBookedWhereItIsSent_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("signedInShift"); // 0: the cashier signed out
        QTest::addColumn<bool>("booked");
        QTest::addColumn<bool>("tallied");
        QTest::newRow("posted") << 200 << qint64(44) << true << true;
        QTest::newRow("queued after a 503, uploaded later") << 503 << qint64(44) << true << true;
        QTest::newRow("refused") << 422 << qint64(44) << false << false;
        QTest::newRow("posted after the cashier signed out") << 200 << qint64(0) << true << true;
        QTest::newRow("posted after another shift opened") << 200 << qint64(45) << true << false;
    }
    void aPaidSaleIsBookedWhereItIsSent()
    {
        QFETCH(int, status);
        QFETCH(qint64, signedInShift);
        QFETCH(bool, booked);
        QFETCH(bool, tallied);
        if (signedInShift)
            signInShift(signedInShift);
        const Invoice paid = tableSaleOfShift44();
        if (status != 200)
            fx->bo->failNext(QStringLiteral("POST"), InvoiceRepository::invoicePath,
                             BackOffice::Fault{.status = status, .body = Json{{"message", "The sale is refused."}}});
        (void)await(InvoiceRepository(fx->session).sendInvoice(paid));
        if (status == 503) {
            await(InvoiceRepository(fx->session).syncInvoices());
            QCOMPARE(fx->storedNumbers(), QStringList{saleNo(1)});
        }
        expectBooked(booked, tallied);
    }

    // A sale waiting among the refused sales and sent again from there is
    // booked once: a card sale the back office refused at its checkout was
    // never booked, and is when it goes again; a queued sale the sync
    // refused was booked when it was queued, and is not booked twice.
    void aRefusedSaleSentAgainIsBookedOnce_data()
    {
        QTest::addColumn<bool>("refusedAtCheckout");
        QTest::newRow("card sale refused at its checkout") << true;
        QTest::newRow("queued sale refused by the sync") << false;
    }
    void aRefusedSaleSentAgainIsBookedOnce()
    {
        QFETCH(bool, refusedAtCheckout);
        signInShift(44);
        Invoice paid = tableSaleOfShift44();
        paid.approvalCode = QStringLiteral("A7731"); // its card is charged
        fx->bo->data(QStringLiteral("refused_invoice_nos")) = Json::array({saleNo(1).toStdString()});
        if (!refusedAtCheckout)
            fx->bo->failNext(QStringLiteral("POST"), InvoiceRepository::invoicePath, BackOffice::Fault{.status = 503});
        (void)await(InvoiceRepository(fx->session).sendInvoice(paid));
        if (!refusedAtCheckout)
            await(InvoiceRepository(fx->session).syncInvoices());
        const QList<RefusedInvoice> refused = InvoiceRepository(fx->session).getRefusedInvoices();
        QCOMPARE(refused.size(), 1);
        expectBooked(!refusedAtCheckout, !refusedAtCheckout);
        if (QTest::currentTestFailed())
            return;

        fx->bo->data(QStringLiteral("refused_invoice_nos")) = Json::array();
        QVERIFY(await(InvoiceRepository(fx->session).retryRefusedInvoice(refused[0].id)));
        QCOMPARE(fx->storedNumbers(), QStringList{saleNo(1)});
        QVERIFY(InvoiceRepository(fx->session).getRefusedInvoices().isEmpty());
        expectBooked(true, true);
    }

    void signOutKeepsQueuedSales()
    {
        setOnline(false);
        QVERIFY(await(InvoiceRepository(fx->session).sendInvoice(sale(1))).queued());
        QVERIFY(await(InvoiceRepository(fx->session).sendInvoice(sale(2))).queued());
        InvoiceRepository repo{fx->session};
        repo.saveInvoiceNo(QStringLiteral("INV-00002"));
        repo.savePendingInvoices(cart(23));
        repo.incrementOrderNo();

        QCOMPARE(repo.clearInvoicesData(), qsizetype(2));
        QVERIFY(!repo.getInvoiceNo());
        // The number given out last is not forgotten: the next one follows it,
        // whatever older number the start-up data reports.
        QCOMPARE(InvoiceRepository(fx->session).highestUsedInvoiceNo(QStringLiteral("INV-1")), QStringLiteral("INV-00002"));
        QVERIFY(repo.getPendingInvoices().isEmpty());
        QVERIFY(!fx->store.getData(StorageKeys::todayInvoices).isValid());
        QCOMPARE(repo.getOrderNo(), 1); // opening a shift resets it, not signing out
        QCOMPARE(invoiceNumbers(repo.getCachedInvoices()), range(1, 2));

        // The next session uploads them.
        setOnline(true);
        await(InvoiceRepository(fx->session).syncInvoices());
        QCOMPARE(fx->storedNumbers(), range(1, 2));
        QCOMPARE(InvoiceRepository(fx->session).takeNextInvoiceNo(QStringLiteral("INV-00001")), QStringLiteral("INV-3"));
    }

    // The program died after a sale was journaled and before its number was
    // noted as given out: the journal holds it, and the next start counts it
    // (queued, being charged, refused or in today's list alike).
    void journaledNumbersHoldAfterAStart()
    {
        InvoiceRepository repo{fx->session};
        repo.saveInvoiceNo(QStringLiteral("inv-5"));
        QVERIFY(fx->store.appendToList(StorageKeys::invoice, QStringLiteral(R"({"invoice_no": "inv-7"})")));
        QVERIFY(fx->store.appendToList(StorageKeys::chargingInvoices, QStringLiteral(R"({"invoice_no": "inv-9"})")));
        QVERIFY(fx->store.appendToList(StorageKeys::refusedInvoices,
                                              QStringLiteral(R"({"message": "m", "invoice": {"invoice_no": "inv-8"}})")));
        QVERIFY(fx->store.appendToList(StorageKeys::todayInvoices, QStringLiteral(R"({"invoice_no": "shop-3"})")));
        InvoiceRepository(fx->session).noteJournaledNumbers();
        QCOMPARE(repo.takeNextInvoiceNo(), QStringLiteral("inv-10"));
        QCOMPARE(InvoiceRepository(fx->session).highestUsedInvoiceNo(QStringLiteral("shop-1")), QStringLiteral("shop-3"));
    }

    void signOutWithAnEmptyQueueRemovesIt()
    {
        fx->store.saveData(StorageKeys::invoice, QStringLiteral("[]"));
        QCOMPARE(InvoiceRepository(fx->session).clearInvoicesData(), qsizetype(0));
        QVERIFY(!fx->store.getData(StorageKeys::invoice).isValid());
    }

    void signOutKeepsAnUnreadableQueue()
    {
        fx->store.saveData(StorageKeys::invoice, QStringLiteral("{broken"));
        QVERIFY(!InvoiceRepository(fx->session).clearInvoicesData());
        QCOMPARE(fx->store.getData(StorageKeys::invoice).toString(), QStringLiteral("{broken"));
    }
};

QTEST_GUILESS_MAIN(TestInvoiceBookkeeping)
#include "tst_invoice_bookkeeping.moc"
