#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QValidator>
#include <optional>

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
    QSignalSpy keptOut{&listener, &BarcodeScannerListener::keptOut};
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
    // Scanner bursts are told apart from typing by the gap between keys; an
    // Enter up to lateEnterMs after a burst still ends it.
    void burstsAndTyping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("keyGap");
        QTest::addColumn<int>("enterGap");
        QTest::addColumn<QStringList>("scanned");
        QTest::newRow("scanner burst") << code << 8 << 8 << QStringList{code};
        QTest::newRow("at the 100 ms limit") << "12345" << 100 << 100 << QStringList{"12345"};
        QTest::newRow("typing") << "12345" << 150 << 150 << QStringList{};
        QTest::newRow("a late Enter") << code << 8 << 400 << QStringList{code};
        QTest::newRow("an Enter long after") << code << 8 << 700 << QStringList{};
        QTest::newRow("too short for a barcode") << "12" << 8 << 8 << QStringList{};
        QTest::newRow("letters and digits") << "AB-1234x" << 5 << 5 << QStringList{"AB-1234x"};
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

    // Keypad keys (digits and Enter) and function keys are not scanner input.
    void keypadAndFunctionKeysAreIgnored()
    {
        Scene s;
        s.type(QStringLiteral("123456"), 5, Qt::KeypadModifier);
        s.key(Qt::Key_Enter, 5, Qt::KeypadModifier);
        QCOMPARE(s.scanned(), QStringList());
        s.type(QStringLiteral("1234"), 5);
        s.key(Qt::Key_F2, 5); // ignored: it neither adds nor breaks the burst
        s.type(QStringLiteral("56"), 5);
        s.key(Qt::Key_Return, 5);
        QCOMPARE(s.scanned(), QStringList{"123456"});
    }

    // A burst never reaches a text field (a search box does not search per
    // key); typing does, held at most for the short wait, in its order.
    void textFieldNeverSeesAScan()
    {
        Scene s;
        s.field->setText(QStringLiteral("abc"));
        s.focus(s.field);
        QSignalSpy returns(s.field, &QLineEdit::returnPressed);
        QSignalSpy edits(s.field, &QLineEdit::textEdited);
        s.type(code, 6);
        QCOMPARE(s.field->text(), QStringLiteral("abc"));
        s.key(Qt::Key_Return, 6);
        QCOMPARE(s.scanned(), QStringList{code});
        QCOMPARE(s.field->text(), QStringLiteral("abc"));
        QCOMPARE(returns.size(), 0);
        QCOMPARE(edits.size(), 0);

        // Typing: each key shows once the short wait has passed; Enter is the field's.
        s.pass(1000);
        s.type(QStringLiteral("1"), 300);
        QCOMPARE(s.field->text(), QStringLiteral("abc"));
        s.pass(BarcodeScannerListener::typingHoldMs);
        QCOMPARE(s.field->text(), QStringLiteral("abc1"));
        s.type(QStringLiteral("2"), 300);
        s.key(Qt::Key_Return, 300);
        QCOMPARE(s.field->text(), QStringLiteral("abc12"));
        QCOMPARE(returns.size(), 1);
        QCOMPARE(s.scanned().size(), 1);

        // Fast typing is held only until the gap: then it lands whole, before
        // the next key (Backspace) and before a click.
        s.pass(1000);
        s.type(QStringLiteral("xy"), 20);
        s.key(Qt::Key_Backspace, 20);
        QCOMPARE(s.field->text(), QStringLiteral("abc12x"));
        s.pass(1000);
        s.type(QStringLiteral("zw"), 20);
        QTest::mouseClick(s.window.windowHandle(), Qt::LeftButton, {}, s.button->geometry().center());
        QCOMPARE(s.field->text(), QStringLiteral("abc12xzw"));
    }

    // A burst with no Enter in a text field (a scanner set up without Enter)
    // lands there whole once the gap has passed; an Enter that still comes
    // within lateEnterMs makes it a scan and takes it out again.
    void burstWithoutEnterInATextField()
    {
        Scene s;
        s.focus(s.field);
        QSignalSpy returns(s.field, &QLineEdit::returnPressed);
        s.type(code, 10);
        s.pass(BarcodeScannerListener::keyGapMs);
        QCOMPARE(s.field->text(), code);
        s.key(Qt::Key_Return, 200);
        QCOMPARE(s.scanned(), QStringList{code});
        QCOMPARE(s.field->text(), QString());
        QCOMPARE(returns.size(), 0);

        s.pass(1000);
        s.type(code, 10);
        s.pass(BarcodeScannerListener::lateEnterMs + 100);
        s.key(Qt::Key_Return, 0);
        QCOMPARE(s.field->text(), code);
        QCOMPARE(returns.size(), 1);
        QCOMPARE(s.scanned().size(), 1);
        QCOMPARE(s.keptOut.size(), 0);
    }

    // A field that takes only numbers never takes a scanner's keys, however
    // its Enter comes: at once and late it is a scan, without Enter it is
    // dropped and said; the field's own Enter is never pressed.
    void amountFieldNeverTakesABurst_data()
    {
        QTest::addColumn<int>("enterGap"); // -1: no Enter
        QTest::addColumn<QStringList>("scanned");
        QTest::newRow("Enter at once") << 8 << QStringList{code};
        QTest::newRow("Enter late") << 250 << QStringList{code};
        QTest::newRow("no Enter") << -1 << QStringList{};
    }
    void amountFieldNeverTakesABurst()
    {
        QFETCH(int, enterGap);
        QFETCH(QStringList, scanned);
        Scene s;
        s.amount->setText(QStringLiteral("5"));
        s.focus(s.amount);
        QSignalSpy returns(s.amount, &QLineEdit::returnPressed);
        QSignalSpy edits(s.amount, &QLineEdit::textEdited);
        s.type(code, 8);
        if (enterGap >= 0)
            s.key(Qt::Key_Return, enterGap);
        s.pass(2000);
        QCOMPARE(s.amount->text(), QStringLiteral("5"));
        QCOMPARE(edits.size(), 0);
        QCOMPARE(returns.size(), 0);
        QCOMPARE(s.scanned(), scanned);
        QCOMPARE(s.keptOut.size(), enterGap < 0 ? 1 : 0);

        // A person's Enter after all that is the field's.
        s.key(Qt::Key_Return, 0);
        QCOMPARE(returns.size(), 1);
    }

    // Typing an amount: slow keys and a short fast pair land as typed.
    void amountFieldTakesTyping()
    {
        Scene s;
        s.focus(s.amount);
        s.type(QStringLiteral("12"), 30);
        s.pass(BarcodeScannerListener::keyGapMs);
        QCOMPARE(s.amount->text(), QStringLiteral("12"));
        s.type(QStringLiteral(".50"), 150);
        s.pass(BarcodeScannerListener::keyGapMs);
        QCOMPARE(s.amount->text(), QStringLiteral("12.50"));
        QCOMPARE(s.keptOut.size(), 0);
    }

    // The machine stalled after a burst's first key, which reached the
    // field before the rest came: the field gets its text back all the same.
    void aKeyThatSlippedInIsTakenBack()
    {
        Scene s;
        s.field->setText(QStringLiteral("abc"));
        s.focus(s.field);
        s.type(code.left(1), 0);
        s.pass(60); // the short wait is over: the key was given on
        QCOMPARE(s.field->text(), QStringLiteral("abc6"));
        s.type(code.mid(1), 10);
        s.key(Qt::Key_Return, 10);
        QCOMPARE(s.scanned(), QStringList{code});
        QCOMPARE(s.field->text(), QStringLiteral("abc"));

        // In an amount the first key is held for the whole gap; past it, it
        // slips in and is taken out again with the burst.
        s.amount->setText(QStringLiteral("7"));
        s.focus(s.amount);
        s.pass(1000);
        s.type(code.left(1), 0);
        s.pass(BarcodeScannerListener::keyGapMs - 1);
        QCOMPARE(s.amount->text(), QStringLiteral("7"));
        s.pass(1);
        QCOMPARE(s.amount->text(), QStringLiteral("76"));
        s.type(code.mid(1), 0);
        s.pass(2000);
        QCOMPARE(s.amount->text(), QStringLiteral("7"));
        QCOMPARE(s.keptOut.size(), 1);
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

    // What counts as a field of numbers.
    void numbersOnlyFields()
    {
        QLineEdit plain, hinted, validated;
        hinted.setInputMethodHints(Qt::ImhDigitsOnly);
        validated.setValidator(new QIntValidator(0, 9, &validated));
        QVERIFY(!BarcodeScannerListener::takesOnlyNumbers(&plain));
        QVERIFY(BarcodeScannerListener::takesOnlyNumbers(&hinted));
        QVERIFY(BarcodeScannerListener::takesOnlyNumbers(&validated));
        QVERIFY(!BarcodeScannerListener::takesOnlyNumbers(nullptr));
    }
};

QTEST_MAIN(TestBarcodeScannerListener)
#include "tst_barcode_scanner_listener.moc"
