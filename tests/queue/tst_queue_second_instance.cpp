// A second copy of the program started on the same machine (a double click on
// the launcher) must not act on the store while the first has it open: its
// copy of the values is stale, so what it removes or rewrites can take sales
// the first one queued after it started. The second copy runs as a child.
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstring>

#include "core/model/invoice.h"
#include "core/network/my_connectivity.h"
#include "core/repository/local_store.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/storage_keys.h"
#include "store_fixture.h"
#include "test_support.h"
#include "core/session/session.h"

static const char *const kChildArg = "--second-instance";

static Invoice paidSale()
{
    Invoice i;
    i.products = QList<Product>{Product::fromJson(Json::parse(R"({"id": 1, "en_name": "Tea", "price": 10, "count": 2})"))};
    i.payments = QList<Payments>{Payments{Money::of(23.0), QStringLiteral("2"), QStringLiteral("7")}};
    i.subTotal = Money::of(20);
    i.total = Money::of(23);
    i.taxesType = {Tax{1, QStringLiteral("VAT"), 15, Money::of(3.0)}};
    i.tax = Money::of(3);
    i.invoiceDate = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    i.invoiceNo = QStringLiteral("INV-00001");
    return i;
}

// Child: opens the store, says whether it could, then on the parent's word
// signs out as the sign-in screen does: an offline queue it sees as empty is
// removed.
static int runSecondInstance(const QString &path)
{
    LocalStore store;
    const auto outcome = store.open(path).outcome;
    using Outcome = LocalStore::Opening::Outcome;
    std::printf("%s\n", outcome == Outcome::Opened ? "opened" : outcome == Outcome::Busy ? "refused" : "other");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 2;
    if (!store.getData(StorageKeys::invoice).isValid())
        store.removeData(StorageKeys::invoice);
    store.close();
    return 0;
}

class TestQueueSecondInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondInstanceCannotTakeQueuedSales()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("zorvi_store.sqlite"));
        StoreFixture first; // the first copy's store and session
        LocalStore &store = first.store;
        QVERIFY(store.init(path));
        store.saveMap(Json{{"status", 1}, {"site_id", 10}, {"store_id", 7}});

        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildArg), path});
        QVERIFY(second.waitForStarted(-1));
        waitUntil([&] { return second.canReadLine() || second.state() == QProcess::NotRunning; });
        QVERIFY(second.canReadLine());
        const QByteArray opened = second.readLine().trimmed();

        // The first copy queues a sale after the second one has loaded the store.
        connectivity().handleChange(MyConnectivity::Kind::None);
        QVERIFY(await(InvoiceRepository(first.session).sendInvoice(paidSale())).queued());

        second.write("go\n");
        second.closeWriteChannel();
        QVERIFY(second.waitForFinished(-1));
        QCOMPARE(second.exitCode(), 0);

        store.close();
        QVERIFY(store.init(path));
        QCOMPARE(store.getList(StorageKeys::invoice).size(), 1);
        QCOMPARE(opened, QByteArray("refused"));
        // Held by the first copy, the store is no damaged store: nothing was set aside.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*damaged*")}).size(), 0);
        store.close();

        // Once the first copy has closed it, the store opens again.
        QProcess later;
        later.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildArg), path});
        waitUntil([&] { return later.canReadLine() || later.state() == QProcess::NotRunning; });
        QVERIFY(later.canReadLine());
        QCOMPARE(later.readLine().trimmed(), QByteArray("opened"));
        later.write("go\n");
        later.closeWriteChannel();
        QVERIFY(later.waitForFinished(-1));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], kChildArg) == 0)
        return runSecondInstance(QString::fromLocal8Bit(argv[2]));
    TestQueueSecondInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_queue_second_instance.moc"
