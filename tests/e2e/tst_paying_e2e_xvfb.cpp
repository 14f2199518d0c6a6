#include "paying_session.h"

#include <QTemporaryDir>

#include "core/helpers/money.h"
#include "core/repository/settings_repository.h"
#include "base/app_settings.h"
#include "terminal_simulator.h"

using paying::h;

// Paying in the real window against the local back office: cash by quick
// pay, a split in the pay dialog, a card through the terminal simulator
// (approved and declined), and the pay dialog's adjustments. Sales taken
// while the back office cannot be reached are tst_paying_offline_e2e.
class TestPayingE2E : public PayingTest
{
    Q_OBJECT

private Q_SLOTS:
    // Both languages: cash, a split and a card from the right-to-left dialogs too.
    void cashSplitAndCard_data()
    {
        bothLanguages();
    }
    void cashSplitAndCard()
    {
        QFETCH(QString, language);
        s->startAndSignIn(false, language);

        // Cash by quick pay: posted once, the cash row carrying the whole total.
        qint64 due = s->sellOne(QStringLiteral("6280000010023"));
        const qint64 tax = h(s->cart()->tax().toDouble()); // as the panel shows it
        s->quickPayCash();
        QTRY_COMPARE_WITH_TIMEOUT(s->payment()->state(), QStringLiteral("SaveInvoiceSuccess"), 60000);
        QTRY_VERIFY(s->cart()->selectedProducts().isEmpty());
        QCOMPARE(s->posts().size(), 1);
        BackOffice::Json sale = s->posts().last().json;
        QCOMPARE(h(sale["total"]), due);
        QCOMPARE(h(sale["tax"]), tax);
        QCOMPARE(h(sale["payments"][0]["amount"]), due);
        QCOMPARE(s->storedWith(QString::fromStdString(sale["invoice_no"].get<std::string>())), 1);

        // A split in the pay dialog: 10.00 and the rest, the two rows posted.
        due = s->sellOne(QStringLiteral("6280000011235"));
        s->openPayDialog();
        ACT(s->click(s->tr("multipayment"), QAccessible::Button));
        QTRY_VERIFY(s->dialogNamed("paymentRow0"));
        ACT(s->fill(s->tr("theAmount"), "10"));
        ACT(s->click(s->tr("addPaymentMethod"), QAccessible::Button));
        QTRY_VERIFY(s->dialogNamed("paymentRow1"));
        s->saveShot(QStringLiteral("paying-split-") + language);
        s->checkout();
        QTRY_COMPARE(s->posts().size(), 2);
        QTRY_VERIFY(s->cart()->selectedProducts().isEmpty());
        s->cancelPrinters();
        sale = s->posts().last().json;
        QCOMPARE(h(sale["total"]), due);
        qint64 paid = 0;
        for (const auto &row : sale["payments"])
            paid += h(row["amount"]);
        QCOMPARE(paid, due);

        // A card through the terminal: the command carries the amount and the
        // posted sale the terminal's approval.
        SettingsRepository::saveGeideaOption(true);
        due = s->sellOne(QStringLiteral("6280000010023"));
        const qsizetype commands = terminal.commands().size();
        s->openQuickPay(false); // card first
        s->finishQuickPay();
        QTRY_COMPARE_WITH_TIMEOUT(s->posts().size(), 3, 60000);
        QCOMPARE(terminal.commands().size(), commands + 1);
        QVERIFY(terminal.commands().last().startsWith(QString::number(due) + QLatin1Char(';')));
        sale = s->posts().last().json;
        QCOMPARE(QString::fromStdString(sale["approve_code"].get<std::string>()), terminal.lastAuthCode());
        QTRY_VERIFY(s->cart()->selectedProducts().isEmpty());

        // Cash and card in one sale: 2.00 in cash, the rest charged by the terminal.
        due = s->sellOne(QStringLiteral("6280000011235"));
        s->openQuickPay(true); // cash first
        ACT(s->fill(s->tr("cash"), "2"));
        QTRY_COMPARE(s->field("cardField")->text(), Money::text2((due - 200) / 100.0));
        s->finishQuickPay();
        s->awaitSaved(4);
        QCOMPARE(terminal.commands().size(), commands + 2);
        QVERIFY(terminal.commands().last().startsWith(QString::number(due - 200) + QLatin1Char(';')));
        sale = s->posts().last().json;
        QCOMPARE(h(sale["payments"][0]["amount"]), 200);
        QCOMPARE(h(sale["payments"][1]["amount"]), due - 200);
        QCOMPARE(QString::fromStdString(sale["approve_code"].get<std::string>()), terminal.lastAuthCode());

        // A declined card: nothing posted, the cart kept, the terminal's text shown.
        terminal.setMode(TerminalSimulator::Mode::Decline);
        s->sellOne(QStringLiteral("6280000011235"));
        const qsizetype lines = s->cart()->selectedProducts().size();
        s->openQuickPay(false);
        s->finishQuickPay();
        QTRY_COMPARE_WITH_TIMEOUT(terminal.commands().size(), commands + 3, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(s->payment()->state(), QStringLiteral("SaveInvoiceError"), 60000);
        QCOMPARE(s->posts().size(), 4);
        QCOMPARE(s->cart()->selectedProducts().size(), lines);
    }

    // While the terminal charges the card the window refuses to close (the
    // sale is recorded only when the charge answers) and says why.
    void windowStaysOpenWhileACardIsCharged()
    {
        s->startAndSignIn(false);
        SettingsRepository::saveGeideaOption(true);
        AppSettings::current().cardTerminalTimeoutMs = 5000;
        terminal.setMode(TerminalSimulator::Mode::Timeout);
        s->sellOne(QStringLiteral("6280000010023"));
        const qsizetype commands = terminal.commands().size();
        s->openQuickPay(false);
        s->finishQuickPay();
        QTRY_COMPARE_WITH_TIMEOUT(terminal.commands().size(), commands + 1, 60000);
        QWidget *window = s->fx->app->window();
        QVERIFY(!window->close());
        QVERIFY(window->isVisible());
        QTRY_VERIFY(s->toastShown(QStringLiteral("paymentInProgress")));
        QTRY_COMPARE_WITH_TIMEOUT(s->payment()->state(), QStringLiteral("SaveInvoiceError"), 60000);
        QVERIFY(!s->home()->holders()->checkoutRunning()); // a close now goes through
    }

    // A scan while quick pay or the pay dialog is open does not slip a line
    // behind the dialog: it is refused and said, and the sale posted is the
    // one the dialog asked for, its payments equal to its total.
    void scansWhilePayingChangeNothing()
    {
        s->startAndSignIn(false);
        const auto paidEqualsTotal = [this](qsizetype n, qint64 due) {
            s->awaitSaved(n);
            const BackOffice::Json sale = s->posts().last().json;
            qint64 paid = 0;
            for (const auto &row : sale["payments"])
                paid += h(row["amount"]);
            QCOMPARE(h(sale["total"]), due);
            QCOMPARE(paid, due);
            QCOMPARE(sale["products"].size(), size_t(1));
            QCOMPARE(sale["payment_status"].get<int>(), 1);
        };

        // Quick pay, cash first, a scan arrives before F10.
        qint64 due = s->sellOne(QStringLiteral("6280000010023"));
        s->openQuickPay(true);
        s->scan(QStringLiteral("6280000011235"));
        QTRY_VERIFY(s->toastShown(QStringLiteral("closePaymentFirst")));
        QCOMPARE(s->cart()->selectedProducts().size(), 1);
        QCOMPARE(s->field("cashField")->text(), Money::text2(due / 100.0));
        s->finishQuickPay();
        paidEqualsTotal(1, due);

        // The pay dialog, a scan before "pay".
        due = s->sellOne(QStringLiteral("6280000011235"));
        s->openPayDialog();
        s->scan(QStringLiteral("6280000010023"));
        QTRY_VERIFY(s->toastShown(QStringLiteral("closePaymentFirst")));
        QCOMPARE(s->cart()->selectedProducts().size(), 1);
        CheckoutButton *pay = s->payDialog()->checkoutButton();
        QVERIFY(pay->isVisible() && pay->isEnabled());
        ACT(s->clickAt(pay, pay->rect().center()));
        paidEqualsTotal(2, due);

        // Closed, the cart takes scans again.
        s->sellOne(QStringLiteral("6280000010023"));
    }

    // The pay dialog's adjustments, each posted as the dialog showed it, in
    // both languages (the right-to-left dialog takes the same keys and clicks).
    void changeDiscountCouponAndLoyalty_data()
    {
        bothLanguages();
    }
    void changeDiscountCouponAndLoyalty()
    {
        QFETCH(QString, language);
        s->startAndSignIn(false, language);

        // Cash with change: 100 received, the cash row books the total only.
        qint64 due = s->sellOne(QStringLiteral("6280000010023"));
        s->openQuickPay(true);
        ACT(s->fill(s->tr("paid"), "100"));
        QTRY_COMPARE(qobject_cast<AppText *>(s->dialogNamed("quickRemaining"))->displayedText(),
                     Money::text2((10000 - due) / 100.0) + QStringLiteral(" SAR"));
        s->finishQuickPay();
        s->awaitSaved(1);
        QCOMPARE(h(s->posts().last().json["payments"][0]["amount"]), due);

        // An invoice discount of 10 %: the posted total is the dialog's.
        s->sellOne(QStringLiteral("6280000011235"));
        s->openPayDialog();
        ACT(s->fill(s->tr("discountRate"), "10"));
        QTRY_VERIFY(s->payment()->totalAfterDiscount() < s->cart()->grossTotal());
        due = h(s->payment()->totalAfterDiscount());
        QCOMPARE(qobject_cast<AppText *>(s->dialogNamed("totalValue"))->displayedText(), Money::text2(due / 100.0));
        s->saveShot(QStringLiteral("paying-discount-") + language);
        s->checkout();
        s->awaitSaved(2);
        s->cancelPrinters();
        BackOffice::Json sale = s->posts().last().json;
        QCOMPARE(h(sale["total"]), due);
        QVERIFY(h(sale["discount"]) > 0);

        // A coupon checked by the back office: 10 % off.
        s->sellOne(QStringLiteral("6280000011235"));
        s->openPayDialog();
        const double before = s->payment()->totalAfterDiscount();
        ACT(s->fill(s->tr("discountCoupon"), "SAVE10"));
        ACT(s->press(Qt::Key_Return));
        QTRY_VERIFY_WITH_TIMEOUT(s->payment()->totalAfterDiscount() < before, 60000);
        due = h(s->payment()->totalAfterDiscount());
        s->checkout();
        s->awaitSaved(3);
        s->cancelPrinters();
        QCOMPARE(h(s->posts().last().json["total"]), due);

        // Loyalty: Sara's 120 points at 0.05 pay 6.00 from her balance, the
        // rest in cash; the total is not lowered by them.
        s->chooseCustomer(QStringLiteral("Sara Alqahtani"));
        QCOMPARE(s->cart()->selectedCustomer().id.value_or(-1), 3);
        due = s->sellOne(QStringLiteral("6280000011235"));
        s->openPayDialog();
        ACT(s->click(s->tr("payWithPoints"), QAccessible::Button));
        QTRY_COMPARE(h(s->payment()->loyaltyValue()), 600);
        s->saveShot(QStringLiteral("paying-loyalty-") + language);
        s->checkout();
        s->awaitSaved(4);
        sale = s->posts().last().json;
        QCOMPARE(h(sale["total"]), due);
        QCOMPARE(QString::fromStdString(sale["payments"][0]["method_id"].get<std::string>()), QStringLiteral("16"));
        QCOMPARE(h(sale["payments"][0]["amount"]), 600);
        QCOMPARE(h(sale["payments"][0]["amount"]) + h(sale["payments"][1]["amount"]), due);
    }
};

QTEST_MAIN(TestPayingE2E)
#include "moc_paying_session.cpp"
#include "tst_paying_e2e_xvfb.moc"
