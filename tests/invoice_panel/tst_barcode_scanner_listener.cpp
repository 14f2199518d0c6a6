#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QValidator>
#include <optional>
#include <rapidcheck.h>

#include "ui/screens/home/body/invoice/barcode_scanner_listener.h"

using namespace invoice_panel;

namespace {

const QString code = QStringLiteral("6281000000017");

// A window with a text field, an amount field and a button, keys sent to the
// window as the platform sends them, and a clock the test moves: the
// listener's wake-ups come when the test's time reaches them.
struct Scene
{
    QWidget window;
    QLineEdit *field;
    QLineEdit *amount;
    QPushButton *button;
    BarcodeScannerListener listener;
    QSignalSpy scans{&listener, &BarcodeScannerListener::scanned};
    qint64 now = 1000;
    std::optional<qint64> alarm;

    Scene()
    {
        auto *layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        amount = new QLineEdit(&window);
        amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        button = new QPushButton(QStringLiteral("x"), &window);
        layout->addWidget(field);
        layout->addWidget(amount);
        layout->addWidget(button);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("window not active");
        listener.setClock([this](const QKeyEvent *) { return now; });
        listener.setAlarm([this](qint64 ms) { alarm = now + ms; });
        listener.start();
    }
    void focus(QWidget *w)
    {
        w->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return QApplication::focusWidget() == w; }));
    }
    // Time passes; the listener is woken when its alarm comes due.
    void pass(qint64 ms)
    {
        const qint64 until = now + ms;
        while (alarm && *alarm <= until) {
            now = *alarm;
            alarm.reset();
            listener.wake();
        }
        now = until;
    }
    // Each character `gap` ms after the previous key.
    void type(const QString &text, qint64 gap, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        for (const QChar c : text) {
            pass(gap);
            QTest::keyClick(window.windowHandle(), c.toLatin1(), modifiers);
        }
    }
    // Each character after its own gap.
    void typeAt(const QString &text, const QList<qint64> &gaps)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            pass(gaps.value(i));
            QTest::keyClick(window.windowHandle(), text.at(i).toLatin1());
        }
    }
    void key(Qt::Key key, qint64 gap, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        pass(gap);
        QTest::keyClick(window.windowHandle(), key, modifiers);
    }
    QStringList scanned() const
    {
        QStringList out;
        for (const QList<QVariant> &args : scans)
            out << args.at(0).toString();
        return out;
    }
};

} // namespace

class TestBarcodeScannerListener : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A scan is a run of characters at the wedge's pace (1-30 ms) ended by
    // an Enter at that pace; anything slower, shorter or later is typing.
    void burstsAndTyping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("keyGap");
        QTest::addColumn<int>("enterGap");
        QTest::addColumn<QStringList>("scanned");
        QTest::newRow("scanner burst") << code << 8 << 8 << QStringList{code};
        QTest::newRow("the wedge's slowest") << code << 30 << 30 << QStringList{code};
        QTest::newRow("a short code") << "1234" << 5 << 5 << QStringList{"1234"};
        QTest::newRow("letters and digits") << "AB-1234x" << 5 << 5 << QStringList{"AB-1234x"};
        QTest::newRow("typing at 60 ms") << "12345" << 60 << 60 << QStringList{};
        QTest::newRow("typing at 100 ms") << "WELCOME10" << 100 << 100 << QStringList{};
        QTest::newRow("an Enter 250 ms late") << code << 8 << 250 << QStringList{};
        QTest::newRow("an Enter 60 ms late") << code << 8 << 60 << QStringList{};
        QTest::newRow("too short for a barcode") << "0.4" << 0 << 0 << QStringList{};
    }
    void burstsAndTyping()
    {
        QFETCH(QString, text);
        QFETCH(int, keyGap);
        QFETCH(int, enterGap);
        QFETCH(QStringList, scanned);
        Scene s;
        s.focus(s.button);
        s.type(text, keyGap);
        s.key(Qt::Key_Return, enterGap);
        QCOMPARE(s.scanned(), scanned);
    }

    // A pause drops what was gathered: only the burst after it is the scan.
    void aPauseStartsAfresh()
    {
        Scene s;
        s.type(QStringLiteral("999"), 5);
        s.pass(800);
        s.type(code, 5);
        s.key(Qt::Key_Return, 5);
        QCOMPARE(s.scanned(), QStringList{code});
    }

    // A clock that goes back (its source changed, or it wrapped) never
    // joins a key heard before to the next burst.
    void aClockGoingBackStartsAfresh()
    {
        Scene s;
        s.now = 5'000'000;
        s.type(QStringLiteral("10"), 150); // typed into a field, no Enter
        s.now = 0;
        s.alarm.reset();
        s.type(code, 10);
        s.key(Qt::Key_Return, 10);
        QCOMPARE(s.scanned(), QStringList{code});
    }

    // Keypad keys (digits and Enter) and function keys are not scanner
    // input; a wedge sends none, so one in the middle is a person's.
    void keypadAndFunctionKeysAreIgnored()
    {
        Scene s;
        s.type(QStringLiteral("123456"), 5, Qt::KeypadModifier);
        s.key(Qt::Key_Enter, 5, Qt::KeypadModifier);
        QCOMPARE(s.scanned(), QStringList());
        s.type(QStringLiteral("1234"), 5);
        s.key(Qt::Key_F2, 5);
        s.type(QStringLiteral("56"), 5);
        s.key(Qt::Key_Return, 5);
        QCOMPARE(s.scanned(), QStringList());
        s.pass(1000);
        s.type(QStringLiteral("123456"), 5);
        s.key(Qt::Key_Return, 5);
        QCOMPARE(s.scanned(), QStringList{"123456"});
    }

    // A scan never reaches a text field or an amount (a search box does not
    // search per key, an amount never takes a scanner's digits), and its
    // Enter is not the field's.
    void aScanNeverReachesAField_data()
    {
        QTest::addColumn<bool>("amount");
        QTest::newRow("text") << false;
        QTest::newRow("amount") << true;
    }
    void aScanNeverReachesAField()
    {
        QFETCH(bool, amount);
        Scene s;
        QLineEdit *field = amount ? s.amount : s.field;
        field->setText(QStringLiteral("5"));
        s.focus(field);
        QSignalSpy returns(field, &QLineEdit::returnPressed);
        QSignalSpy edits(field, &QLineEdit::textEdited);
        s.type(code, 6);
        QCOMPARE(field->text(), QStringLiteral("5"));
        s.key(Qt::Key_Return, 6);
        s.pass(2000);
        QCOMPARE(s.scanned(), QStringList{code});
        QCOMPARE(field->text(), QStringLiteral("5"));
        QCOMPARE(edits.size(), 0);
        QCOMPARE(returns.size(), 0);

        // A person's Enter after all that is the field's.
        s.key(Qt::Key_Return, 500);
        QCOMPARE(returns.size(), 1);
    }

    // A burst with no Enter (a scanner set up without one, or a person's
    // keys that a loaded X server stamped together) is the person's: it
    // lands whole in whatever field has the keyboard, an amount too.
    void aBurstWithoutEnterIsTyping_data()
    {
        QTest::addColumn<bool>("amount");
        QTest::newRow("text") << false;
        QTest::newRow("amount") << true;
    }
    void aBurstWithoutEnterIsTyping()
    {
        QFETCH(bool, amount);
        Scene s;
        QLineEdit *field = amount ? s.amount : s.field;
        s.focus(field);
        s.type(QStringLiteral("393.90"), 0);
        s.pass(BarcodeScannerListener::wedgeGapMs);
        QCOMPARE(field->text(), QStringLiteral("393.90"));
        s.key(Qt::Key_Return, 150);
        QCOMPARE(field->text(), QStringLiteral("393.90"));
        QCOMPARE(s.scanned(), QStringList());
    }

    // A person types at any pace from 60 ms a key, and the X server may
    // stamp a few of their keys together: every key lands in the field, in
    // order, the Enter is the field's, and nothing is taken for a scan.
    void aPersonsKeysAllLand()
    {
        const bool ok = rc::check("a person's keys all land", [] {
            const bool amount = *rc::gen::arbitrary<bool>();
            const auto length = *rc::gen::inRange(1, 14);
            const std::string chars = amount ? "0123456789." : "0123456789.ABCELMOW-";
            QString text;
            QList<qint64> gaps;
            int together = 0; // keys stamped with the one before, in a row
            for (int i = 0; i <= length; ++i) {
                // At most three keys stamped together, then the person's pace.
                const bool bunched = i > 0 && together < 2 && *rc::gen::arbitrary<bool>();
                together = bunched ? together + 1 : 0;
                gaps << (bunched ? *rc::gen::inRange(0, 6) : *rc::gen::inRange(60, 400));
                if (i < length)
                    text += QChar(chars[size_t(*rc::gen::inRange<size_t>(0, chars.size()))]);
            }
            const bool enter = *rc::gen::arbitrary<bool>();
            Scene s;
            QLineEdit *field = amount ? s.amount : s.field;
            s.focus(field);
            QSignalSpy returns(field, &QLineEdit::returnPressed);
            s.typeAt(text, gaps);
            if (enter)
                s.key(Qt::Key_Return, gaps.last());
            s.pass(1000);
            RC_ASSERT(field->text() == text);
            RC_ASSERT(s.scanned().isEmpty());
            RC_ASSERT(returns.size() == (enter ? 1 : 0));
        });
        QVERIFY(ok);
    }

    // Held keys land before the next other key and before a click.
    void heldKeysGoFirst()
    {
        Scene s;
        s.field->setText(QStringLiteral("abc"));
        s.focus(s.field);
        s.type(QStringLiteral("xy"), 20);
        s.key(Qt::Key_Backspace, 5);
        QCOMPARE(s.field->text(), QStringLiteral("abcx"));
        s.pass(1000);
        s.type(QStringLiteral("zw"), 20);
        QTest::mouseClick(s.window.windowHandle(), Qt::LeftButton, {}, s.button->geometry().center());
        QCOMPARE(s.field->text(), QStringLiteral("abcxzw"));
    }

    // The machine was slow after a burst's first keys, which reached the
    // field before the rest came: the scan's Enter takes them back out.
    void keysThatSlippedInAreTakenBack_data()
    {
        QTest::addColumn<bool>("amount");
        QTest::newRow("text") << false;
        QTest::newRow("amount") << true;
    }
    void keysThatSlippedInAreTakenBack()
    {
        QFETCH(bool, amount);
        Scene s;
        QLineEdit *field = amount ? s.amount : s.field;
        field->setText(QStringLiteral("7"));
        s.focus(field);
        QSignalSpy edits(field, &QLineEdit::textEdited);
        s.type(code.left(3), 10);
        s.listener.wake(); // the wait ran out before the next keys were read
        QCOMPARE(field->text(), QStringLiteral("7") + code.left(3));
        s.type(code.mid(3), 10);
        s.key(Qt::Key_Return, 10);
        QCOMPARE(s.scanned(), QStringList{code});
        QCOMPARE(field->text(), QStringLiteral("7"));
        QCOMPARE(edits.last().at(0).toString(), QStringLiteral("7"));
    }

    void stoppedListenerHearsNothing()
    {
        Scene s;
        s.focus(s.field);
        s.listener.stop();
        QVERIFY(!s.listener.isListening());
        s.type(code, 5);
        s.key(Qt::Key_Return, 5);
        QCOMPARE(s.scanned(), QStringList());
        QCOMPARE(s.field->text(), code);
        s.field->clear();
        s.listener.start();
        s.type(code, 5);
        s.key(Qt::Key_Return, 5);
        QCOMPARE(s.scanned(), QStringList{code});
        QCOMPARE(s.field->text(), QString());
    }
};

QTEST_MAIN(TestBarcodeScannerListener)
#include "tst_barcode_scanner_listener.moc"
