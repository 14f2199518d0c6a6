#include <QTest>

#include "queue_test_support.h"
#include "core/session/session.h"

using namespace queue_test;
using Fault = BackOffice::Fault;

// Every 2xx answer to an invoice post means the back office has the sale,
// not only 200: a check narrowed to 200 would queue (and later re-post)
// sales that are already stored.
class TestInvoicePostStatuses : public QObject
{
    Q_OBJECT
    std::unique_ptr<QueueFixture> fx;

private Q_SLOTS:
    void init() { fx = std::make_unique<QueueFixture>(); }
    void cleanup() { fx.reset(); }

    void successStatusesAndWhatTheyProve_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("posted");
        QTest::newRow("201 with the stored invoice") << 201 << QByteArray(R"({"status":1,"data":{"id":5}})") << true;
        QTest::newRow("200 with an object") << 200 << QByteArray(R"({"status":1})") << true;
        // Without a JSON object nothing proves the sale was stored: it waits
        // in the queue (the back office takes a repeated number as the same sale).
        QTest::newRow("204 without a body") << 204 << QByteArray() << false;
    }
    void successStatusesAndWhatTheyProve()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, posted);
        Fault answer;
        answer.kind = Fault::Kind::Status;
        answer.status = status;
        answer.raw = body;
        if (body.isEmpty())
            answer.body = nullptr;
        fx->bo->failNext(QStringLiteral("POST"), InvoiceRepository::invoicePath, answer);

        const SentInvoice sent = await(InvoiceRepository(fx->session).sendInvoice(sale(1)));
        QCOMPARE(sent.queued(), !posted);
        if (posted) {
            QVERIFY(sent.accepted());
            QCOMPARE(sent.reply->status, status);
            QVERIFY(InvoiceRepository(fx->session).getCachedInvoices().isEmpty()); // nothing waits to be sent again
        } else {
            QCOMPARE(InvoiceRepository(fx->session).getCachedInvoices().size(), 1);
        }
        // Posted or queued, the sale is among today's.
        QCOMPARE(invoiceNumbers(InvoiceRepository(fx->session).getCachedInvoices(StorageKeys::todayInvoices)), range(1, 1));
    }
};

QTEST_MAIN(TestInvoicePostStatuses)
#include "tst_invoice_post_statuses.moc"
