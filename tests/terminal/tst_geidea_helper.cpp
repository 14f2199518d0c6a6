// The card terminal client against the terminal simulator on a real local
// socket: what each kind of answer (or silence) comes to, the command text
// sent for an amount, and that card references stay out of the logs.
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "core/helpers/geidea/card_terminal.h"
#include "core/helpers/geidea/geidea_helper.h"
#include "core/helpers/geidea/local_socket_card_terminal.h"
#include "base/app_settings.h"
#include "terminal_simulator.h"
#include "test_support.h"

// Lets the enum be a column type in the purchase table, written by newRow and read back by QFETCH
// under exactly this type.
Q_DECLARE_METATYPE(TerminalSimulator::Mode)
Q_DECLARE_METATYPE(CardPurchaseResult::Outcome)

namespace {

// At file scope because a Qt message handler is a plain function and can't carry a pointer to a
// list of its own.
QStringList logged;

// Keeps the text whatever its type or category, and passes nothing on, so the console stays silent
// while this handler is installed.
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message) { logged << message; }

} // namespace

// One simulator serves the whole class. Its mode, delay and list of commands carry over from test
// to test, so a test that talks to it sets the mode first and counts commands from where the list
// stood, not from zero.
class TestGeideaHelper : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    TerminalSimulator _simulator;
    // Short, because a test that expects silence has to wait it out in full.
    static constexpr int timeoutMs = 600;
    // For answers that must arrive: a loaded machine may hold the simulator's
    // reply past a short time-out, which is not what those rows test.
    static constexpr int patientMs = 120000;

    // The notice sink writes through the raw toasts pointer, so the list must outlive the helper.
    // Callers declare the list first, which makes it go last.
    std::unique_ptr<GeideaHelper> helperFor(const QString &address, QStringList *toasts, int answerMs = timeoutMs)
    {
        auto helper = std::make_unique<GeideaHelper>(std::make_shared<LocalSocketCardTerminal>(address), answerMs);
        helper->setNoticeSink([toasts](const QString &text) { *toasts << text; });
        return helper;
    }

private slots:
    // The socket's path is in a fresh temporary directory, so two runs at once don't meet on one
    // name. Tests take the address from serverName() afterwards.
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        QVERIFY(_simulator.listen(_dir.filePath(QStringLiteral("terminal"))));
    }

    // An empty code leaves the choice to the simulator, which answers an approval with 000.
    void purchaseThroughSimulator_data()
    {
        using Mode = TerminalSimulator::Mode;
        using Outcome = CardPurchaseResult::Outcome;
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("message"); // the code's description, or the failure's key

        QTest::newRow("approve 000") << Mode::Approve << "" << Outcome::Approved << "Approved";
        QTest::newRow("approve 087 offline") << Mode::Approve << "087" << Outcome::Approved
                                             << "Offline Approved (Chip only)";
        QTest::newRow("accepted 400") << Mode::Approve << "400" << Outcome::Approved << "Accepted";
        QTest::newRow("decline 116") << Mode::Decline << "116" << Outcome::Declined << "Not sufficient funds";
        QTest::newRow("decline 105") << Mode::Decline << "105" << Outcome::Declined
                                     << QString::fromUtf8("Card acceptor call acquirer\u2019s security department");
        // A code without a description of its own falls back to the general text, and still counts
        // as a decline.
        QTest::newRow("unknown 999") << Mode::Decline << "999" << Outcome::Declined << "Payment Declined";
        // Near misses of an approving code are not approvals.
        QTest::newRow("code 00") << Mode::Approve << "00" << Outcome::Declined << "Payment Declined";
        // Compared as numbers, 0000 would equal 000, and compared by prefix it would match too.
        // The whole text has to agree.
        QTest::newRow("code 0000") << Mode::Approve << "0000" << Outcome::Declined << "Payment Declined";
        // The code isn't trimmed before it is compared: without its space this one would approve.
        QTest::newRow("code ' 000'") << Mode::Approve << " 000" << Outcome::Declined << "Payment Declined";
        // From this row on the command was sent but no usable answer came back. The card may have
        // been charged, so the outcome is Unknown and not Declined.
        QTest::newRow("time-out") << Mode::Timeout << "" << Outcome::Unknown << "cardTerminalTimeout";
        QTest::newRow("garbled") << Mode::Garbled << "" << Outcome::Unknown << "cardTerminalUnreadable";
        QTest::newRow("malformed fields") << Mode::Malformed << "" << Outcome::Unknown << "cardTerminalUnreadable";
        QTest::newRow("dropped") << Mode::Drop << "" << Outcome::Unknown << "cardTerminalDropped";
    }

    void purchaseThroughSimulator()
    {
        QFETCH(TerminalSimulator::Mode, mode);
        QFETCH(QString, code);
        QFETCH(CardPurchaseResult::Outcome, outcome);
        QFETCH(QString, message);

        _simulator.setMode(mode, code);
        // The list still holds the commands of earlier rows. Measured from this count, one
        // purchase must send exactly one command: a second try after a dropped or garbled answer
        // could charge the card twice.
        const qsizetype commandsBefore = _simulator.commands().size();
        QStringList toasts;
        auto helper = helperFor(_simulator.serverName(), &toasts,
                                mode == TerminalSimulator::Mode::Timeout ? timeoutMs : patientMs);

        QElapsedTimer clock;
        clock.start();
        const CardPurchaseResult result = await(helper->purchase(Money::of(12.5)));
        const qint64 elapsed = clock.elapsed();

        QCOMPARE(_simulator.commands().size(), commandsBefore + 1);
        // 12.5 goes out as 1250 hundredths, without a decimal point.
        QCOMPARE(_simulator.commands().constLast(), QStringLiteral("1250;1;1!"));
        QCOMPARE(result.outcome, outcome);
        QCOMPARE(result.message(), message);
        // Exactly one notice for each purchase, and its text is the one the result gives.
        QCOMPARE(toasts, QStringList{message});
        QCOMPARE(helper->declined(), outcome == CardPurchaseResult::Outcome::Declined);
        QCOMPARE(result.approved(), outcome == CardPurchaseResult::Outcome::Approved);

        if (result.approved()) {
            QCOMPARE(result.authCode, _simulator.lastAuthCode());
            QCOMPARE(result.retrievalReference, _simulator.lastRrn());
            QCOMPARE(result.terminalId, TerminalSimulator::terminalId);
            QCOMPARE(result.responseCode, code.isEmpty() ? QStringLiteral("000") : code);
            QCOMPARE(result.authCode.size(), 6);
            QCOMPARE(result.retrievalReference.size(), 12);
        }
        // An unknown outcome carries no code and no references, so a caller can't store leftovers
        // as the details of a payment.
        if (!result.approved() && !result.declined()) {
            QVERIFY(result.responseCode.isEmpty() && result.authCode.isEmpty());
            QVERIFY(result.retrievalReference.isEmpty() && result.terminalId.isEmpty());
        }
        if (mode == TerminalSimulator::Mode::Timeout) {
            // Fails at the time-out, well before the caller's own patience.
            QVERIFY2(elapsed >= timeoutMs - 50, qPrintable(QString::number(elapsed)));
            QVERIFY2(elapsed < timeoutMs + 5000, qPrintable(QString::number(elapsed)));
        }
    }

    // An approval that comes after the time-out does not change the
    // purchase (it stays unknown: the cashier was told to check the
    // terminal); it is handed on as the purchase's late answer, without a
    // notice, and the helper takes the next purchase. One exchange at a time.
    void lateAnswerIsHandedOn()
    {
        _simulator.setMode(TerminalSimulator::Mode::Approve);
        // The answer is due at about 1000 ms: the time-out at 600 ms comes first, yet the
        // simulator does reply later.
        _simulator.setDelay(timeoutMs + 400);
        QSignalSpy answered(&_simulator, &TerminalSimulator::answered);
        QStringList toasts;
        auto helper = helperFor(_simulator.serverName(), &toasts);
        const QFuture<CardPurchaseResult> first = helper->purchase(Money::of(5));
        // Refused while the first purchase is still waiting, so its notice comes before the first
        // one's time-out in the list checked at the end.
        QCOMPARE(await(helper->purchase(Money::of(6))).errorKey, QStringLiteral("cardTerminalBusy"));
        QCOMPARE(await(first).errorKey, QStringLiteral("cardTerminalTimeout"));
        // A QFuture can hold several results. The late approval must not be added here as a second
        // one, since the caller has already acted on the first.
        QCOMPARE(first.resultCount(), 1);
        QVERIFY(first.result().answerUnknown());
        QVERIFY(first.result().lateAnswer);
        // Copies of a QFuture share one state, so this copy finishes when the helper delivers the
        // late answer.
        const QFuture<CardPurchaseResult> late = *first.result().lateAnswer;
        QVERIFY(answered.wait(10000));
        // The simulator having answered doesn't mean the helper has read it: the event loop must
        // still bring the bytes through the socket, hence the polling.
        QTRY_VERIFY(late.isFinished());
        // With the delay left at 1000 ms the next purchase would time out at 600 ms as well.
        _simulator.setDelay(0);
        QVERIFY(await(helper->purchase(Money::of(7))).approved());
        QCOMPARE(late.resultCount(), 1);
        QVERIFY(late.result().approved());
        QVERIFY(!late.result().authCode.isEmpty());
        QCOMPARE(toasts, (QStringList{"cardTerminalBusy", "cardTerminalTimeout", "Approved"}));
    }

    void noTerminal_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("errorKey");
        QTest::newRow("no address set") << "" << 10.0 << "cardTerminalNotConfigured";
        // The directory exists but no server listens under this name, so it is the connection that
        // fails.
        QTest::newRow("nothing listening") << _dir.filePath(QStringLiteral("absent")) << 10.0
                                           << "cardTerminalUnreachable";
        QTest::newRow("zero amount") << _simulator.serverName() << 0.0 << "cardTerminalInvalidAmount";
        QTest::newRow("negative amount") << _simulator.serverName() << -3.0 << "cardTerminalInvalidAmount";
        // 0.004 is above zero, so a check made before rounding to hundredths would let it through
        // as a charge of nothing.
        QTest::newRow("amount rounds to 0") << _simulator.serverName() << 0.004 << "cardTerminalInvalidAmount";
        // NaN compares false with every number, so a plain "amount <= 0" test would not stop it.
        QTest::newRow("not a number") << _simulator.serverName() << std::nan("") << "cardTerminalInvalidAmount";
    }

    void noTerminal()
    {
        QFETCH(QString, address);
        QFETCH(double, amount);
        QFETCH(QString, errorKey);
        // Set to approve so that a command that got through by mistake would come back as a
        // payment and fail the checks below.
        _simulator.setMode(TerminalSimulator::Mode::Approve);
        const qsizetype commandsBefore = _simulator.commands().size();
        QStringList toasts;
        auto helper = helperFor(address, &toasts);
        const CardPurchaseResult result = await(helper->purchase(Money::of(amount)));
        QVERIFY(result.failed());
        QCOMPARE(result.errorKey, errorKey);
        QCOMPARE(toasts, QStringList{errorKey});
        QCOMPARE(_simulator.commands().size(), commandsBefore); // nothing charged
    }

    void commandText_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("command");
        QTest::newRow("12.5") << 12.5 << "1250;1;1!";
        // The amount has at least three digits, padded with zeros on the left: 0.5 is 50
        // hundredths and becomes 050, 0.01 becomes 001.
        QTest::newRow("0.5") << 0.5 << "050;1;1!";
        QTest::newRow("0.1") << 0.1 << "010;1;1!";
        QTest::newRow("0.01") << 0.01 << "001;1;1!";
        QTest::newRow("100") << 100.0 << "10000;1;1!";
        // The double nearest to 1.005 lies just below it, so multiplying by 100 and rounding can
        // give 100. The expected 101 follows the decimal value as written; 2.675 has the same
        // trap.
        QTest::newRow("1.005 half up") << 1.005 << "101;1;1!";
        QTest::newRow("2.675 half up") << 2.675 << "268;1;1!";
        // Neither addend is exact in binary, and the error in their sum must not shift the result
        // from 10030.
        QTest::newRow("50.10 + 50.20") << (50.10 + 50.20) << "10030;1;1!";
        // An empty command marks an amount that can't be charged; zero, negative and infinite
        // amounts share it.
        QTest::newRow("0") << 0.0 << "";
        QTest::newRow("-1") << -1.0 << "";
        QTest::newRow("infinite") << double(INFINITY) << "";
    }

    void commandText()
    {
        QFETCH(double, amount);
        QFETCH(QString, command);
        QCOMPARE(GeideaHelper::commandFor(Money::of(amount)), command);
    }

    // The terminal's address and time-out come from the settings (environment
    // over the settings file); card references never reach a log, even with
    // every debug category on.
    void fromSettingsWithoutLoggingReferences()
    {
        qputenv("ZORVI_CARD_TERMINAL", _simulator.serverName().toUtf8());
        // 700 differs from the 600 the other tests pass in, so the value checked below can only
        // have come through the settings.
        qputenv("ZORVI_CARD_TERMINAL_TIMEOUT_MS", "700");
        AppSettings::reload();
        QCOMPARE(AppSettings::current().cardTerminalTimeoutMs, 700);

        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        logged.clear();
        // The old handler is kept to be put back; from here until then each message ends up in the
        // list.
        const QtMessageHandler previous = qInstallMessageHandler(captureLog);

        _simulator.setMode(TerminalSimulator::Mode::Approve);
        // No helper is built here: purchaseOnce takes only the amount, and the address and
        // time-out come from the settings loaded above.
        const CardPurchaseResult approved = await(GeideaHelper::purchaseOnce(Money::of(20)));
        _simulator.setMode(TerminalSimulator::Mode::Decline, QStringLiteral("116"));
        const CardPurchaseResult declined = await(GeideaHelper::purchaseOnce(Money::of(20)));
        _simulator.setMode(TerminalSimulator::Mode::Timeout);
        const CardPurchaseResult silent = await(GeideaHelper::purchaseOnce(Money::of(20)));

        // Handler, filter rules and environment are restored before the first check on the
        // results, because a failing QVERIFY returns from the function at once and would leave
        // them changed for later tests.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        qunsetenv("ZORVI_CARD_TERMINAL");
        qunsetenv("ZORVI_CARD_TERMINAL_TIMEOUT_MS");
        AppSettings::reload();

        QVERIFY(approved.approved());
        QVERIFY(declined.declined());
        QCOMPARE(silent.errorKey, QStringLiteral("cardTerminalTimeout"));
        QVERIFY(!logged.isEmpty()); // the outcomes are logged ...
        for (const QString &line : std::as_const(logged)) { // ... their references are not
            QVERIFY2(!line.contains(approved.authCode), qPrintable(line));
            QVERIFY2(!line.contains(approved.retrievalReference), qPrintable(line));
            // A decline has a retrieval reference as well, and it must stay out of the log just
            // like an approval's.
            QVERIFY2(!line.contains(declined.retrievalReference), qPrintable(line));
        }
    }

    // A helper dropped mid-purchase still completes its future.
    void droppedHelperCompletes()
    {
        _simulator.setMode(TerminalSimulator::Mode::Timeout);
        QStringList toasts;
        auto helper = helperFor(_simulator.serverName(), &toasts);
        const QFuture<CardPurchaseResult> future = helper->purchase(Money::of(9));
        // Waits until the command for 9.00 has reached the simulator, so the helper is dropped
        // with a purchase under way and not before it began.
        QVERIFY(QTest::qWaitFor([&] { return _simulator.commands().constLast() == "900;1;1!"; }, 10000));
        helper.reset();
        // No event loop runs between the reset and this check, so the helper's destruction itself
        // has to finish the future.
        QVERIFY(future.isFinished());
        QCOMPARE(future.result().errorKey, QStringLiteral("cardTerminalCancelled"));
    }
};

// Runs on QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestGeideaHelper)
#include "tst_geidea_helper.moc"
