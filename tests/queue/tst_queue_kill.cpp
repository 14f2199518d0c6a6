// A synchronisation of 35 queued sales killed with SIGKILL at several points
// (before, between and after its batches), then run again: the back office
// ends with each sale exactly once and the queue ends empty. The client runs
// as a child process (this program with kChildArg); the back office runs here.
#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>

#include "queue_test_support.h"
#include "routes_invoices.h"
#include "core/session/session.h"

using namespace queue_test;
using Fault = BackOffice::Fault;

static const char *const kChildArg = "--sync-child";
static const char *const kLingerArg = "--linger";

// Child: the cashier presses the sync button once; the notices go to stdout.
static int runSyncChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("zorvi.*.debug=false\nzorvi.*.info=false"));
    LocalStore store;
    if (argc < 3 || !store.init(QString::fromLocal8Bit(argv[2])))
        return 2;
    Session session(store);
    AuthRepository auth;
    startRestClient(session, auth.tokens());
    await(auth.setToken(qEnvironmentVariable("ZORVI_TEST_TOKEN")));
    InvoiceFeedback feedback;
    feedback.toast = [](const QString &m) { std::printf("notice %s\n", qPrintable(m)); };
    feedback.errorDialog = [](const QString &m) { std::printf("dialog %s\n", qPrintable(m)); };
    feedback.translate = [](const QString &key) { return key; };
    await(InvoiceRepository(session, feedback).syncInvoices());
    std::printf("done\n");
    std::fflush(stdout);
    if (argc > 3 && std::strcmp(argv[3], kLingerArg) == 0)
        QTest::qWait(120000); // until the parent kills it
    // The REST client's static connection cache outlives the application
    // object and warns while closing at exit; a test child need not run it.
    std::_Exit(0);
}

static void killNow(qint64 pid)
{
    killChild(pid);
    for (int i = 0; i < 2000 && !isDead(pid); ++i)
        QThread::usleep(1000);
}

class TestQueueKill : public QObject
{
    Q_OBJECT
    std::unique_ptr<QueueFixture> fx;
    QString token;

    std::unique_ptr<QProcess> startChild(bool linger)
    {
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZORVI_TEST_TOKEN"), token);
        child->setProcessEnvironment(env);
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{QString::fromLatin1(kChildArg), fx->storeFile};
        if (linger)
            args << QString::fromLatin1(kLingerArg);
        child->start(QCoreApplication::applicationFilePath(), args);
        return child;
    }
    static bool waitEnd(QProcess &child)
    {
        waitUntil([&] { return child.state() == QProcess::NotRunning; });
        return true;
    }

private Q_SLOTS:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("zorvi.*.debug=false")); }

    void init()
    {
        fx = std::make_unique<QueueFixture>();
        token = fx->bo->issueToken(1);
        setOnline(false);
        for (int n = 1; n <= 35; ++n)
            QVERIFY(await(InvoiceRepository(fx->session).sendInvoice(sale(n))).queued());
        fx->store.close(); // the child owns the store from here
    }
    void cleanup()
    {
        setInvoiceSyncObserver(fx->bo.backOffice(), {});
        fx.reset();
    }

    void killedSyncRestartsWithoutDoubles_data()
    {
        QTest::addColumn<int>("request");     // the sync request at which the client dies
        QTest::addColumn<QString>("point");   // "arrived": before it landed; "stored": landed, reply lost; "done"
        QTest::addColumn<int>("leftAtKill");  // sales still queued when the client died
        QTest::addColumn<int>("repeated");    // sales the back office receives twice
        QTest::newRow("before the first batch landed") << 1 << "arrived" << 35 << 0;
        QTest::newRow("first batch landed, reply lost") << 1 << "stored" << 35 << 10;
        QTest::newRow("between the batches") << 2 << "arrived" << 25 << 0;
        QTest::newRow("second batch landed, reply lost") << 2 << "stored" << 25 << 10;
        QTest::newRow("last batch landed, reply lost") << 3 << "stored" << 15 << 15;
        QTest::newRow("after the last batch") << 3 << "done" << 0 << 0;
    }
    void killedSyncRestartsWithoutDoubles()
    {
        QFETCH(int, request);
        QFETCH(QString, point);
        QFETCH(int, leftAtKill);
        QFETCH(int, repeated);

        if (point == "arrived") // it never lands: the back office holds it unanswered
            fx->bo->failNext(QStringLiteral("POST"), InvoiceRepository::syncPath, Fault{.kind = Fault::Kind::Stall, .status = 0, .body = {}}, 1,
                             request - 1);
        std::unique_ptr<QProcess> child = startChild(point == "done");
        QVERIFY(child->waitForStarted(-1));
        const qint64 pid = child->processId();
        bool killed = false;
        if (point == "stored")
            setInvoiceSyncObserver(fx->bo.backOffice(), [&](int n, SyncPoint at) {
                if (n == request && at == SyncPoint::Stored) {
                    killNow(pid); // inside the handler: the reply goes to a dead client
                    killed = true;
                }
            });

        QByteArray out;
        waitUntil([&] {
                out += child->readAllStandardOutput();
                if (point == "arrived" && fx->bo->requestsTo(InvoiceRepository::syncPath).size() >= request) {
                    killNow(pid);
                    killed = true;
                }
                if (point == "done" && out.contains("done\n")) {
                    killNow(pid);
                    killed = true;
                }
                return killed || child->state() == QProcess::NotRunning;
            });
        QVERIFY2(killed, out.constData());
        QVERIFY(waitEnd(*child));
        QCOMPARE(child->exitStatus(), QProcess::CrashExit);
        setInvoiceSyncObserver(fx->bo.backOffice(), {});
        fx->bo->clearFaults();

        QVERIFY(fx->store.init(fx->storeFile));
        QCOMPARE(fx->store.getList(StorageKeys::invoice).size(), leftAtKill);
        fx->store.close();

        // Restarted, the cashier syncs again.
        std::unique_ptr<QProcess> again = startChild(false);
        QVERIFY(waitEnd(*again));
        const QByteArray notices = again->readAllStandardOutput();
        QCOMPARE(again->exitCode(), 0);
        QVERIFY2(notices.contains(leftAtKill > 0 ? "notice invoicesUploaded" : "notice thereAreNoOfflineInvoices"),
                 notices.constData());

        QStringList stored = fx->storedNumbers();
        stored.sort();
        QCOMPARE(stored, range(1, 35)); // each sale exactly once
        QCOMPARE(fx->duplicates(), repeated);
        QVERIFY(fx->store.init(fx->storeFile));
        QVERIFY(fx->store.getList(StorageKeys::invoice).isEmpty());
        QVERIFY(!fx->store.getData(StorageKeys::invoice).isValid());
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kChildArg) == 0)
        return runSyncChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestQueueKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_queue_kill.moc"
