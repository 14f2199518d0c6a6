// A card sale whose program dies (SIGKILL) after the terminal approved it,
// while its post is out: once with the post hanging unanswered, once after
// the back office stored it and before the reply left. The program is the
// real one, in a process of its own, driven from outside as a cashier drives
// it: keys through the X server, the screen read as a screen reader reads it.
// After a restart on the same data folder the app bar counts the sale as
// queued, and one press of its upload button leaves exactly one sale on the
// back office; the card was charged once.
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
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
#include "core/repository/storage_keys.h"
#include "core/session/session.h"
#include "store_fixture.h"

using namespace queue_test;
using Fault = BackOffice::Fault;

namespace {

// How long a click that changed nothing is given before it is clicked
// again, as a person would; no wait gives up on a clock (see until()).
constexpr int clickAgainMs = 45000;
// How often a long wait writes what the screen shows, for the log of a walk
// that ctest's time-out ends.
constexpr int noteEveryMs = 60000;
// How often the screen is read again while waiting, as a person glances at
// it: each reading asks the program for every control showing over the
// accessibility bus (about 120 calls), which cost the walk more CPU than the
// program's own work when it was read every 50 ms.
constexpr int lookAgainMs = 250;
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
        // An English machine: with no language chosen the program takes the platform's.
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LC_MESSAGES"));
        env.remove(QStringLiteral("LANGUAGE"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        env.insert(QStringLiteral("ZORVI_CARD_TERMINAL"), terminal->serverName());
        env.insert(QStringLiteral("ZORVI_CARD_TERMINAL_TIMEOUT_MS"), QStringLiteral("60000"));
        program->setProcessEnvironment(env);
        program->setProcessChannelMode(QProcess::ForwardedChannels);
        program->start(qEnvironmentVariable("ZORVI_POS_EXE"), {});
        QVERIFY2(program->waitForStarted(-1), qPrintable(program->errorString()));
        screen = std::make_unique<ScreenReader>(program->processId());
    }
    void killProgram()
    {
        const qint64 pid = program->processId();
        killChild(pid);
        waitOn([pid] { return isDead(pid); });
        waitOn([this] { return program->state() == QProcess::NotRunning; });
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
    // Waits on the event loop until `done` holds, however long a busy
    // machine makes it take: the walk as a whole is bounded by ctest's
    // time-out, not each wait by a clock (a start under the sanitizers at a
    // load of 30 took longer than any fixed patience). Now and then it notes
    // what the screen shows, for the log of a walk that time-out ends.
    // `lookedLongEnough` ends it early where a person acts again instead
    // (a click that changed nothing is clicked again).
    void waitOn(const std::function<bool()> &done, QDeadlineTimer lookedLongEnough = QDeadlineTimer::Forever) const
    {
        QElapsedTimer sinceNote;
        sinceNote.start();
        while (!done() && !lookedLongEnough.hasExpired()) {
            QTest::qWait(lookAgainMs);
            if (sinceNote.hasExpired(noteEveryMs)) {
                qInfo().noquote() << "still waiting; the screen:" << seen();
                sinceNote.restart();
            }
        }
    }
    // The same, bounded by the program: a program that has died shows
    // nothing more. Whether `done` held.
    bool until(const std::function<bool()> &done) const
    {
        waitOn([&] { return done() || !running(); });
        return done();
    }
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
        (void)until([&] {
            last = now;
            now = running() ? find() : std::nullopt;
            if (now)
                now = screen->place(*now);
            return now && last && now->path == last->path && now->extents == last->extents;
        });
        return now && last && now->extents == last->extents ? now : std::nullopt;
    }
    // Clicks the control until `done` holds, as a person clicks again when a
    // click changed nothing (long after: a second click must not be a second
    // action that was merely slow). Ends when the program has.
    bool clickUntil(const Shown &control, const std::function<bool()> &done)
    {
        while (running()) {
            keys.click(control.extents.center());
            waitOn([&] { return done() || !running(); }, QDeadlineTimer(clickAgainMs));
            if (done() || !running())
                break;
        }
        return done();
    }

    // The product by the scanner, until its line is in the cart. The X
    // server stamps the keys it is sent with its own clock, so a starved one
    // can stamp a label's keys too far apart for a scan: the till then reads
    // the tail as a label of its own and says "No products found", and the
    // cashier scans again, as at a counter.
    bool scanIntoCart()
    {
        const QString notFound = text("noProductsFound");
        while (running()) {
            keys.scan(barcode);
            if (!until([&] { return productShown(true) || named(notFound).has_value(); }))
                return false;
            if (productShown(true))
                return true;
            qInfo().noquote() << "the scan was not read as one; scanning again";
            (void)until([&] { return !named(notFound).has_value(); });
        }
        return false;
    }

    // F6 opens quick pay on the card (F7 in cash), whose approval field takes
    // the keyboard. While the till still loads its payment data a notice says
    // so, and the person presses the key again once it has gone.
    bool openQuickPay(const char *key = "F6")
    {
        const std::optional<Shown> before = focusedField();
        const QString loading = text("paymentLoading");
        const QString approvalField = text("approval_code");
        for (int attempt = 0; attempt < 5; ++attempt) {
            keys.press(key);
            std::optional<Shown> field;
            bool refused = false;
            (void)until([&] {
                const QList<Shown> now = screen->showing();
                for (const Shown &s : now) {
                    if (s.is(Shown::Focused) && s.is(Shown::Editable) && (!before || s.path != before->path))
                        field = s;
                    // Quick pay's own field shows: it is open, the keyboard in its first field.
                    if (s.name == approvalField)
                        field = s;
                    refused = refused || s.name == loading;
                }
                return field || refused;
            });
            if (field)
                return true;
            if (!refused)
                return false;
            (void)until([&] { return !named(loading); });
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
        QVERIFY2(until([&] { return focusedField() && focusedField()->path != email->path; }), qPrintable(seen()));
        keys.type(SignInFixture::demoPassword);
        keys.press("Return");
        QVERIFY2(keys.fault().isEmpty(), qPrintable(keys.fault()));
    }

    // The home screen, up with its catalogue, after a start.
    void homeShown()
    {
        QVERIFY2(until([this] { return named(text("uploadInvoices")).has_value(); }), qPrintable(seen()));
        QVERIFY2(until([this] { return productShown(false); }), qPrintable(seen()));
    }
    // Waits for the program killed from a timer, then lets it go.
    void reapKilled(qint64 pid)
    {
        waitOn([pid] { return isDead(pid); }); // the kill is armed on what the program does
        killProgram();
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
        // The till as it was set up: card payments through the terminal, the
        // switch of the settings screen as an earlier run left it on this
        // machine (the screen's switch rows cannot be read over the
        // accessibility bus, so this walk cannot turn it on itself).
        StoreFixture till; // the program's store, while the program is not running
        QVERIFY(till.store.init(storeFile()));
        QVERIFY(till.store.saveData(StorageKeys::geideaOption, true));
        till.store.close(); // the program owns the store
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
        Fault hang{.kind = Fault::Kind::Stall, .status = 0, .body = {}};
        hang.afterStoring = stored;
        bo->backOffice().failNext(QStringLiteral("POST"), InvoiceRepository::invoicePath, hang);

        const qsizetype salesBefore = storedNumbers().size();
        startProgram();
        signIn();
        // The home screen is up once its app bar shows the upload button.
        QVERIFY2(until([this] { return named(text("uploadInvoices")).has_value(); }), qPrintable(seen()));

        // The product grid shows the product: the catalogue is there to scan from.
        QVERIFY2(until([this] { return productShown(false); }), qPrintable(seen()));

        // One product by the scanner, then F6: quick pay by card, Enter charges it.
        QVERIFY2(scanIntoCart(), qPrintable(seen()));
        QVERIFY2(openQuickPay(), qPrintable(seen()));
        keys.press("Return");
        QVERIFY2(until([this] { return posts().size() == 1; }), qPrintable(seen()));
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

        // Restarted: the cashier is still signed in, the app bar counts one
        // queued sale, and one press of its upload button leaves exactly one,
        // with the approval the terminal gave.
        startProgram();
        QVERIFY2(until([this] { return queuedCount() == QStringLiteral("1"); }), qPrintable(seen()));
        const std::optional<Shown> upload = settled([this] { return named(text("uploadInvoices")); });
        QVERIFY2(upload && upload->is(Shown::Sensitive) && !upload->extents.isEmpty(), qPrintable(seen()));
        QVERIFY2(clickUntil(*upload, [this] { return !bo->backOffice().requestsTo(InvoiceRepository::syncPath).isEmpty(); }),
                 qPrintable(seen()));
        QVERIFY2(until([this] { return queuedCount() == QStringLiteral("0"); }), qPrintable(seen()));
        QCOMPARE(storedNumbers().count(number), 1);
        QCOMPARE(storedNumbers().size(), salesBefore + 1);
        for (const auto &sale : bo->backOffice().data(QStringLiteral("invoices")))
            if (sale.value("invoice_no", std::string()) == number.toStdString())
                QCOMPARE(sale["approve_code"].is_string() ? QString::fromStdString(sale["approve_code"].get<std::string>()) : QString(),
                         terminal->lastAuthCode());
        QCOMPARE(terminal->commands().size(), 1);
        const BackOffice::Json &duplicates = bo->backOffice().data(QStringLiteral("invoice_duplicates"));
        QCOMPARE(duplicates.is_number_integer() ? duplicates.get<qint64>() : 0, stored ? 1 : 0);
        killProgram();
    }

    // The program is killed at many moments between the press on pay and the
    // upload, each time restarted on the same data folder: by card while the
    // terminal is still being asked and 0 to 50 ms after its approval; in
    // cash while its post is out (the back office holding it unanswered,
    // before or after storing it) and 0 and 60 ms after the press that
    // finishes the sale. Then one upload. Every card the terminal charged is
    // a sale on the back office or a record among the refused sales (one
    // whose terminal answer never arrived shows its number and amount);
    // every cash sale whose post went out is a sale on the back office, once;
    // the numbers of all of them run without a gap or a repeat; no post
    // reused a number of another sale; today's list holds every sale the
    // back office has.
    void killedAtManyMoments()
    {
        struct Moment
        {
            bool card;
            int afterMs;        // after the terminal's answer (card) or the press (cash)
            bool terminalSilent; // the terminal takes the command and never answers
            // Cash: killed once the back office holds the post unanswered,
            // having stored it or not (the press is then not timed).
            std::optional<bool> postHeldStored = std::nullopt;
        };
        const QList<Moment> moments{{true, 300, true},  {true, 0, false},         {true, 10, false},
                                    {true, 25, false},  {true, 50, false},        {false, 0, false, false},
                                    {false, 0, false, true}, {false, 0, false}, {false, 60, false}};
        QStringList cashPostsOut; // the numbers of the cash sales killed while their post was out
        QStringList approvals; // every approval the terminal sent
        connect(terminal.get(), &TerminalSimulator::answered, this, [&] {
            if (terminal->mode() == TerminalSimulator::Mode::Approve && !approvals.contains(terminal->lastAuthCode()))
                approvals << terminal->lastAuthCode();
        });

        startProgram();
        signIn();
        for (qsizetype i = 0; i < moments.size(); ++i) {
            const Moment m = moments[i];
            if (!running())
                startProgram();
            homeShown();
            QVERIFY2(scanIntoCart(), qPrintable(seen()));
            terminal->setMode(m.terminalSilent ? TerminalSimulator::Mode::Timeout : TerminalSimulator::Mode::Approve);
            QVERIFY2(openQuickPay(m.card ? "F6" : "F7"), qPrintable(QStringLiteral("moment %1: ").arg(i) + seen()));
            const qint64 pid = program->processId();
            QObject armed;
            const auto killLater = [pid, &m] { QTimer::singleShot(m.afterMs, [pid] { killChild(pid); }); };
            if (m.card && m.terminalSilent)
                connect(terminal.get(), &TerminalSimulator::commandReceived, &armed, killLater);
            else if (m.card)
                connect(terminal.get(), &TerminalSimulator::answered, &armed, killLater);
            if (m.card) {
                keys.press("Return");
                reapKilled(pid);
                continue;
            }
            // Cash: Enter is quick pay's default action, the sale finished
            // with the whole total in cash.
            const qsizetype postsBefore = posts().size();
            if (m.postHeldStored) {
                Fault hold{.kind = Fault::Kind::Stall, .status = 0, .body = {}};
                hold.afterStoring = *m.postHeldStored;
                bo->backOffice().failNext(QStringLiteral("POST"), InvoiceRepository::invoicePath, hold);
            }
            keys.press("Return");
            if (m.postHeldStored) {
                QVERIFY2(until([&] { return posts().size() > postsBefore; }),
                         qPrintable(QStringLiteral("moment %1: no post; ").arg(i) + seen()));
                cashPostsOut << QString::fromStdString(posts().last().json.value("invoice_no", std::string()));
                bo->backOffice().clearFaults();
            }
            killLater();
            reapKilled(pid);
            qInfo().noquote() << QStringLiteral("cash moment %1: %2 posts before the kill").arg(i).arg(posts().size() - postsBefore);
        }
        terminal->setMode(TerminalSimulator::Mode::Approve);

        // Restarted: the queued sales go up with one press of the upload button.
        startProgram();
        homeShown();
        if (queuedCount() != QStringLiteral("0")) {
            const std::optional<Shown> upload = settled([this] { return named(text("uploadInvoices")); });
            QVERIFY2(upload && upload->is(Shown::Sensitive), qPrintable(seen()));
            QVERIFY2(clickUntil(*upload, [this] { return !bo->backOffice().requestsTo(InvoiceRepository::syncPath).isEmpty(); }),
                     qPrintable(seen()));
            QVERIFY2(until([this] { return queuedCount() == QStringLiteral("0"); }), qPrintable(seen()));
        }
        killProgram();

        StoreFixture till; // the program's store, read once the program is gone
        QVERIFY(till.store.init(storeFile()));
        const QList<RefusedInvoice> refused = InvoiceRepository(till.session).getRefusedInvoices();
        const QStringList today = invoiceNumbers(InvoiceRepository(till.session).getCachedInvoices(StorageKeys::todayInvoices));
        const bool nothingCharging = till.store.getList(StorageKeys::chargingInvoices).isEmpty();
        till.store.close();
        QVERIFY(nothingCharging);

        // What the back office holds: each number once, with the approval it was posted with.
        const QStringList stored = storedNumbers();
        QHash<QString, QString> approvalOf;
        const auto textOf = [](const BackOffice::Json &sale, const char *key) {
            return sale.contains(key) && sale[key].is_string() ? QString::fromStdString(sale[key].get<std::string>()) : QString();
        };
        for (const auto &post : bo->backOffice().requestsTo(InvoiceRepository::invoicePath))
            approvalOf.insert(textOf(post.json, "invoice_no"), textOf(post.json, "approve_code"));
        for (const auto &sync : bo->backOffice().requestsTo(InvoiceRepository::syncPath))
            for (const auto &sale : sync.json["invoices"])
                approvalOf.insert(textOf(sale, "invoice_no"), textOf(sale, "approve_code"));
        const BackOffice::Json &reuses = bo->backOffice().data(QStringLiteral("invoice_reuses"));
        QVERIFY2(!reuses.is_array() || reuses.empty(), reuses.dump().c_str());

        // Every charged card: a sale, or a record the cashier sees.
        QStringList onRecord;
        qsizetype unknownAnswers = 0;
        for (const QString &number : stored)
            onRecord << approvalOf.value(number);
        for (const RefusedInvoice &r : refused) {
            if (r.message == InvoiceRepository::cardAnswerUnknown) {
                ++unknownAnswers;
                QCOMPARE(r.sale.total.value_or(Money()) > Money(), true);
            }
            onRecord << r.sale.approvalCode.value_or(QString());
        }
        qsizetype missing = 0;
        for (const QString &approval : std::as_const(approvals)) {
            QVERIFY2(onRecord.count(approval) <= 1, qPrintable(approval + QStringLiteral(" recorded twice")));
            missing += onRecord.contains(approval) ? 0 : 1;
        }
        // An approval killed before the program read it is a record whose answer is unknown.
        QVERIFY2(missing <= unknownAnswers - 1, qPrintable(QStringLiteral("%1 charged cards are nowhere").arg(missing)));
        QVERIFY(unknownAnswers >= 1); // the terminal that never answered
        QCOMPARE(terminal->commands().size(), 5); // each card charged once

        // The numbers: every one a sale or a record, none skipped, none twice.
        QStringList numbers = stored;
        for (const RefusedInvoice &r : refused)
            numbers << r.sale.invoiceNo.value_or(QString());
        QList<qint64> counters;
        for (const QString &n : std::as_const(numbers))
            counters << n.mid(n.lastIndexOf(QLatin1Char('-')) + 1).toLongLong();
        std::sort(counters.begin(), counters.end());
        // Each card went as far as the terminal and each cash sale whose post
        // went out is stored once; a cash press killed at once may not have
        // reached checkout.
        for (const QString &n : std::as_const(cashPostsOut))
            QVERIFY2(stored.count(n) == 1, qPrintable(n + QStringLiteral(" (cash, killed while its post was out) is stored ")
                                                      + QString::number(stored.count(n)) + QStringLiteral(" times")));
        QVERIFY2(counters.size() >= 5 + cashPostsOut.size() && counters.size() <= moments.size(), qPrintable(numbers.join(',')));
        QVERIFY2(std::adjacent_find(counters.begin(), counters.end()) == counters.end(), qPrintable(numbers.join(',')));
        QCOMPARE(counters.last() - counters.first() + 1, qint64(counters.size()));
        // Today's list: every sale of the day.
        for (const QString &n : stored)
            QVERIFY2(today.contains(n), qPrintable(n + QStringLiteral(" is not in today's list")));
    }
};

QTEST_MAIN(TestCheckoutKill)
#include "tst_checkout_kill_xvfb_keyring.moc"
