// A card sale whose program dies (SIGKILL) after the terminal approved it,
// while its post is out: once with the post hanging unanswered, once after
// the back office stored it and before the reply left. The program is the
// real one, in a process of its own, driven from outside as a cashier drives
// it: keys through the X server, the screen read as a screen reader reads it.
// After a restart on the same data folder the app bar counts the sale as
// queued, and one press of its upload button leaves exactly one sale on the
// back office; the card was charged once.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <csignal>
#include <functional>
#include <memory>

#include "outside_person.h"
#include "terminal_simulator.h"
#include "../queue/queue_test_support.h"
#include "../signin/signin_fixture.h"
#include "base/app_settings.h"
#include "core/repository/stored_choice.h"
#include "core/repository/settings_repository.h"
#include "core/repository/storage_keys.h"

using namespace queue_test;
using Fault = BackOffice::Fault;

namespace {

// Start-up, sign-in and a sale under the sanitizers on a loaded machine.
constexpr int patienceMs = 180000;
const QString barcode = QStringLiteral("6280000011235");
const QString product = QStringLiteral("Oranges Large"); // its name, on a tile of the first page

} // namespace

class TestCheckoutKill : public QObject
{
    Q_OBJECT
    std::unique_ptr<BackOfficeFixture> bo;
    std::unique_ptr<TerminalSimulator> terminal;
    std::unique_ptr<QTemporaryDir> terminalDir;
    std::unique_ptr<QProcess> program;
    std::unique_ptr<ScreenReader> screen;
    XInput keys;
    QJsonObject english;

    // The English text of a locale key: what the screen shows for it.
    QString text(const char *key) const { return english.value(QLatin1String(key)).toString(); }
    QString storeFile() const { return QDir(bo->dataDir()).filePath(QStringLiteral("zorvi_store.sqlite")); }

    // The program as the demo starts it, on this test's back office and terminal.
    void startProgram()
    {
        program = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.insert(QStringLiteral("ZORVI_CARD_TERMINAL"), terminal->serverName());
        env.insert(QStringLiteral("ZORVI_CARD_TERMINAL_TIMEOUT_MS"), QStringLiteral("60000"));
        program->setProcessEnvironment(env);
        program->setProcessChannelMode(QProcess::ForwardedChannels);
        program->start(qEnvironmentVariable("ZORVI_POS_EXE"), {});
        QVERIFY2(program->waitForStarted(30000), qPrintable(program->errorString()));
        screen = std::make_unique<ScreenReader>(program->processId());
    }
    void killProgram()
    {
        const qint64 pid = program->processId();
        ::kill(pid_t(pid), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(isDead(pid), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(program->state() == QProcess::NotRunning, 30000);
        screen.reset();
        program.reset();
    }
    // What the screen shows, for failure messages.
    QString seen() const
    {
        if (!running())
            return QStringLiteral("the program is not running");
        QStringList names;
        for (const Shown &s : screen->showing())
            if (!s.name.isEmpty())
                names << s.name;
        return screen->fault() + QStringLiteral(" | shown: ") + names.join(QStringLiteral(", "));
    }
    bool running() const { return program && program->state() == QProcess::Running; }
    std::optional<Shown> focusedField() const { return running() ? screen->focusedField() : std::nullopt; }
    std::optional<Shown> named(const QString &name) const { return running() ? screen->named(name) : std::nullopt; }
    // The number the app bar shows over its upload button.
    QString queuedCount() const
    {
        const std::optional<Shown> upload = named(text("uploadInvoices"));
        if (!upload)
            return {};
        for (const Shown &s : screen->inside(*upload))
            if (!s.name.isEmpty())
                return s.name;
        return {};
    }
    // A control showing that product's name: a tile of the product grid
    // (a list's item), or else a line of the cart.
    bool productShown(bool inTheCart) const
    {
        if (!running())
            return false;
        for (const Shown &s : screen->showing())
            if (s.name == product && (s.role == QLatin1String("list item")) != inTheCart)
                return true;
        return false;
    }
    QList<BackOffice::Request> posts() const { return bo->backOffice().requestsTo(InvoiceRepository::invoicePath); }
    QStringList storedNumbers()
    {
        QStringList out;
        for (const auto &sale : bo->backOffice().data(QStringLiteral("invoices")))
            out << QString::fromStdString(sale.value("invoice_no", std::string()));
        return out;
    }

    // The control `find` gives, once it shows in the same place on two looks
    // in a row (a screen still being laid out moves its controls).
    std::optional<Shown> settled(const std::function<std::optional<Shown>()> &find) const
    {
        std::optional<Shown> last;
        std::optional<Shown> now;
        (void)QTest::qWaitFor([&] {
            last = now;
            now = running() ? find() : std::nullopt;
            if (now)
                now = screen->place(*now);
            return now && last && now->path == last->path && now->extents == last->extents;
        }, patienceMs);
        return now && last && now->extents == last->extents ? now : std::nullopt;
    }
    // Clicks the control until `done` holds, as a person clicks again when a
    // click changed nothing (long after: a second click must not be a second
    // action that was merely slow).
    bool clickUntil(const Shown &control, const std::function<bool()> &done)
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            keys.click(control.extents.center());
            if (QTest::qWaitFor(done, patienceMs / 4))
                return true;
        }
        return false;
    }

    // F6 opens quick pay, whose approval field takes the keyboard. While the
    // till still loads its payment data a notice says so, and the person
    // presses F6 again once it has gone.
    bool openQuickPay()
    {
        const std::optional<Shown> before = focusedField();
        const QString loading = text("paymentLoading");
        for (int attempt = 0; attempt < 5; ++attempt) {
            keys.press("F6");
            std::optional<Shown> field;
            bool refused = false;
            (void)QTest::qWaitFor([&] {
                if (!running())
                    return true;
                const QList<Shown> now = screen->showing();
                for (const Shown &s : now) {
                    if (s.is(Shown::Focused) && s.is(Shown::Editable) && (!before || s.path != before->path))
                        field = s;
                    refused = refused || s.name == loading;
                }
                return field || refused;
            }, patienceMs);
            if (field)
                return true;
            if (!refused)
                return false;
            (void)QTest::qWaitFor([&] { return !named(loading); }, patienceMs);
        }
        return false;
    }

    // Signs in through the form: a click into the e-mail field (the window
    // takes the keyboard by it), Enter goes to the password, Enter there signs in.
    void signIn()
    {
        const std::optional<Shown> email = settled([this] { return screen->field(); });
        QVERIFY2(email, qPrintable(seen()));
        QVERIFY2(clickUntil(*email, [&] { return focusedField() && focusedField()->path == email->path; }),
                 qPrintable(seen()));
        keys.type(SignInFixture::demoEmail);
        keys.press("Return");
        QTRY_VERIFY2_WITH_TIMEOUT(focusedField() && focusedField()->path != email->path, qPrintable(seen()), patienceMs);
        keys.type(SignInFixture::demoPassword);
        keys.press("Return");
        QVERIFY2(keys.fault().isEmpty(), qPrintable(keys.fault()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(qEnvironmentVariable("ZORVI_POS_EXE")).isExecutable(), "ZORVI_POS_EXE must name the program");
        QVERIFY2(keys.fault().isEmpty(), qPrintable(keys.fault()));
        QFile locale(AppSettings::assetPath(QStringLiteral("locales/en.json")));
        QVERIFY(locale.open(QIODevice::ReadOnly));
        english = QJsonDocument::fromJson(locale.readAll()).object();
        QVERIFY(!text("uploadInvoices").isEmpty());
    }
    void init()
    {
        bo = std::make_unique<BackOfficeFixture>(0);
        terminalDir = std::make_unique<QTemporaryDir>();
        terminal = std::make_unique<TerminalSimulator>();
        QVERIFY(terminal->listen(terminalDir->filePath(QStringLiteral("terminal"))));
        // The till as it was set up: English, card payments through the terminal.
        QVERIFY(AppLocalStorage::init(storeFile()));
        QVERIFY(StoredChoice::language().save(QStringLiteral("en")));
        QVERIFY(SettingsRepository::saveGeideaOption(true));
        AppLocalStorage::close(); // the program owns the store
    }
    void cleanup()
    {
        if (program)
            killProgram();
        terminal.reset();
        bo.reset();
    }

    void killedWhileThePostIsOut_data()
    {
        QTest::addColumn<bool>("stored"); // the back office stored it before the program died
        QTest::newRow("post hanging") << false;
        QTest::newRow("stored, then killed before the reply") << true;
    }
    void killedWhileThePostIsOut()
    {
        QFETCH(bool, stored);
        Fault hang{Fault::Kind::Stall, 0, {}};
        hang.afterStoring = stored;
        bo->backOffice().failNext(QStringLiteral("POST"), InvoiceRepository::invoicePath, hang);

        const qsizetype salesBefore = storedNumbers().size();
        startProgram();
        signIn();
        // The home screen is up once its app bar shows the upload button.
        QTRY_VERIFY2_WITH_TIMEOUT(named(text("uploadInvoices")), qPrintable(seen()), patienceMs);

        // The product grid shows the product: the catalogue is there to scan from.
        QTRY_VERIFY2_WITH_TIMEOUT(productShown(false), qPrintable(seen()), patienceMs);

        // One product by the scanner, then F6: quick pay by card, Enter charges it.
        keys.scan(barcode);
        QTRY_VERIFY2_WITH_TIMEOUT(productShown(true), qPrintable(seen()), patienceMs);
        QVERIFY2(openQuickPay(), qPrintable(seen()));
        keys.press("Return");
        QTRY_VERIFY2_WITH_TIMEOUT(posts().size() == 1, qPrintable(seen()), patienceMs);
        // The terminal was asked once, for the sale's total in halalas.
        QCOMPARE(terminal->commands().size(), 1);
        const qint64 total = std::llround(posts().first().json.value("total", 0.0) * 100);
        QVERIFY(total > 0);
        QVERIFY(terminal->commands().first().startsWith(QString::number(total) + QLatin1Char(';')));
        const QString number = QString::fromStdString(posts().first().json.value("invoice_no", std::string()));
        QVERIFY(!number.isEmpty());
        QCOMPARE(QString::fromStdString(posts().first().json.value("approve_code", std::string())),
                 terminal->lastAuthCode());

        // Killed while the post is out.
        QVERIFY(running());
        killProgram();
        QCOMPARE(storedNumbers().count(number), stored ? 1 : 0);
        bo->backOffice().clearFaults();

        // On disk after the kill: the sale, queued under its number with its approval.
        QVERIFY(AppLocalStorage::init(storeFile()));
        const QList<Invoice> queued = InvoiceRepository().getCachedInvoices();
        QCOMPARE(invoiceNumbers(queued), QStringList{number});
        QCOMPARE(queued[0].approvalCode, terminal->lastAuthCode());
        QCOMPARE(invoiceNumbers(InvoiceRepository().getCachedInvoices(StorageKeys::todayInvoices)), QStringList{number});
        AppLocalStorage::close();

        // Restarted: the cashier is still signed in, the app bar counts one
        // queued sale, and one press of its upload button leaves exactly one.
        startProgram();
        QTRY_COMPARE_WITH_TIMEOUT(queuedCount(), QStringLiteral("1"), patienceMs);
        const std::optional<Shown> upload = settled([this] { return named(text("uploadInvoices")); });
        QVERIFY2(upload && upload->is(Shown::Sensitive) && !upload->extents.isEmpty(), qPrintable(seen()));
        QVERIFY2(clickUntil(*upload, [this] { return !bo->backOffice().requestsTo(InvoiceRepository::syncPath).isEmpty(); }),
                 qPrintable(seen()));
        QTRY_COMPARE_WITH_TIMEOUT(queuedCount(), QStringLiteral("0"), patienceMs);
        QCOMPARE(storedNumbers().count(number), 1);
        QCOMPARE(storedNumbers().size(), salesBefore + 1);
        QCOMPARE(terminal->commands().size(), 1);
        const BackOffice::Json &duplicates = bo->backOffice().data(QStringLiteral("invoice_duplicates"));
        QCOMPARE(duplicates.is_number_integer() ? duplicates.get<qint64>() : 0, stored ? 1 : 0);
        killProgram();
        QVERIFY(AppLocalStorage::init(storeFile()));
        QVERIFY(InvoiceRepository().getCachedInvoices().isEmpty());
        AppLocalStorage::close();
    }
};

QTEST_MAIN(TestCheckoutKill)
#include "tst_checkout_kill_xvfb_keyring.moc"
