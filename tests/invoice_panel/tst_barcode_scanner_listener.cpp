#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "ui/screens/home/body/invoice/barcode_scanner_listener.h"

using namespace invoice_panel;

namespace {

// A window with a text field and a button, keys sent to the window as the
// platform sends them, and a clock the test moves.
struct Scene
{
    QWidget window;
    QLineEdit *field;
    QPushButton *button;
    BarcodeScannerListener listener;
    QSignalSpy scans{&listener, &BarcodeScannerListener::scanned};
    qint64 now = 1000;

    Scene()
    {
        auto *layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        button = new QPushButton(QStringLiteral("x"), &window);
        layout->addWidget(field);
        layout->addWidget(button);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("window not active");
        listener.setClock([this](const QKeyEvent *) { return now; });
        listener.start();
    }
    // Each character `gap` ms after the previous key.
    void type(const QString &text, qint64 gap, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        for (const QChar c : text) {
            now += gap;
            QTest::keyClick(window.windowHandle(), c.toLatin1(), modifiers);
        }
    }
    void key(Qt::Key key, qint64 gap, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        now += gap;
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
    // Scanner bursts are told apart from typing by the gap between keys.
    void burstsAndTyping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("keyGap");
        QTest::addColumn<int>("enterGap");
        QTest::addColumn<QStringList>("scanned");
        QTest::newRow("scanner burst") << "6281000000017" << 8 << 8 << QStringList{"6281000000017"};
        QTest::newRow("at the 100 ms limit") << "12345" << 100 << 100 << QStringList{"12345"};
        QTest::newRow("typing") << "12345" << 150 << 150 << QStringList{};
        QTest::newRow("a late Enter") << "6281000000017" << 8 << 400 << QStringList{};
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
        s.button->setFocus();
        s.type(text, keyGap);
        s.key(Qt::Key_Return, enterGap);
        QCOMPARE(s.scanned(), scanned);
    }

    // A pause drops what was gathered: only the burst after it is the scan.
    void aPauseStartsAfresh()
    {
        Scene s;
        s.type(QStringLiteral("999"), 5);
        s.now += 500;
        s.type(QStringLiteral("6281000000017"), 5);
        s.key(Qt::Key_Return, 5);
        QCOMPARE(s.scanned(), QStringList{"6281000000017"});
    }

    // Time read off another clock, or a clock that wrapped, runs back: what
    // was gathered before is no part of the burst after it.
    void aClockRunningBackStartsAfresh()
    {
        Scene s;
        s.now = 50000;
        s.type(QStringLiteral("s"), 5);
        s.now = 0;
        s.type(QStringLiteral("6281000000017"), 10);
        s.key(Qt::Key_Return, 10);
        QCOMPARE(s.scanned(), QStringList{"6281000000017"});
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

    // A burst into a text field goes to the cart, not into the field: the
    // field gets its text back and its Enter is not pressed. Typing into it
    // stays the field's.
    void textFieldKeepsItsText()
    {
        Scene s;
        s.field->setText(QStringLiteral("abc"));
        s.field->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return QApplication::focusWidget() == s.field; }));
        QSignalSpy returns(s.field, &QLineEdit::returnPressed);
        QSignalSpy edits(s.field, &QLineEdit::textEdited);
        s.type(QStringLiteral("6281000000017"), 6);
        QCOMPARE(s.field->text(), QStringLiteral("abc6281000000017")); // the keys did reach the field
        s.key(Qt::Key_Return, 6);
        QCOMPARE(s.scanned(), QStringList{"6281000000017"});
        QCOMPARE(s.field->text(), QStringLiteral("abc"));
        QCOMPARE(returns.size(), 0);
        // Whatever follows the field's edits (a search) hears the text restored.
        QVERIFY(!edits.isEmpty());
        QCOMPARE(edits.last().at(0).toString(), QStringLiteral("abc"));

        s.now += 1000;
        s.type(QStringLiteral("12"), 300);
        s.key(Qt::Key_Return, 300);
        QCOMPARE(s.field->text(), QStringLiteral("abc12"));
        QCOMPARE(returns.size(), 1);
        QCOMPARE(s.scanned().size(), 1);
    }

    void stoppedListenerHearsNothing()
    {
        Scene s;
        s.listener.stop();
        QVERIFY(!s.listener.isListening());
        s.type(QStringLiteral("6281000000017"), 5);
        s.key(Qt::Key_Return, 5);
        QCOMPARE(s.scanned(), QStringList());
        s.listener.start();
        s.type(QStringLiteral("6281000000017"), 5);
        s.key(Qt::Key_Return, 5);
        QCOMPARE(s.scanned(), QStringList{"6281000000017"});
    }
};

QTEST_MAIN(TestBarcodeScannerListener)
#include "tst_barcode_scanner_listener.moc"
