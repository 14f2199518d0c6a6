#include "paying_session.h"

#include "ui/widgets/searchable_dropdown.h"

using paying::h;

namespace {

// Croissant Economy in the seed: 9.00, tax included.
const QString croissant = QStringLiteral("6280000011051");
constexpr qint64 croissantPrice = 900;
constexpr qint64 croissantVat = 117; // 9.00 - 9.00 / 1.15
// Another product's label: its first digits are a 62 % rate.
const QString juice = QStringLiteral("6280000010023");

} // namespace

// A keyboard-wedge scanner used where the keyboard happens to be: its keys
// never land in a field. Its Enter may come late or not at all (a loaded
// machine, a scanner set up without Enter); a rate, an amount or a search box
// is left as it was, and the sale posted has the figures the cashier saw.
class TestScannerE2E : public PayingTest
{
    Q_OBJECT

    // The scanner's keys at machine speed into the focused window, then its
    // Enter `enterAfterMs` later (-1: none). The listener hears them as the
    // X server stamps a scanner's keys, 10 ms apart, whatever the load of
    // this machine (a stall here must not split the burst).
    void burst(const QString &code, int enterAfterMs)
    {
        QWindow *window = QGuiApplication::focusWindow();
        QVERIFY(window);
        qint64 at = 1'000'000'000;
        s->panel()->scanner()->setClock([&at](const QKeyEvent *event) {
            return at += event->key() == Qt::Key_Return ? 0 : 10;
        });
        for (const QChar c : code)
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key(Qt::Key_0 + c.digitValue()), QString(c), Qt::NoModifier);
        if (enterAfterMs >= 0) {
            // The delay is the scanner's, not a wait for the program.
            QTest::qWait(enterAfterMs);
            at += enterAfterMs;
            QTest::keyClick(window, Qt::Key_Return);
        }
        s->panel()->scanner()->setClock({});
    }
    QString shownTotal() const
    {
        auto *total = qobject_cast<AppText *>(s->dialogNamed(QStringLiteral("totalValue")));
        return total ? total->displayedText() : QString();
    }

private Q_SLOTS:
    void scansWhereverTheKeyboardIs_data() { bothLanguages(); }
    void scansWhereverTheKeyboardIs()
    {
        QFETCH(QString, language);
        s->startAndSignIn(false, language);

        // The product list open, the keyboard in its search box: the scan
        // adds its product and the search box stays empty.
        ACT(s->press(Qt::Key_F2));
        QTRY_VERIFY(qobject_cast<QLineEdit *>(s->focused()));
        const QPointer<QLineEdit> search = qobject_cast<QLineEdit *>(s->focused());
        QVERIFY(search->text().isEmpty());
        ACT(s->scan(croissant));
        QTRY_COMPARE(s->shownLineCount(), 1);
        QCOMPARE(search->text(), QString());
        QCOMPARE(s->focused(), search);
        ACT(s->press(Qt::Key_Escape));
        QTRY_VERIFY(!search || !search->isVisible());

        // The pay dialog, the keyboard in the discount rate.
        s->openPayDialog();
        QTRY_COMPARE(shownTotal(), QStringLiteral("9.00"));
        ACT(s->fill(s->tr("discountRate"), QString()));
        auto *rate = qobject_cast<QLineEdit *>(s->focused());
        QVERIFY(rate);

        // No Enter: the burst is kept out of the rate, and said.
        burst(juice, -1);
        QVERIFY2(QTest::qWaitFor([&] { return s->toastShown(QStringLiteral("scanKeptOut")); }),
                 qPrintable(QStringLiteral("not said; the rate shows \"%1\", the total %2").arg(rate->text(), shownTotal())));
        QCOMPARE(rate->text(), QString());
        QCOMPARE(shownTotal(), QStringLiteral("9.00"));

        // An Enter 250 ms late: still the scanner's. The scan is refused
        // while paying, the rate is untouched, Pay is not pressed.
        burst(juice, 250);
        QVERIFY2(QTest::qWaitFor([&] { return s->toastShown(QStringLiteral("closePaymentFirst")); }),
                 qPrintable(QStringLiteral("not refused; the rate shows \"%1\", the total %2, %3 sales posted")
                                .arg(rate->text(), shownTotal())
                                .arg(s->posts().size())));
        QCOMPARE(rate->text(), QString());
        QCOMPARE(shownTotal(), QStringLiteral("9.00"));
        QVERIFY(s->payDialog());
        QCOMPARE(s->posts().size(), 0);

        // The cashier pays: the sale stored is the one shown.
        s->checkout();
        s->awaitSaved(1);
        s->cancelPrinters();
        const BackOffice::Json sale = s->posts().last().json;
        QCOMPARE(h(sale["total"]), croissantPrice);
        QCOMPARE(h(sale["tax"]), croissantVat);
        QCOMPARE(h(sale.value("discount", BackOffice::Json(0))), 0);
        QCOMPARE(sale["products"].size(), size_t(1));
        qint64 paid = 0;
        for (const auto &row : sale["payments"])
            paid += h(row["amount"]);
        QCOMPARE(paid, croissantPrice);
    }
};

QTEST_MAIN(TestScannerE2E)
#include "moc_paying_session.cpp"
#include "tst_scanner_e2e_xvfb.moc"
