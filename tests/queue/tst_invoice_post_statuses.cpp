#include <QTest>

#include "queue_test_support.h"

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

    void successStatusesCountAsPosted_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("201 with the stored invoice") << 201 << QByteArray(R"({"status":1,"data":{"id":5}})");
        QTest::newRow("204 without a body") << 204 << QByteArray();
    }
    void successStatusesCountAsPosted()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Fault answer;
        answer.kind = Fault::Kind::Status;
        answer.status = status;
        answer.raw = body;
        if (body.isEmpty())
            answer.body = nullptr;
        fx->bo->failNext(QStringLiteral("POST"), InvoiceRepository::invoicePath, answer);

        const SentInvoice sent = await(InvoiceRepository().sendInvoice(sale(1)));
        QVERIFY(!sent.queued());
        QVERIFY(sent.accepted());
        QCOMPARE(sent.reply->status, status);
        QVERIFY(InvoiceRepository().getCachedInvoices().isEmpty()); // nothing waits to be sent again
        QCOMPARE(invoiceNumbers(InvoiceRepository().getCachedInvoices(StorageKeys::todayInvoices)), range(1, 1));
    }
};

QTEST_MAIN(TestInvoicePostStatuses)
#include "tst_invoice_post_statuses.moc"
