#include "awaiting.h"
#include "paying_session.h"

#include "outside_person.h"
#include "ui/screens/home/drawer_screens/invoices/invoice_list_model.h"
#include "ui/screens/home/drawer_screens/invoices/invoice_screen.h"
#include "ui/screens/home/drawer_screens/todays_sales/todays_sales.h"
#include "ui/screens/home/drawer_screens/widgets/pay_credit.h"
#include "ui/screens/home/body/invoice/pop_ups/cloth_sizes_parts/customer_sizes.h"
#include "ui/screens/home/body/invoice/pop_ups/cloth_sizes_parts/sizes_and_parts.h"

using paying::h;

namespace {

// Croissant Economy in the seed: 9.00, tax included.
const QString croissant = QStringLiteral("6280000011051");
constexpr qint64 croissantPrice = 900;
constexpr qint64 croissantVat = 117; // 9.00 - 9.00 / 1.15
// Another product's label: its first digits are a 62 % rate.
const QString juice = QStringLiteral("6280000010023");
// The thobe that asks for the customer's measurements.
const QString thobe = QStringLiteral("6280000011914");

// Where a field is typed into.
enum class Road { CloseShift, PayDiscountRate, PayDiscountAmount, Coupon, SplitRow, QuickPayPaid, CreditCash, CreditDiscount, Measurement };

// The pauses before each key of a text typed at a pace: "60", "120" and
// "200" ms a key, or "bunched": the X server stamps two keys 5 ms apart,
// then a pause, as a loaded one does.
QList<int> pausesFor(const QString &pace, qsizetype keys)
{
    QList<int> out;
    for (qsizetype i = 0; i < keys; ++i)
        out << (pace == QLatin1String("bunched") ? (i % 2 ? 5 : 180) : pace.toInt());
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Road)

// A keyboard-wedge scanner used where the keyboard happens to be, and a
// person typing into the same fields. The keys go through the X server
// (XTEST), which stamps them as it sends them on: the scanner's 0 ms apart
// with Enter right after, a person's 60 ms apart and more, or two together
// then a pause. The scan never changes a field; every key a person types
// stays in it.
class TestScannerE2E : public PayingTest
{
    Q_OBJECT

    XInput keys;

    QString shownTotal() const
    {
        auto *total = qobject_cast<AppText *>(s->dialogNamed(QStringLiteral("totalValue")));
        return total ? total->displayedText() : QString();
    }
    bool payingOpen() const
    {
        return s->payDialog() || s->openDialog<QuickPayBody>() || s->openDialog<PayCredit>();
    }

    // Opens the field the road leads to, as the cashier does; its label.
    QString open(Road road)
    {
        switch (road) {
        case Road::CloseShift:
            [&] {
                ACT(s->click(s->tr("todaySales"), QAccessible::Button));
                QVERIFY(waitUntil([&] { return s->openDialog<TodaysSales>(); }, "s->openDialog<TodaysSales>()"));
                ACT(s->click(s->tr("close_today_sales"), QAccessible::Button));
            }();
            return s->tr("totalCash");
        case Road::PayDiscountRate:
        case Road::PayDiscountAmount:
        case Road::Coupon:
        case Road::SplitRow:
            s->sellOne(juice);
            s->openPayDialog();
            if (road == Road::PayDiscountAmount)
                [&] { ACT(s->click(s->tr("discountAmount"), QAccessible::RadioButton)); }();
            if (road == Road::SplitRow)
                [&] {
                    ACT(s->click(s->tr("multipayment"), QAccessible::Button));
                    QVERIFY(waitUntil([&] { return s->dialogNamed("paymentRow0"); },
                                      "s->dialogNamed(\"paymentRow0\")"));
                }();
            return s->tr(road == Road::PayDiscountRate     ? "discountRate"
                         : road == Road::PayDiscountAmount ? "discountAmount"
                         : road == Road::Coupon            ? "discountCoupon"
                                                           : "theAmount");
        case Road::QuickPayPaid:
            s->sellOne(juice);
            s->openQuickPay(true);
            return s->tr("paid");
        case Road::CreditCash:
        case Road::CreditDiscount:
            [&] {
                s->drawerEntry(QStringLiteral("customerCredit"));
                InvoiceScreen *list = nullptr;
                QVERIFY(waitUntil([&] { return (list = s->openDialog<InvoiceScreen>()); },
                                  "(list = s->openDialog<InvoiceScreen>())"));
                ACT(s->fill(s->tr("search"), QStringLiteral("INV-C-0044")));
                QVERIFY(waitUntil([&] { return list->model()->shownCount() == 1; },
                                  "list->model()->shownCount() == 1"));
                ACT(s->clickCell(QStringLiteral("INV-C-0044"), InvoiceListModel::Pay));
                QVERIFY(waitUntil([&] { return s->openDialog<PayCredit>(); }, "s->openDialog<PayCredit>()"));
            }();
            return s->tr(road == Road::CreditCash ? "cash" : "discountAmount");
        case Road::Measurement:
            [&] {
                s->chooseCustomer(QStringLiteral("Mohammed Alotaibi"));
                ACT(s->scan(thobe));
                QVERIFY(waitUntil([&] { return s->openDialog<CustomerSizes>(); }, "s->openDialog<CustomerSizes>()"));
                ACT(s->click(s->tr("add"), QAccessible::Button));
                QVERIFY(waitUntil([&] { return s->openDialog<SizesAndParts>(); }, "s->openDialog<SizesAndParts>()"));
            }();
            return s->tr("wide_hand");
        }
        return {};
    }

private Q_SLOTS:
    // Every money, count, rate and coupon field, typed at 60, 120 and 200
    // ms a key and with keys stamped together: the field holds what was
    // typed. Then a scan over it: refused while paying, sold into the cart
    // otherwise, and the field is left as it was.
    void typedKeysStayAndScansLeaveTheField_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enter");
        QTest::newRow("close-shift cash") << Road::CloseShift << "393.90" << false;
        QTest::newRow("pay discount rate") << Road::PayDiscountRate << "12.5" << false;
        QTest::newRow("pay discount amount") << Road::PayDiscountAmount << "0.40" << false;
        QTest::newRow("coupon") << Road::Coupon << "WELCOME10" << true;
        QTest::newRow("split row amount") << Road::SplitRow << "1.50" << false;
        QTest::newRow("quick pay received") << Road::QuickPayPaid << "393.90" << false;
        QTest::newRow("credit payment amount") << Road::CreditCash << "3.90" << false;
        QTest::newRow("credit payment discount") << Road::CreditDiscount << "0.40" << false;
        QTest::newRow("tailoring measurement") << Road::Measurement << "9.5" << false;
    }
    void typedKeysStayAndScansLeaveTheField()
    {
        QFETCH(Road, road);
        QFETCH(QString, typed);
        QFETCH(bool, enter);
        QVERIFY2(keys.fault().isEmpty(), qPrintable(keys.fault()));
        if (road == Road::CreditCash || road == Road::CreditDiscount)
            s->server().data("credit_invoices").push_back(BackOffice::Json{
                {"id", 544}, {"store_id", 7}, {"invoice_no", "INV-C-0044"}, {"total", 4.40}, {"wanted_amount", 4.40},
                {"full_total", 4.40}, {"payment_status", 0}, {"customer_id", 6}, {"ar_customer_name", "عبدالله الحربي"},
                {"en_customer_name", "Abdullah Alharbi"}, {"invoice_date", "2026-12-01 10:00:00.000"},
                {"products", BackOffice::Json::array()}, {"payments", BackOffice::Json::array()}});
        s->startAndSignIn(false);
        const QString label = open(road);
        if (QTest::currentTestFailed())
            return;

        QLineEdit *field = nullptr;
        for (const QString &pace : QStringList{"60", "120", "200", "bunched"}) {
            ACT(s->fill(label, QString()));
            field = qobject_cast<QLineEdit *>(s->focused());
            QVERIFY2(field, qPrintable(label + " has no text field"));
            QCOMPARE(field->text(), QString());
            keys.sendPaced(typed, pausesFor(pace, typed.size()), enter ? pausesFor(pace, 1).first() : -1);
            QVERIFY2(keys.fault().isEmpty(), qPrintable(keys.fault()));
            // Each key comes in as the X server sends it; the field shows them all.
            QVERIFY(waitUntil([&] { return field->text() == typed; }, "field->text() == typed"));
            QCOMPARE(s->focused(), field);
        }

        // The scanner: its keys and Enter at machine speed.
        const qsizetype lines = s->shownLineCount();
        const bool paying = payingOpen();
        keys.sendPaced(juice, {0}, 0);
        waitUntil([&] { return s->toastShown(QStringLiteral("closePaymentFirst")) || s->shownLineCount() > lines; },
                  QStringLiteral("a scan refused or sold, the field showing \"%1\"").arg(field->text()));
        QCOMPARE(field->text(), typed);
        QCOMPARE(s->shownLineCount(), paying ? lines : lines + 1);
    }

    void scansWhereverTheKeyboardIs_data() { bothLanguages(); }
    void scansWhereverTheKeyboardIs()
    {
        QFETCH(QString, language);
        s->startAndSignIn(false, language);

        // The product list open, the keyboard in its search box: the scan
        // adds its product and the search box stays empty.
        ACT(s->press(Qt::Key_F2));
        QVERIFY(waitUntil([&] { return qobject_cast<QLineEdit *>(s->focused()); },
                          "qobject_cast<QLineEdit *>(s->focused())"));
        const QPointer<QLineEdit> search = qobject_cast<QLineEdit *>(s->focused());
        QVERIFY(search->text().isEmpty());
        ACT(s->scan(croissant));
        QVERIFY(waitUntil([&] { return s->shownLineCount() == 1; }, "s->shownLineCount() == 1"));
        QCOMPARE(search->text(), QString());
        QCOMPARE(s->focused(), search);
        ACT(s->press(Qt::Key_Escape));
        QVERIFY(waitUntil([&] { return !search || !search->isVisible(); }, "!search || !search->isVisible()"));

        // The pay dialog, the keyboard in the discount rate: the scan is
        // refused while paying, the rate is untouched, Pay is not pressed.
        s->openPayDialog();
        QVERIFY(waitUntil([&] { return shownTotal() == QStringLiteral("9.00"); },
                          "shownTotal() == QStringLiteral(\"9.00\")"));
        ACT(s->fill(s->tr("discountRate"), QString()));
        auto *rate = qobject_cast<QLineEdit *>(s->focused());
        QVERIFY(rate);
        keys.sendPaced(juice, {0}, 0);
        waitUntil([&] { return s->toastShown(QStringLiteral("closePaymentFirst")); },
                  QStringLiteral("the scan refused while paying (the rate showed \"%1\", the total %2, %3 sales posted)")
                      .arg(rate->text(), shownTotal())
                      .arg(s->posts().size()));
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
