// A card sale whose client dies (SIGKILL) after the terminal approved it,
// while its post is out: once with the post hanging unanswered, once after
// the back office stored it and before the reply left. After a restart the
// sale is in the queue under its number with its approval, the count the app
// bar shows includes it, and one sync leaves exactly one sale on the back
// office; the card was charged once. The client runs as a child process (this
// program with kCheckoutArg / kRestartArg); the back office runs here.
#include <QApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "../pay/pay_fixture.h"

using namespace queue_test;
using Fault = BackOffice::Fault;

static const char *const kCheckoutArg = "--checkout-child";
static const char *const kRestartArg = "--restart-child";

static void say(const QByteArray &line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

// Both children: the store of the parent, the cashier's token, online.
static bool openSession(int argc, char **argv, AuthRepository &auth)
{
    QLoggingCategory::setFilterRules(QStringLiteral("zorvi.*.debug=false\nzorvi.*.info=false"));
    if (argc < 3 || !AppLocalStorage::init(QString::fromLocal8Bit(argv[2])))
        return false;
    ApiService::init(&auth);
    await(auth.setToken(qEnvironmentVariable("ZORVI_TEST_TOKEN")));
    AppGlobals::currentLanguage = QStringLiteral("en");
    setOnline(true);
    return true;
}

// The cashier sells one product by quick pay, all on the card; the terminal
// approves. Lingers until the parent kills it.
static int runCheckoutChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    AuthRepository auth;
    if (!openSession(argc, argv, auth))
        return 2;
    UserModel session;
    session.storeId = 7;
    session.siteId = 10;
    session.user = User{};
    session.user->id = 1;
    session.user->shiftId = 44;
    AppGlobals::currentUser = session;

    InvoiceCubit cart;
    PayCubit pay;
    pay_test::Recorder feedback;
    cart.setContext(CartContext{[&pay]() -> const Init * { return pay.initData() ? &*pay.initData() : nullptr; }, {}, {}});
    pay.setCart(&cart);
    pay.setFeedback(&feedback);
    await(pay.getInitData());
    if (!pay.initData())
        return 3;
    SettingsRepository::saveGeideaOption(true);
    pay_test::Terminal terminal;
    const CardPurchase approve = terminal.purchase();
    pay.setCardTerminal([approve](double amount) {
        say("charged " + QByteArray::number(amount, 'f', 2));
        return approve(amount);
    });
    await(cart.selectProduct(pay_test::product(1, 10)));
    pay.setQuickPay(true, false);
    await(pay.init(nullptr, false));
    pay.finishPayment(nullptr, false);
    QTest::qWait(120000); // the parent kills it while the post is out
    std::_Exit(0);
}

// The restarted till: what the app bar counts, then one press of sync.
static int runRestartChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    AuthRepository auth;
    if (!openSession(argc, argv, auth))
        return 2;
    say("queued " + QByteArray::number(InvoiceRepository().getCachedInvoices().size()));
    InvoiceFeedback feedback;
    feedback.toast = [](const QString &m) { say("notice " + m.toUtf8()); };
    feedback.errorDialog = [](const QString &m) { say("dialog " + m.toUtf8()); };
    feedback.translate = [](const QString &key) { return key; };
    await(InvoiceRepository(feedback).syncInvoices(), 120000);
    say("done");
    std::_Exit(0);
}

static bool isDead(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

class TestCheckoutKill : public QObject
{
    Q_OBJECT
    std::unique_ptr<QueueFixture> fx;
    QString token;

    std::unique_ptr<QProcess> startChild(const char *mode)
    {
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZORVI_TEST_TOKEN"), token);
        child->setProcessEnvironment(env);
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child->start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode), fx->storeFile});
        return child;
    }
    static bool waitEnd(QProcess &child)
    {
        return QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 120000);
    }

private Q_SLOTS:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("zorvi.*.debug=false")); }
    void init()
    {
        fx = std::make_unique<QueueFixture>();
        token = fx->bo->issueToken(1);
        AppLocalStorage::close(); // the children own the store
    }
    void cleanup() { fx.reset(); }

    void killedWhileThePostIsOut_data()
    {
        QTest::addColumn<bool>("stored"); // the back office stored it before the client died
        QTest::newRow("post hanging") << false;
        QTest::newRow("stored, then killed before the reply") << true;
    }
    void killedWhileThePostIsOut()
    {
        QFETCH(bool, stored);
        Fault hang{Fault::Kind::Stall, 0, {}};
        hang.afterStoring = stored;
        fx->bo->failNext(QStringLiteral("POST"), InvoiceRepository::invoicePath, hang);

        std::unique_ptr<QProcess> child = startChild(kCheckoutArg);
        QVERIFY(child->waitForStarted());
        const qint64 pid = child->processId();
        QByteArray out;
        QVERIFY(QTest::qWaitFor(
            [&] {
                out += child->readAllStandardOutput();
                return !fx->bo->requestsTo(InvoiceRepository::invoicePath).isEmpty()
                       || child->state() == QProcess::NotRunning;
            },
            120000));
        QVERIFY2(child->state() == QProcess::Running, out.constData());
        ::kill(pid_t(pid), SIGKILL);
        QVERIFY(QTest::qWaitFor([&] { return isDead(pid); }, 10000));
        QVERIFY(waitEnd(*child));
        out += child->readAllStandardOutput();
        QCOMPARE(out.count("charged 11.50"), 1);
        const QString number = QString::fromStdString(
            fx->bo->requestsTo(InvoiceRepository::invoicePath).first().json.value("invoice_no", std::string()));
        QVERIFY(!number.isEmpty());
        QCOMPARE(fx->storedNumbers().count(number), stored ? 1 : 0);
        fx->bo->clearFaults();

        // On disk after the kill: the sale, queued under its number with its approval.
        QVERIFY(AppLocalStorage::init(fx->storeFile));
        const QList<Invoice> queued = InvoiceRepository().getCachedInvoices();
        QCOMPARE(invoiceNumbers(queued), QStringList{number});
        QCOMPARE(queued[0].approvalCode, QStringLiteral("A1B2C3"));
        QCOMPARE(invoiceNumbers(InvoiceRepository().getCachedInvoices(StorageKeys::todayInvoices)), QStringList{number});
        AppLocalStorage::close();

        // Restarted: the queue count shows it and one sync leaves exactly one.
        std::unique_ptr<QProcess> again = startChild(kRestartArg);
        QVERIFY(waitEnd(*again));
        const QByteArray notices = again->readAllStandardOutput();
        QCOMPARE(again->exitCode(), 0);
        QVERIFY2(notices.contains("queued 1\n"), notices.constData());
        QVERIFY2(notices.contains("notice invoicesUploaded\n"), notices.constData());
        QCOMPARE(fx->storedNumbers().count(number), 1);
        QCOMPARE(fx->storedNumbers().size(), 1);
        QCOMPARE(fx->duplicates(), stored ? 1 : 0);
        QVERIFY(AppLocalStorage::init(fx->storeFile));
        QVERIFY(InvoiceRepository().getCachedInvoices().isEmpty());
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kCheckoutArg) == 0)
        return runCheckoutChild(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], kRestartArg) == 0)
        return runRestartChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestCheckoutKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_checkout_kill.moc"
