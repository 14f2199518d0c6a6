// Sending sales, the offline queue and its synchronisation, against the TLS
// back office: a paid sale is accepted or queued, never lost and never doubled.
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include "core/model/coupon.h"
#include "faulty_disk.h"
#include "manual_clock.h"
#include "queue_test_support.h"
#include "routes_invoices.h"
#include "core/session/session.h"

using namespace queue_test;
using Fault = BackOffice::Fault;

class TestInvoiceQueue : public QObject
{
    Q_OBJECT
    std::unique_ptr<QueueFixture> fx;

    SentInvoice send(const Invoice &s) const { return await(InvoiceRepository(fx->session).sendInvoice(s)); }
    QStringList queued() const { return invoiceNumbers(InvoiceRepository(fx->session).getCachedInvoices()); }
    QStringList today() const
    {
        return invoiceNumbers(InvoiceRepository(fx->session).getCachedInvoices(StorageKeys::todayInvoices));
    }
    // The sale numbers a restart after a power cut would find under key.
    QStringList afterPowerCut(const QString &key) const
    {
        QStringList out;
        for (const QString &item : FaultyDisk::listAfterPowerCut(fx->storeFile, key))
            out << QString::fromStdString(Json::parse(item.toStdString()).value("invoice_no", std::string("?")));
        return out;
    }
    // The HTTP client sends a request again by itself when the connection
    // closes before any answer, so a drop has to last for its retries.
    static int faultCount(int fault) { return fault == int(Fault::Kind::Drop) ? 10 : 1; }
    void queueOffline(int from, int to) const
    {
        setOnline(false);
        for (int n = from; n <= to; ++n)
            QVERIFY(send(sale(n)).queued());
        setOnline(true);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The sale's JSON is logged at debug level; keep the test log readable.
        QLoggingCategory::setFilterRules(QStringLiteral("zorvi.network.debug=false"));
        FaultyDisk::install(LocalStore::sqliteVfs);
    }
    void init()
    {
        // Short enough for the stalled replies below, long enough for a loaded machine.
        qputenv("ZORVI_REPLY_TIMEOUT_MS", "3000");
        fx = std::make_unique<QueueFixture>();
    }
    void cleanup()
    {
        FaultyDisk::heal();
        fx.reset();
        qunsetenv("ZORVI_REPLY_TIMEOUT_MS");
    }

    void offlineSaleIsQueuedAndListed()
    {
        setOnline(false);
        const SentInvoice sent = send(sale(1));
        QVERIFY(sent.queued());
        QVERIFY(!sent.sale.zatcaQR);
        QCOMPARE(queued(), range(1, 1));
        QCOMPARE(today(), range(1, 1));
        QVERIFY(fx->bo->requestsTo(InvoiceRepository::invoicePath).isEmpty());
        // The queue holds the very JSON of the sale, under the key's list form.
        const Json stored = Json::parse(fx->store.getData(StorageKeys::invoice).toString().toStdString());
        QCOMPARE(stored.size(), size_t(1));
        QCOMPARE(stored[0]["invoice_no"].get<std::string>(), saleNo(1).toStdString());
    }

    void acceptedSaleCarriesTheServersQrText()
    {
        const SentInvoice sent = send(sale(1));
        QVERIFY(sent.accepted());
        QVERIFY(sent.model && sent.model->invoice() && sent.model->invoice()->url());
        const QString qr = QString::fromStdString(fx->bo->data("invoices")[0]["new_qr"].get<std::string>());
        QVERIFY(qr.contains(QLatin1Char(',')));
        QCOMPARE(sent.sale.zatcaQR, qr.section(QLatin1Char(','), -1));
        QCOMPARE(queued(), QStringList());
        QCOMPARE(today(), range(1, 1));
        QCOMPARE(InvoiceRepository(fx->session).getCachedInvoices(StorageKeys::todayInvoices)[0].zatcaQR, sent.sale.zatcaQR);
        QCOMPARE(fx->storedNumbers(), range(1, 1));
    }

    // What the checkout gets for each kind of answer, and where the sale ends up.
    void sendOutcomes_data()
    {
        QTest::addColumn<int>("fault");   // -1: none
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("badSale");
        QTest::addColumn<QString>("outcome"); // accepted / refused / queued
        QTest::addColumn<QString>("message");
        const int none = -1;
        QTest::newRow("422 refusal with message") << none << 0 << true << "refused" << "The given data was invalid.";
        // A 5xx proves nothing either way (the back office may have stored it).
        QTest::newRow("500 with a message") << int(Fault::Kind::Status) << 500 << false << "queued" << "";
        QTest::newRow("422 without a message") << int(Fault::Kind::Status) << 422 << false << "queued" << "";
        QTest::newRow("401 is no reply") << int(Fault::Kind::Status) << 401 << false << "queued" << "";
        QTest::newRow("time-out") << int(Fault::Kind::Stall) << 0 << false << "queued" << "";
        QTest::newRow("dropped after the body") << int(Fault::Kind::Drop) << 0 << false << "queued" << "";
        // A captive portal's page proves nothing: the sale is kept.
        QTest::newRow("200 with an HTML page") << int(Fault::Kind::Ok2xxGarbage) << 0 << false << "queued" << "";
        QTest::newRow("200 with a JSON list") << int(Fault::Kind::Status) << 200 << false << "queued" << "";
        QTest::newRow("201 with a JSON object") << int(Fault::Kind::Status) << 201 << false << "accepted" << "";
    }
    void sendOutcomes()
    {
        QFETCH(int, fault);
        QFETCH(int, status);
        QFETCH(bool, badSale);
        QFETCH(QString, outcome);
        QFETCH(QString, message);
        if (fault >= 0)
            fx->bo->failNext(QStringLiteral("POST"), InvoiceRepository::invoicePath,
                             Fault{.kind = Fault::Kind(fault), .status = status,
                                   .body = QString::fromLatin1(QTest::currentDataTag()).contains("JSON list")
                                       ? Json::array({1, 2})
                                   : QString::fromLatin1(QTest::currentDataTag()).contains("with a message")
                                       ? Json{{"message", "Server Error"}}
                                       : Json::object()},
                             faultCount(fault));
        Invoice s = sale(1);
        if (badSale)
            s.products = QList<Product>{}; // the back office refuses a sale without lines

        const SentInvoice sent = send(s);
        QCOMPARE(sent.queued(), outcome == "queued");
        QCOMPARE(sent.accepted(), outcome == "accepted");
        QCOMPARE(sent.refused(), outcome == "refused");
        if (sent.refused())
            QCOMPARE(sent.refusalMessage(), message);
        QVERIFY(!sent.sale.zatcaQR); // no readable QR text came back in any of these
        QCOMPARE(queued(), outcome == "queued" ? range(1, 1) : QStringList());
        // Only accepted or queued sales are today's sales (and a sale made
        // before midnight is yesterday's once the slow answers pass it).
        const bool stillToday = QDateTime::fromString(s.invoiceDate.value_or(QString()), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).date()
                                == QDate::currentDate();
        QCOMPARE(today(), outcome == "refused" || !stillToday ? QStringList() : range(1, 1));
    }

    // The sale is on disk, queued under its number, before its post leaves:
    // while the post hangs it is queued and listed, a sync leaves it to the
    // post, and the unanswered post keeps it queued.
    void saleIsJournaledBeforeItsPostLeaves()
    {
        fx->bo->failNext(QStringLiteral("POST"), InvoiceRepository::invoicePath, Fault{.kind = Fault::Kind::Stall, .status = 0, .body = {}});
        QFuture<SentInvoice> sending = InvoiceRepository(fx->session).sendInvoice(sale(1));
        QTRY_COMPARE(fx->bo->requestsTo(InvoiceRepository::invoicePath).size(), 1);
        QCOMPARE(queued(), range(1, 1));
        QCOMPARE(today(), range(1, 1));
        QVERIFY(InvoiceRepository(fx->session).isBeingSent(saleNo(1)));
        await(InvoiceRepository(fx->session).syncInvoices());
        QVERIFY(fx->bo->requestsTo(InvoiceRepository::syncPath).isEmpty());
        QVERIFY(await(sending).queued());
        QVERIFY(!InvoiceRepository(fx->session).isBeingSent(saleNo(1)));
        QCOMPARE(queued(), range(1, 1));
        await(InvoiceRepository(fx->session).syncInvoices());
        QCOMPARE(fx->storedNumbers(), range(1, 1));
        QCOMPARE(queued(), QStringList());
        QCOMPARE(today(), range(1, 1));
    }

    // A post whose reply was lost is queued; uploading it later does not make
    // a second sale on the back office.
    void retriedSaleIsNotDoubled()
    {
        QVERIFY(send(sale(1)).accepted());
        // The same sale again, as if its reply had been lost and it was queued.
        setOnline(false);
        QVERIFY(send(sale(1)).queued());
        setOnline(true);
        Feedback fb;
        await(InvoiceRepository(fx->session, fb.sinks()).syncInvoices());
        QCOMPARE(fb.toasts, QStringList{InvoiceRepository::invoicesUploaded});
        QCOMPARE(fx->storedNumbers(), range(1, 1));
        QCOMPARE(fx->duplicates(), 1);
        QCOMPARE(queued(), QStringList());
    }

    // The pay button pressed twice before the first post is answered: one
    // post, and the sale is listed (and, when queued, queued) once.
    void sameSaleSentTwiceAtOnce_data()
    {
        QTest::addColumn<int>("fault"); // -1: none
        QTest::addColumn<QString>("outcome");
        QTest::newRow("accepted") << -1 << "accepted";
        QTest::newRow("post dropped") << int(Fault::Kind::Drop) << "queued";
    }
    void sameSaleSentTwiceAtOnce()
    {
        QFETCH(int, fault);
        QFETCH(QString, outcome);
        if (fault >= 0)
            fx->bo->failNext(QStringLiteral("POST"), InvoiceRepository::invoicePath, Fault{.kind = Fault::Kind(fault), .status = 0, .body = {}},
                             faultCount(fault));
        InvoiceRepository repo{fx->session};
        QFuture<SentInvoice> first = repo.sendInvoice(sale(1));
        QFuture<SentInvoice> second = repo.sendInvoice(sale(1));
        const SentInvoice a = await(first);
        const SentInvoice b = await(second);
        QCOMPARE(a.queued(), outcome == "queued");
        QCOMPARE(b.queued(), outcome == "queued");
        QCOMPARE(b.accepted(), outcome == "accepted");
        QCOMPARE(today(), range(1, 1));
        QCOMPARE(queued(), outcome == "queued" ? range(1, 1) : QStringList());
        QCOMPARE(fx->duplicates(), 0);
    }

    void syncBatches_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("9") << 9 << QList<int>{9};
        QTest::newRow("10") << 10 << QList<int>{10};
        QTest::newRow("20") << 20 << QList<int>{10, 10};
        QTest::newRow("35") << 35 << QList<int>{10, 10, 15};
        QTest::newRow("100") << 100 << QList<int>{10, 10, 10, 10, 10, 50};
    }
    void syncBatches()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, sizes);
        queueOffline(1, count);
        Feedback fb;
        await(InvoiceRepository(fx->session, fb.sinks()).syncInvoices());
        QCOMPARE(fx->syncSizes(), sizes);
        QCOMPARE(fb.toasts, QStringList{InvoiceRepository::invoicesUploaded});
        QCOMPARE(fb.uploaded, 1);
        QCOMPARE(queued(), QStringList());
        QVERIFY(!fx->store.getData(StorageKeys::invoice).isValid());
        QCOMPARE(fx->storedNumbers(), range(1, count));
    }

    void syncFailures_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("failingRequest"); // 1-based
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("status"); // of a Status fault
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("dialog");
        const int status = int(Fault::Kind::Status);
        QTest::newRow("35, 1st gets 500") << 35 << 1 << status << 500 << range(1, 35) << "syncFailed" << "";
        QTest::newRow("35, 2nd gets 500") << 35 << 2 << status << 500 << range(11, 35) << "synced10tryAgainLater" << "";
        QTest::newRow("35, 3rd gets 500") << 35 << 3 << status << 500 << range(21, 35) << "synced20tryAgainLater" << "";
        QTest::newRow("5, only one gets 500") << 5 << 1 << status << 500 << range(1, 5) << "synced0tryAgainLater" << "";
        QTest::newRow("35, 2nd dropped") << 35 << 2 << int(Fault::Kind::Drop) << 500 << range(11, 35) << ""
                                         << "thereWasAnError";
        QTest::newRow("35, 3rd times out") << 35 << 3 << int(Fault::Kind::Stall) << 500 << range(21, 35) << ""
                                           << "thereWasAnError";
        // A 200 that is not a JSON object proves nothing: the batch stays queued.
        QTest::newRow("35, 2nd gets an HTML page") << 35 << 2 << int(Fault::Kind::Ok2xxGarbage) << 500 << range(11, 35)
                                                   << "synced10tryAgainLater" << "";
        // Only a 200 accepts a batch: a 201 with a JSON object leaves it queued.
        QTest::newRow("35, 2nd gets 201") << 35 << 2 << status << 201 << range(11, 35) << "synced10tryAgainLater" << "";
    }
    void syncFailures()
    {
        QFETCH(int, count);
        QFETCH(int, failingRequest);
        QFETCH(int, fault);
        QFETCH(int, status);
        QFETCH(QStringList, left);
        QFETCH(QString, toast);
        QFETCH(QString, dialog);
        queueOffline(1, count);
        fx->bo->failNext(QStringLiteral("POST"), InvoiceRepository::syncPath, Fault{.kind = Fault::Kind(fault), .status = status, .body = Json::object()},
                         faultCount(fault), failingRequest - 1);
        Feedback fb;
        await(InvoiceRepository(fx->session, fb.sinks()).syncInvoices());
        QCOMPARE(queued(), left);
        QCOMPARE(fb.toasts, toast.isEmpty() ? QStringList() : QStringList{toast});
        QCOMPARE(fb.dialogs, dialog.isEmpty() ? QStringList() : QStringList{dialog});
        QCOMPARE(fb.uploaded, 0);
        QCOMPARE(fx->storedNumbers().size(), count - left.size());

        // The next upload sends exactly what is left, once.
        fx->bo->clearFaults();
        fx->bo->clearRequests();
        Feedback again;
        await(InvoiceRepository(fx->session, again.sinks()).syncInvoices());
        QCOMPARE(again.toasts, QStringList{InvoiceRepository::invoicesUploaded});
        QCOMPARE(queued(), QStringList());
        QCOMPARE(fx->storedNumbers(), range(1, count));
        int posted = 0;
        for (int size : fx->syncSizes())
            posted += size;
        QCOMPARE(posted, int(left.size()));
    }

    void emptyQueueSendsNothing()
    {
        Feedback fb;
        await(InvoiceRepository(fx->session, fb.sinks()).syncInvoices());
        QCOMPARE(fb.toasts, QStringList{InvoiceRepository::thereAreNoOfflineInvoices});
        QVERIFY(fx->bo->requestsTo(InvoiceRepository::syncPath).isEmpty());
        QCOMPARE(fb.uploaded, 0);
    }

    void onlyTheSignedInStoresSalesAreUploaded()
    {
        signInStore(fx->store, 8);
        queueOffline(1, 3);
        signInStore(fx->store, 7);
        queueOffline(4, 7);
        Feedback fb;
        await(InvoiceRepository(fx->session, fb.sinks()).syncInvoices());
        QCOMPARE(fx->storedNumbers(), range(4, 7));
        QCOMPARE(queued(), range(1, 3));
        QCOMPARE(fb.toasts, (QStringList{"offlineInvoicesKept3", InvoiceRepository::invoicesUploaded}));

        // Only the other store's sales left: nothing is sent, the cashier is told.
        fx->bo->clearRequests();
        Feedback fb2;
        await(InvoiceRepository(fx->session, fb2.sinks()).syncInvoices());
        QVERIFY(fx->bo->requestsTo(InvoiceRepository::syncPath).isEmpty());
        QCOMPARE(fb2.toasts, QStringList{"offlineInvoicesKept3"});
        // Without a stored session nothing is uploaded at all.
        fx->store.removeData(StorageKeys::user);
        Feedback fb3;
        await(InvoiceRepository(fx->session, fb3.sinks()).syncInvoices());
        QVERIFY(fx->bo->requestsTo(InvoiceRepository::syncPath).isEmpty());
        QCOMPARE(queued(), range(1, 3));
    }

    // Sales kept in the plain list form, or queued while the session had no
    // store, go with the next signed-in session; another store's stay.
    void untaggedSalesGoWithTheNextSession()
    {
        Json plain = Json::array();
        for (int n = 1; n <= 2; ++n)
            plain.push_back(sale(n).toJson(QStringLiteral("ar")));
        QVERIFY(fx->store.saveData(StorageKeys::invoice, QString::fromStdString(plain.dump())));
        fx->store.saveMap(Json{{"status", 1}, {"site_id", 10}, {"store_id", nullptr}, {"user", {{"id", 1}}}});
        queueOffline(3, 4);
        signInStore(fx->store, 8);
        queueOffline(5, 5);
        signInStore(fx->store, 7);
        Feedback fb;
        await(InvoiceRepository(fx->session, fb.sinks()).syncInvoices());
        QCOMPARE(fx->storedNumbers(), range(1, 4));
        QCOMPARE(queued(), range(5, 5));
        QCOMPARE(fb.toasts, (QStringList{"offlineInvoicesKept1", InvoiceRepository::invoicesUploaded}));
    }

    // A sale the back office refuses no longer blocks its batch: the batch is
    // split until it is found, the others go, and it waits in the list of
    // refused sales until a person retries (or discards) it.
    void refusedSaleIsSetAsideAndCanBeRetried_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("refused");
        QTest::newRow("1 of 1") << 1 << QStringList{saleNo(1)};
        QTest::newRow("5th of 12") << 12 << QStringList{saleNo(5)};
        QTest::newRow("2 of 35") << 35 << QStringList{saleNo(3), saleNo(30)};
    }
    void refusedSaleIsSetAsideAndCanBeRetried()
    {
        QFETCH(int, count);
        QFETCH(QStringList, refused);
        queueOffline(1, count);
        Json numbers = Json::array();
        for (const QString &n : refused)
            numbers.push_back(n.toStdString());
        fx->bo->data(QStringLiteral("refused_invoice_nos")) = numbers;

        Feedback fb;
        await(InvoiceRepository(fx->session, fb.sinks()).syncInvoices());
        QStringList others = range(1, count);
        for (const QString &n : refused)
            others.removeAll(n);
        QCOMPARE(fx->storedNumbers(), others);
        QCOMPARE(queued(), QStringList());
        QList<RefusedInvoice> aside = InvoiceRepository(fx->session).getRefusedInvoices();
        QCOMPARE(aside.size(), refused.size());
        for (int i = 0; i < aside.size(); ++i) {
            QCOMPARE(aside[i].sale.invoiceNo, refused[i]);
            QCOMPARE(aside[i].status, 422);
            QCOMPARE(aside[i].message, QStringLiteral("The given data was invalid."));
            QVERIFY(!aside[i].refusedAt.isEmpty());
        }
        // "Uploaded" only when some sale went up.
        QCOMPARE(fb.toasts.size(), others.isEmpty() ? 1 : 2);
        QVERIFY(fb.toasts[0].startsWith(InvoiceRepository::invoicesRefused + QString::number(refused.size())));
        QVERIFY(fb.toasts[0].contains(refused.first() + ": The given data was invalid."));
        if (!others.isEmpty())
            QCOMPARE(fb.toasts[1], InvoiceRepository::invoicesUploaded);

        // Another sync sends nothing: refused sales wait for a person.
        fx->bo->clearRequests();
        await(InvoiceRepository(fx->session).syncInvoices());
        QVERIFY(fx->bo->requestsTo(InvoiceRepository::syncPath).isEmpty());
        QCOMPARE(InvoiceRepository(fx->session).getRefusedInvoices().size(), refused.size());

        // Retried while still refused: back in the list, nothing lost.
        QVERIFY(await(InvoiceRepository(fx->session).retryRefusedInvoice(aside[0].id)));
        QCOMPARE(InvoiceRepository(fx->session).getRefusedInvoices().size(), refused.size());
        QCOMPARE(queued(), QStringList());

        // Once the back office takes them, a retry of all uploads them.
        fx->bo->data(QStringLiteral("refused_invoice_nos")) = Json::array();
        QVERIFY(await(InvoiceRepository(fx->session).retryRefusedInvoices()));
        QCOMPARE(InvoiceRepository(fx->session).getRefusedInvoices().size(), 0);
        QCOMPARE(queued(), QStringList());
        QStringList all = fx->storedNumbers();
        all.sort();
        QCOMPARE(all, range(1, count));
        QCOMPARE(fx->duplicates(), 0);
        QVERIFY(!await(InvoiceRepository(fx->session).retryRefusedInvoices())); // nothing left to retry
    }

    // "Send again" on one refused sale sends that one only; the others wait
    // for a person.
    void retryOfOneRefusedSaleSendsThatOneOnly()
    {
        queueOffline(1, 3);
        fx->bo->data(QStringLiteral("refused_invoice_nos")) = Json::array({saleNo(1).toStdString(), saleNo(3).toStdString()});
        await(InvoiceRepository(fx->session).syncInvoices());
        const QList<RefusedInvoice> aside = InvoiceRepository(fx->session).getRefusedInvoices();
        QCOMPARE(aside.size(), 2);
        fx->bo->data(QStringLiteral("refused_invoice_nos")) = Json::array();
        QVERIFY(await(InvoiceRepository(fx->session).retryRefusedInvoice(aside[1].id)));
        QCOMPARE(fx->storedNumbers(), (QStringList{saleNo(2), saleNo(3)}));
        const QList<RefusedInvoice> left = InvoiceRepository(fx->session).getRefusedInvoices();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].sale.invoiceNo, saleNo(1));
        QCOMPARE(queued(), QStringList());
    }

    void refusedSaleIsDroppedOnlyByAPerson()
    {
        queueOffline(1, 2);
        fx->bo->data(QStringLiteral("refused_invoice_nos")) = Json::array({saleNo(2).toStdString()});
        await(InvoiceRepository(fx->session).syncInvoices());
        const QList<RefusedInvoice> aside = InvoiceRepository(fx->session).getRefusedInvoices();
        QCOMPARE(aside.size(), 1);
        // Sign-out keeps it.
        InvoiceRepository(fx->session).clearInvoicesData();
        QCOMPARE(InvoiceRepository(fx->session).getRefusedInvoices().size(), 1);
        QVERIFY(InvoiceRepository(fx->session).discardRefusedInvoice(aside[0].id));
        QCOMPARE(InvoiceRepository(fx->session).getRefusedInvoices().size(), 0);
        QCOMPARE(fx->storedNumbers(), range(1, 1));
    }

    // Every road that posts a sale later carries the JSON the checkout
    // journaled: the back office stores the same lines as for the same cart
    // posted at once (a 1.00 water sold at its net 0.87, an 8.00 coffee
    // under a 10 % offer at 6.26).
    void laterRoadsPostTheJournaledLines_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("sync") << "sync";
        QTest::newRow("send again") << "send again";
        QTest::newRow("card charged") << "card charged";
    }
    void laterRoadsPostTheJournaledLines()
    {
        QFETCH(QString, road);
        const auto cart = [](int n) {
            Invoice s = sale(n);
            Product water = Product::fromJson(Json::parse(R"({"id": 5, "en_name": "Water", "price": 1.0, "count": 1})"));
            water.sellingPrice = 0.87;
            water.tax = JsonNumber(0.13);
            Product coffee = Product::fromJson(Json::parse(R"({"id": 6, "en_name": "Coffee", "price": 8.0, "count": 1})"));
            coffee.sellingPrice = 6.26;
            coffee.tax = JsonNumber(0.94);
            s.products = QList<Product>{water, coffee};
            s.subTotal = Money::of(7.13);
            s.tax = Money::of(1.07);
            s.total = Money::of(8.2);
            s.payments = QList<Payments>{Payments{Money::of(8.2), QStringLiteral("3"), QStringLiteral("7")}};
            return s;
        };
        const auto linesOf = [this](const QString &number) {
            for (const Json &inv : fx->bo->data(QStringLiteral("invoices")))
                if (inv.value("invoice_no", std::string()) == number.toStdString())
                    return inv["products"].dump();
            return std::string("no sale ") + number.toStdString();
        };
        QVERIFY(send(cart(1)).accepted());
        const std::string atOnce = linesOf(saleNo(1));
        QVERIFY(atOnce.find("0.87") != std::string::npos);

        if (road == "sync") {
            setOnline(false);
            QVERIFY(send(cart(2)).queued());
            setOnline(true);
            await(InvoiceRepository(fx->session).syncInvoices());
        } else if (road == "send again") {
            setOnline(false);
            QVERIFY(send(cart(2)).queued());
            setOnline(true);
            fx->bo->data(QStringLiteral("refused_invoice_nos")) = Json::array({saleNo(2).toStdString()});
            await(InvoiceRepository(fx->session).syncInvoices());
            const QList<RefusedInvoice> aside = InvoiceRepository(fx->session).getRefusedInvoices();
            QCOMPARE(aside.size(), 1);
            fx->bo->data(QStringLiteral("refused_invoice_nos")) = Json::array();
            QVERIFY(await(InvoiceRepository(fx->session).retryRefusedInvoice(aside[0].id)));
        } else {
            InvoiceRepository repository(fx->session);
            const Invoice s = cart(2);
            const JournaledSale charging = repository.journalCharging(s);
            QVERIFY(repository.setAsideCharged(s, charging, InvoiceRepository::cardAnswerUnknown));
            const QList<RefusedInvoice> aside = repository.getRefusedInvoices();
            QCOMPARE(aside.size(), 1);
            QVERIFY(await(repository.retryRefusedInvoice(aside[0].id)));
        }
        QCOMPARE(fx->storedNumbers(), range(1, 2));
        QCOMPARE(linesOf(saleNo(2)), atOnce);
    }

    // The coupon code goes as typed, "%25" included.
    void couponCodeIsSentLiterally()
    {
        InvoiceRepository(fx->session).applyCoupon(QStringLiteral("100%25"));
        QTRY_VERIFY(!fx->bo->requestsTo(InvoiceRepository::checkCodePath).isEmpty());
        const auto sent = fx->bo->requestsTo(InvoiceRepository::checkCodePath).last().query;
        QCOMPARE(sent.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded), QStringLiteral("100%25"));
    }

    // A sale queued while a request is out survives the synchronisation, and a
    // second press of the sync button sends nothing twice.
    void saleQueuedDuringSyncSurvives()
    {
        queueOffline(1, 12);
        bool queuedMeanwhile = false;
        setInvoiceSyncObserver(fx->bo.backOffice(), [&](int request, SyncPoint point) {
            if (request != 1 || point != SyncPoint::Received)
                return;
            setOnline(false);
            queuedMeanwhile = send(sale(13)).queued();
            setOnline(true);
        });
        Feedback fb;
        QFuture<void> first = InvoiceRepository(fx->session, fb.sinks()).syncInvoices();
        QVERIFY(InvoiceRepository(fx->session).isSyncing());
        Session other{fx->store}; // another session's synchronisation is its own
        QVERIFY(!InvoiceRepository(other).isSyncing());
        QFuture<void> second = InvoiceRepository(fx->session, fb.sinks()).syncInvoices();
        QVERIFY(second.isFinished());
        await(first);
        QVERIFY(queuedMeanwhile);
        QCOMPARE(fx->syncSizes(), (QList<int>{10, 2}));
        QCOMPARE(fx->storedNumbers(), range(1, 12));
        QCOMPARE(queued(), range(13, 13));
        QCOMPARE(fb.toasts, QStringList{InvoiceRepository::invoicesUploaded});
        setInvoiceSyncObserver(fx->bo.backOffice(), {});
    }

    // The store refusing the queue write is reported, never passed off as saved.
    void failedQueueWriteIsReported_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("offline") << false;
        QTest::newRow("post dropped") << true;
    }
    void failedQueueWriteIsReported()
    {
        QFETCH(bool, online);
        setOnline(online);
        fx->bo->failNext(QStringLiteral("POST"), InvoiceRepository::invoicePath, Fault{.kind = Fault::Kind::Drop, .status = 0, .body = {}},
                         faultCount(int(Fault::Kind::Drop)));
        fx->store.close();
        try {
            send(sale(1));
            QFAIL("a sale that is nowhere was reported as saved");
        } catch (const QueueWriteError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), InvoiceRepository::queueWriteFailed);
        }
        Feedback fb;
        QVERIFY(!InvoiceRepository(fx->session, fb.sinks()).saveInvoices(sale(2)));
        QCOMPARE(fb.toasts, QStringList{InvoiceRepository::tryAgain});

        // A queue that is not a JSON list is never overwritten: the write fails.
        QVERIFY(fx->store.init(fx->storeFile));
        QVERIFY(fx->store.saveData(StorageKeys::invoice, QStringLiteral("[{\"invoice_no\": tr")));
        setOnline(false);
        QVERIFY_THROWS_EXCEPTION(QueueWriteError, send(sale(3)));
        QCOMPARE(fx->store.getData(StorageKeys::invoice).toString(), QStringLiteral("[{\"invoice_no\": tr"));
    }

    // A full disk: the sale that cannot be queued is reported, what was queued stays.
    void fullDiskFailsTheSaleAndKeepsTheQueue()
    {
        queueOffline(1, 2);
        {
            QSqlDatabase db = fx->connection();
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA max_page_count = %1").arg(q.value(0).toLongLong())));
        }
        Invoice big = sale(3);
        big.employeeNote = QString(64 * 1024, QLatin1Char('n'));
        setOnline(false);
        QVERIFY_THROWS_EXCEPTION(QueueWriteError, send(big));
        QCOMPARE(queued(), range(1, 2));
        fx->store.close();
        QVERIFY(fx->store.init(fx->storeFile));
        QCOMPARE(queued(), range(1, 2));
    }

    // The disk's flush fails as the sale is journaled: the data may be in the
    // file all the same, and a restart would find it. The cashier is told
    // what a restart finds, never "not saved" for a sale that will upload.
    void unknownWriteIsReadBackBeforeAnswering_data()
    {
        QTest::addColumn<int>("failedSyncs"); // the journal's flush, then the store's own at closing
        QTest::addColumn<bool>("kept");       // what a restart finds
        QTest::newRow("the flush fails; closing drops the unflushed write") << 1 << false;
        QTest::newRow("closing fails too; the write stays in the file") << 2 << true;
    }
    void unknownWriteIsReadBackBeforeAnswering()
    {
        QFETCH(int, failedSyncs);
        QFETCH(bool, kept);
        setOnline(false);
        QVERIFY(send(sale(1)).queued());
        FaultyDisk::failSyncs(failedSyncs);
        bool toldKept = false;
        try {
            toldKept = send(sale(2)).queued();
        } catch (const QueueWriteError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), InvoiceRepository::queueWriteFailed);
        }
        FaultyDisk::heal();
        const QStringList found = kept ? range(1, 2) : range(1, 1);
        QCOMPARE(afterPowerCut(StorageKeys::invoice), found);
        QCOMPARE(afterPowerCut(StorageKeys::todayInvoices), found);
        QCOMPARE(toldKept, kept);
        QCOMPARE(queued(), found);
        QCOMPARE(today(), found);
        fx->store.close();
        QVERIFY(fx->store.init(fx->storeFile));
        QCOMPARE(queued(), found);
        QCOMPARE(today(), found);
    }

    // The flush fails and the store cannot be opened again to learn what the
    // file holds: the sale may be stored, so the cashier is told just that
    // (never "not saved"), and the store opens again once the disk is back.
    void unsettledWriteIsNeverReportedAsNotSaved()
    {
        setOnline(false);
        FaultyDisk::failSyncs(1);
        FaultyDisk::failOpens(true);
        try {
            send(sale(1));
            QFAIL("a sale whose saving is unknown was reported as saved");
        } catch (const QueueWriteUnconfirmed &e) {
            QCOMPARE(QString::fromUtf8(e.what()), InvoiceRepository::queueWriteUnconfirmed);
        }
        QVERIFY(!fx->store.isOpen());
        FaultyDisk::heal();
        QVERIFY(fx->store.init(fx->storeFile));
        QCOMPARE(queued(), afterPowerCut(StorageKeys::invoice));
        QCOMPARE(today(), afterPowerCut(StorageKeys::invoice));
    }

    // The disk fills up during a checkout: the sale is in the queue and in
    // today's list, or in neither (and the cashier told so), never in one alone.
    void fullDiskNeverSplitsTheJournal_data()
    {
        QTest::addColumn<int>("syncsBeforeFull");
        QTest::newRow("full at once") << 0;
        QTest::newRow("full after one write") << 1;
        QTest::newRow("full after two writes") << 2;
    }
    void fullDiskNeverSplitsTheJournal()
    {
        QFETCH(int, syncsBeforeFull);
        setOnline(false);
        FaultyDisk::fillAfter(syncsBeforeFull);
        bool toldKept = false;
        try {
            toldKept = send(sale(1)).queued();
        } catch (const QueueWriteError &) {
        }
        FaultyDisk::heal();
        const QStringList found = toldKept ? range(1, 1) : QStringList();
        QCOMPARE(afterPowerCut(StorageKeys::invoice), found);
        QCOMPARE(afterPowerCut(StorageKeys::todayInvoices), found);
        QCOMPARE(queued(), found);
        QCOMPARE(today(), found);
    }

    // The clock moved back across midnight after a sale: that sale, dated
    // "tomorrow", is still one of the day's sales. Only earlier days go.
    void laterDatedSaleStaysInTodaysList()
    {
        const QDateTime now = QDateTime::currentDateTime();
        setOnline(false);
        QVERIFY(send(sale(1, now.addDays(-1))).queued());
        QVERIFY(send(sale(2, now.addDays(1))).queued());
        QVERIFY(send(sale(3, now)).queued());
        QCOMPARE(today(), (QStringList{saleNo(2), saleNo(3)}));
        QCOMPARE(fx->store.getList(StorageKeys::todayInvoices).size(), 2);
        QCOMPARE(queued(), range(1, 3));
    }

    // Today's list keeps the sales of today's full local date and drops the others.
    void todaysListComparesTheFullDate()
    {
        const QDateTime now = QDateTime::currentDateTime();
        for (const auto &[n, at] : {std::pair{1, now.addDays(-1)}, std::pair{2, now.addMonths(-1)},
                                    std::pair{3, now.addYears(-1)}, std::pair{4, now}}) {
            const Json json = sale(n, at).toJson(QStringLiteral("ar"));
            QVERIFY(fx->store.appendToList(StorageKeys::todayInvoices, QString::fromStdString(json.dump())));
        }
        QCOMPARE(today(), range(4, 4));
        QCOMPARE(fx->store.getList(StorageKeys::todayInvoices).size(), 4);
        // The next sale drops the other days from the stored list.
        setOnline(false);
        QVERIFY(send(sale(5)).queued());
        QCOMPARE(today(), (QStringList{saleNo(4), saleNo(5)}));
        QCOMPARE(fx->store.getList(StorageKeys::todayInvoices).size(), 2);

        // A stored entry without a readable date makes reading the list fail.
        QVERIFY(fx->store.appendToList(StorageKeys::todayInvoices, QStringLiteral(R"({"invoice_date": "soon"})")));
        QVERIFY_THROWS_EXCEPTION(DataFormatError, today());
    }

    // The day turns at the session's midnight, not the machine's: a sale
    // made seconds before it leaves today's list once the session's clock
    // passes it, the next sale drops its row, and the queue keeps both.
    void todaysListTurnsAtTheSessionsMidnight()
    {
        Session session{fx->store};
        ManualClock clock(QDateTime(QDate(2030, 12, 31), QTime(23, 59, 50)), session);
        InvoiceRepository invoices(session);
        const auto todays = [&invoices] { return invoiceNumbers(invoices.getCachedInvoices(StorageKeys::todayInvoices)); };
        setOnline(false);
        QVERIFY(await(invoices.sendInvoice(sale(1, clock.now()))).queued());
        QCOMPARE(todays(), range(1, 1));

        clock.advance(20 * 1000); // ten seconds into the new year
        QCOMPARE(todays(), QStringList());
        QCOMPARE(session.store().getList(StorageKeys::todayInvoices).size(), 1);
        QVERIFY(await(invoices.sendInvoice(sale(2, clock.now()))).queued());
        QCOMPARE(todays(), range(2, 2));
        QCOMPARE(session.store().getList(StorageKeys::todayInvoices).size(), 1);
        QCOMPARE(invoiceNumbers(invoices.getCachedInvoices()), range(1, 2));
    }
};

QTEST_GUILESS_MAIN(TestInvoiceQueue)
#include "tst_invoice_queue.moc"
