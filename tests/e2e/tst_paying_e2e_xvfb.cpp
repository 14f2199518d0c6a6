#include "awaiting.h"
#include "paying_session.h"

#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>

#include "core/pricing/money.h"
#include "core/repository/storage_keys.h"
#include "ui/widgets/dialog/dialog_frame.h"
#include "core/repository/settings_repository.h"
#include "base/app_settings.h"
#include "terminal_simulator.h"

using paying::h;

// The seed's price tags, worked out by hand (the reckoner in tests/support
// works them out the same way):
// - Orange Juice Medium 4.00, 15 % in the price, 5 % added on the net:
//   net 3.48, taxes 0.52 + 0.17, total 4.17;
// - Oranges Large 28.00, 15 % added, 5 % in the price: net 26.67, taxes
//   4.00 + 1.33, total 32.00. With 10 % off the invoice: 28.80, of which
//   tax 4.80 (24.00 net); with Sara's 5 % customer discount: 30.40.
namespace {
QString textOf(const BackOffice::Json &sale, const char *key)
{
    const BackOffice::Json value = sale.is_object() ? sale.value(key, BackOffice::Json(nullptr)) : BackOffice::Json(nullptr);
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}
const QString juice = QStringLiteral("6280000010023");
const QString oranges = QStringLiteral("6280000011235");
} // namespace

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
        QCOMPARE(s->sellOne(juice), 417);
        QCOMPARE(s->shownSummary(), (QStringList{"3.48", "0.00", "0.69", "4.17"}));
        s->quickPayCash();
        s->awaitSaved(1);
        BackOffice::Json sale = s->posts().last().json;
        QCOMPARE(h(sale["total"]), 417);
        QCOMPARE(h(sale["tax"]), 69);
        QCOMPARE(h(sale["sub_total"]), 348);
        QCOMPARE(h(sale["payments"][0]["amount"]), 417);
        QCOMPARE(s->storedWith(QString::fromStdString(sale["invoice_no"].get<std::string>())), 1);

        // A split in the pay dialog: 10.00 and the rest, the two rows posted.
        QCOMPARE(s->sellOne(oranges), 3200);
        s->openPayDialog();
        ACT(s->click(s->tr("multipayment"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->dialogNamed("paymentRow0"); }, "s->dialogNamed(\"paymentRow0\")"));
        ACT(s->fill(s->tr("theAmount"), "10"));
        ACT(s->click(s->tr("addPaymentMethod"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->dialogNamed("paymentRow1"); }, "s->dialogNamed(\"paymentRow1\")"));
        s->saveShot(QStringLiteral("paying-split-") + language);
        s->checkout();
        QVERIFY(waitUntil([&] { return s->posts().size() == 2; }, "s->posts().size() == 2"));
        QVERIFY(waitUntil([&] { return s->cartShownEmpty(); }, "s->cartShownEmpty()"));
        s->cancelPrinters();
        sale = s->posts().last().json;
        QCOMPARE(h(sale["total"]), 3200);
        QCOMPARE(h(sale["tax"]), 533);
        QCOMPARE(sale["payments"].size(), size_t(2));
        QCOMPARE(h(sale["payments"][0]["amount"]), 1000);
        QCOMPARE(h(sale["payments"][1]["amount"]), 2200);

        // A card through the terminal: the switch turned on in the settings;
        // the command carries the amount and the posted sale the terminal's approval.
        s->setSwitch(QStringLiteral("gedieaOption"), true);
        QCOMPARE(s->sellOne(juice), 417);
        const qsizetype commands = terminal.commands().size();
        s->openQuickPay(false); // card first
        s->finishQuickPay();
        QVERIFY(waitUntil([&] { return s->posts().size() == 3; }, "s->posts().size() == 3"));
        QCOMPARE(terminal.commands().size(), commands + 1);
        QVERIFY(terminal.commands().last().startsWith(QStringLiteral("417;")));
        sale = s->posts().last().json;
        QCOMPARE(h(sale["total"]), 417);
        QCOMPARE(QString::fromStdString(sale["approve_code"].get<std::string>()), terminal.lastAuthCode());
        QVERIFY(waitUntil([&] { return s->cartShownEmpty(); }, "s->cartShownEmpty()"));

        // Cash and card in one sale: 2.00 in cash, the rest charged by the terminal.
        QCOMPARE(s->sellOne(oranges), 3200);
        s->openQuickPay(true); // cash first
        ACT(s->fill(s->tr("cash"), "2"));
        QVERIFY(waitUntil([&] { return s->field("cardField")->text() == QStringLiteral("30.00"); },
                          "s->field(\"cardField\")->text() == QStringLiteral(\"30.00\")"));
        s->finishQuickPay();
        s->awaitSaved(4);
        QCOMPARE(terminal.commands().size(), commands + 2);
        QVERIFY(terminal.commands().last().startsWith(QStringLiteral("3000;")));
        sale = s->posts().last().json;
        QCOMPARE(h(sale["total"]), 3200);
        QCOMPARE(h(sale["payments"][0]["amount"]), 200);
        QCOMPARE(h(sale["payments"][1]["amount"]), 3000);
        QCOMPARE(QString::fromStdString(sale["approve_code"].get<std::string>()), terminal.lastAuthCode());

        // A declined card: nothing posted, the cart kept, the terminal's text shown.
        terminal.setMode(TerminalSimulator::Mode::Decline);
        QCOMPARE(s->sellOne(oranges), 3200);
        const qsizetype lines = s->shownLineCount();
        s->openQuickPay(false);
        s->finishQuickPay();
        QVERIFY(waitUntil([&] { return terminal.commands().size() == commands + 3; },
                          "terminal.commands().size() == commands + 3"));
        QVERIFY(waitUntil([&] { return s->toastShown(QStringLiteral("Do not honor")); },
                          "s->toastShown(QStringLiteral(\"Do not honor\"))"));
        QCOMPARE(s->posts().size(), 4);
        QCOMPARE(s->shownLineCount(), lines);
        QCOMPARE(s->shownSummary().value(3), QStringLiteral("32.00"));
    }

    // While the terminal charges the card the window refuses to close (the
    // sale is recorded only when the charge answers) and says why.
    void windowStaysOpenWhileACardIsCharged()
    {
        s->startAndSignIn(false);
        s->setSwitch(QStringLiteral("gedieaOption"), true);
        AppSettings::current().cardTerminalTimeoutMs = 5000;
        terminal.setMode(TerminalSimulator::Mode::Timeout);
        s->sellOne(QStringLiteral("6280000010023"));
        const qsizetype commands = terminal.commands().size();
        s->openQuickPay(false);
        s->finishQuickPay();
        QVERIFY(waitUntil([&] { return terminal.commands().size() == commands + 1; },
                          "terminal.commands().size() == commands + 1"));
        QWidget *window = s->fx->app->window();
        QVERIFY(!window->close());
        QVERIFY(window->isVisible());
        QVERIFY(waitUntil([&] { return s->toastShown(QStringLiteral("paymentInProgress")); },
                          "s->toastShown(QStringLiteral(\"paymentInProgress\"))"));
        QVERIFY(waitUntil([&] { return s->sees(s->tr("cardAnswerUnknownNow")); },
                          "s->sees(s->tr(\"cardAnswerUnknownNow\"))"));
        // The charge has answered: a close now goes through.
        QVERIFY(window->close());
        QVERIFY(waitUntil([&] { return !window->isVisible(); }, "!window->isVisible()"));
    }

    // The terminal takes the command for the juice (4.17) and never answers:
    // the card may be charged. The sale leaves the till at once: the cashier
    // reads that it waits among the refused sales, the pay dialog is closed
    // and the cart empty, so Pay charges nothing again. There its row shows
    // its number and 4.17 and offers only "charged" (with a field for the
    // approval code) or "not charged"; "send all again" leaves it.
    // - Charged: the code typed from the terminal's slip goes up with the
    //   sale, stored once, its lines those of the same juice paid in cash.
    // - Not charged: the juice is back on the till under the same number;
    //   paid by card again, the back office holds it once, with the
    //   terminal's approval.
    // - Answered late: the terminal's approval reaches the waiting sale, and
    //   "charged" sends it with that approval.
    // The terminal's own log: one charge per cart (and the cart charged again).
    void cardWithoutAnAnswerWaitsForTheCashier_data() { bothLanguages(); }
    void cardWithoutAnAnswerWaitsForTheCashier()
    {
        QFETCH(QString, language);
        s->startAndSignIn(false, language);
        const auto storedSale = [this](const QString &number) {
            for (const auto &sale : s->server().data("invoices"))
                if (sale.value("invoice_no", std::string()) == number.toStdString())
                    return sale;
            return BackOffice::Json();
        };
        // The juice paid in cash: the lines every later road must store.
        QCOMPARE(s->sellOne(juice), 417);
        s->quickPayCash();
        s->awaitSaved(1);
        const std::string cashLines = storedSale(QString::fromStdString(s->posts().last().json["invoice_no"].get<std::string>()))["products"].dump();

        s->setSwitch(QStringLiteral("gedieaOption"), true);
        AppSettings::current().cardTerminalTimeoutMs = 3000;
        // Sells the juice by card with the terminal silent; the number it waits under.
        const auto setAsideByCard = [&](const QString &shot, QTableView *&table) {
            terminal.setMode(TerminalSimulator::Mode::Timeout);
            QCOMPARE(s->sellOne(juice), 417);
            const qsizetype commands = terminal.commands().size();
            s->openQuickPay(false);
            s->finishQuickPay();
            QVERIFY(waitUntil([&] { return s->sees(s->tr("cardAnswerUnknownNow")); },
                              "s->sees(s->tr(\"cardAnswerUnknownNow\"))"));
            QCOMPARE(terminal.commands().size(), commands + 1);
            QCOMPARE(s->posts().size(), 1);
            if (!shot.isEmpty())
                s->saveShot(shot);
            // The dialog's one button says what it does: nothing is charged again.
            QVERIFY(!s->find(s->tr("tryAgain"), QAccessible::Button));
            ACT(s->click(s->tr("ok"), QAccessible::Button));
            QVERIFY(waitUntil([&] { return !s->sees(s->tr("cardAnswerUnknownNow")); },
                              "!s->sees(s->tr(\"cardAnswerUnknownNow\"))"));
            // Left the till: no pay dialog, an empty cart.
            QVERIFY(waitUntil([&] { return s->shownLineCount() == 0; }, "s->shownLineCount() == 0"));
            QVERIFY(waitUntil([&] { return !s->openDialog<DialogFrame>(); }, "!s->openDialog<DialogFrame>()"));
            QCOMPARE(terminal.commands().size(), commands + 1);
            s->openProfileMenu(language);
            ACT(s->click(s->tr("refusedInvoices")));
            QVERIFY(waitUntil([&] { return (table = qobject_cast<QTableView *>(s->dialogNamed("refusedInvoicesTable"))); },
                              "(table = qobject_cast<QTableView *>(s->dialogNamed(\"refusedInvoicesTable\")))"));
        };

        // Charged, the code typed from the slip.
        QTableView *table = nullptr;
        setAsideByCard(QStringLiteral("card-answer-unknown-") + language, table);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(table->model()->rowCount(), 1);
        QString number = table->model()->index(0, 0).data().toString();
        QVERIFY(number.startsWith(QStringLiteral("inv-")));
        QCOMPARE(table->model()->index(0, 2).data().toString(), QStringLiteral("4.17"));
        QCOMPARE(table->model()->index(0, 3).data().toString(), s->tr("cardAnswerUnknown"));
        QVERIFY(waitUntil([&] { return s->sees(s->tr("refusedCardSalesInfo")); },
                          "s->sees(s->tr(\"refusedCardSalesInfo\"))"));
        QVERIFY(!s->sees(s->tr("refusedInvoicesInfo")));
        ACT(s->click(s->tr("retryAll"), QAccessible::Button));
        QTest::qWait(1000);
        QCOMPARE(s->storedWith(number), 0);
        QCOMPARE(table->model()->rowCount(), 1);
        ACT(s->clickItem(number));
        QVERIFY(waitUntil([&] { return s->find(s->tr("cardWasCharged"), QAccessible::Button); },
                          "s->find(s->tr(\"cardWasCharged\"), QAccessible::Button)"));
        QVERIFY(s->find(s->tr("cardWasNotCharged"), QAccessible::Button));
        QVERIFY(!s->find(s->tr("retrySelected"), QAccessible::Button));
        QVERIFY(!s->find(s->tr("discardRefused"), QAccessible::Button));
        s->saveShot(QStringLiteral("card-answer-unknown-list-") + language);
        ACT(s->fill(s->tr("approval_code"), QStringLiteral("771204")));
        ACT(s->click(s->tr("cardWasCharged"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->storedWith(number) == 1; }, "s->storedWith(number) == 1"));
        QVERIFY(waitUntil([&] { return s->dialogNamed("noRefusedInvoices"); },
                          "s->dialogNamed(\"noRefusedInvoices\")"));
        QCOMPARE(h(storedSale(number)["total"]), 417);
        QCOMPARE(textOf(storedSale(number), "approve_code"), QStringLiteral("771204"));
        QCOMPARE(storedSale(number)["products"].dump(), cashLines);
        ACT(s->click(s->tr("close"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return !s->dialogNamed("noRefusedInvoices"); },
                          "!s->dialogNamed(\"noRefusedInvoices\")"));

        // Not charged: back on the till under its number, charged again.
        table = nullptr;
        setAsideByCard({}, table);
        if (QTest::currentTestFailed())
            return;
        number = table->model()->index(0, 0).data().toString();
        ACT(s->clickItem(number));
        ACT(s->click(s->tr("cardWasNotCharged"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->sees(s->tr("cardWasNotChargedConfirm")); },
                          "s->sees(s->tr(\"cardWasNotChargedConfirm\"))"));
        ACT(s->click(s->tr("cardTakeBackConfirm"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->dialogNamed("noRefusedInvoices"); },
                          "s->dialogNamed(\"noRefusedInvoices\")"));
        ACT(s->click(s->tr("close"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->shownLineCount() == 1; }, "s->shownLineCount() == 1"));
        terminal.setMode(TerminalSimulator::Mode::Approve);
        const qsizetype commands = terminal.commands().size();
        s->openQuickPay(false);
        s->finishQuickPay();
        QVERIFY(waitUntil([&] { return s->storedWith(number) == 1; }, "s->storedWith(number) == 1"));
        QVERIFY(waitUntil([&] { return s->shownLineCount() == 0; }, "s->shownLineCount() == 0"));
        QCOMPARE(terminal.commands().size(), commands + 1);
        QCOMPARE(textOf(storedSale(number), "approve_code"), terminal.lastAuthCode());
        QCOMPARE(storedSale(number)["products"].dump(), cashLines);

        // Answered late: the approval joins the waiting sale.
        terminal.setDelay(5000);
        terminal.setMode(TerminalSimulator::Mode::Approve);
        QCOMPARE(s->sellOne(juice), 417);
        QSignalSpy answered(&terminal, &TerminalSimulator::answered);
        s->openQuickPay(false);
        s->finishQuickPay();
        QVERIFY(waitUntil([&] { return s->sees(s->tr("cardAnswerUnknownNow")); },
                          "s->sees(s->tr(\"cardAnswerUnknownNow\"))"));
        ACT(s->click(s->tr("ok"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return answered.size() == 1; }, "answered.size() == 1"));
        terminal.setDelay(0);
        s->openProfileMenu(language);
        ACT(s->click(s->tr("refusedInvoices")));
        QVERIFY(waitUntil([&] { return (table = qobject_cast<QTableView *>(s->dialogNamed("refusedInvoicesTable"))); },
                          "(table = qobject_cast<QTableView *>(s->dialogNamed(\"refusedInvoicesTable\")))"));
        number = table->model()->index(0, 0).data().toString();
        QVERIFY(waitUntil([&] { return table->model()->index(0, 4).data().toString().contains(terminal.lastAuthCode()); },
                          "table->model()->index(0, 4).data().toString().contains(terminal.lastAuthCode())"));
        ACT(s->clickItem(number));
        ACT(s->click(s->tr("cardWasCharged"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->storedWith(number) == 1; }, "s->storedWith(number) == 1"));
        QCOMPARE(textOf(storedSale(number), "approve_code"), terminal.lastAuthCode());
        QCOMPARE(textOf(storedSale(number), "trans_no"), terminal.lastRrn());
        QCOMPARE(storedSale(number)["products"].dump(), cashLines);
        // One sale per cart: the cash one and the three by card.
        QCOMPARE(s->server().data("invoices").size(), size_t(4));
        QVERIFY(!s->server().data("invoice_duplicates").is_number() || s->server().data("invoice_duplicates") == 0);
    }

    // Refused records found at start are told once, in the cashier's
    // language, with where they are listed: a card sale whose terminal
    // answer never arrived and a sale the back office refused. The card
    // sale the terminal shows as not charged is dropped after a question.
    void refusedRecordsAreToldAtStart_data() { bothLanguages(); }
    void refusedRecordsAreToldAtStart()
    {
        QFETCH(QString, language);
        const auto refused = [](const char *message, const char *number, double total) {
            const BackOffice::Json line{{"id", 1}, {"en_name", "Juice"}, {"ar_name", "عصير"}, {"price", total}, {"count", 1}};
            return QString::fromStdString(
                BackOffice::Json{{"message", message}, {"status", 0}, {"refused_at", "2026-03-01T09:00:00"},
                                 {"invoice", {{"invoice_no", number}, {"total", total}, {"products", BackOffice::Json::array({line})}}}}
                    .dump());
        };
        QVERIFY(s->fx->store.appendToList(StorageKeys::refusedInvoices, refused("cardAnswerUnknown", "inv-0901", 4.17)));
        QVERIFY(s->fx->store.appendToList(StorageKeys::refusedInvoices,
                                              refused("The shift of this sale is closed", "inv-0902", 32)));
        s->startAndSignIn(false, language);
        QVERIFY(waitUntil([&] { return s->sees(s->tr("refusedAtStart")); }, "s->sees(s->tr(\"refusedAtStart\"))"));
        QVERIFY(s->sees(QStringLiteral("• ") + s->tr("refusedAtStartCards").arg(1)));
        QVERIFY(s->sees(QStringLiteral("• ") + s->tr("refusedAtStartSales").arg(1)));
        s->saveShot(QStringLiteral("refused-at-start-") + language);
        ACT(s->click(s->tr("close"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return !s->sees(s->tr("refusedAtStart")); }, "!s->sees(s->tr(\"refusedAtStart\"))"));

        s->openProfileMenu(language);
        ACT(s->click(s->tr("refusedInvoices")));
        QTableView *table = nullptr;
        QVERIFY(waitUntil([&] { return (table = qobject_cast<QTableView *>(s->dialogNamed("refusedInvoicesTable"))); },
                          "(table = qobject_cast<QTableView *>(s->dialogNamed(\"refusedInvoicesTable\")))"));
        QCOMPARE(table->model()->rowCount(), 2);
        ACT(s->clickItem(QStringLiteral("inv-0901")));
        ACT(s->click(s->tr("cardWasNotCharged"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->sees(s->tr("cardWasNotChargedConfirm")); },
                          "s->sees(s->tr(\"cardWasNotChargedConfirm\"))"));
        ACT(s->click(s->tr("cardTakeBackConfirm"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return table->model()->rowCount() == 1; }, "table->model()->rowCount() == 1"));
        QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("inv-0902"));
        QVERIFY(s->posts().isEmpty());
        // Its cart is back on the till, to be charged again.
        ACT(s->click(s->tr("close"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->shownLineCount() == 1; }, "s->shownLineCount() == 1"));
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
        QCOMPARE(s->sellOne(juice), 417);
        s->openQuickPay(true);
        s->scan(oranges);
        QVERIFY(waitUntil([&] { return s->toastShown(QStringLiteral("closePaymentFirst")); },
                          "s->toastShown(QStringLiteral(\"closePaymentFirst\"))"));
        QCOMPARE(s->shownLineCount(), 1);
        QCOMPARE(s->field("cashField")->text(), QStringLiteral("4.17"));
        s->finishQuickPay();
        paidEqualsTotal(1, 417);

        // The pay dialog, a scan before "pay". The first refusal's notice
        // may still be on its way out: this scan's answer is a new one.
        QCOMPARE(s->sellOne(oranges), 3200);
        s->openPayDialog();
        const PosSession::Notices before = s->shownNotices();
        s->scan(juice);
        QVERIFY(waitUntil([&] { return s->toastShown(QStringLiteral("closePaymentFirst"), before); },
                          "s->toastShown(QStringLiteral(\"closePaymentFirst\"), before)"));
        QCOMPARE(s->shownLineCount(), 1);
        CheckoutButton *pay = s->payDialog()->checkoutButton();
        QVERIFY(pay->isVisible() && pay->isEnabled());
        ACT(s->clickAt(pay, pay->rect().center()));
        paidEqualsTotal(2, 3200);

        // Closed, the cart takes scans again.
        QCOMPARE(s->sellOne(juice), 417);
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
        QCOMPARE(s->sellOne(juice), 417);
        s->openQuickPay(true);
        ACT(s->fill(s->tr("paid"), "100"));
        QVERIFY(waitUntil([&] { return qobject_cast<AppText *>(s->dialogNamed("quickRemaining"))->displayedText() == reckoner::Cart::riyals(9583, language); },
                          "qobject_cast<AppText *>(s->dialogNamed(\"quickRemaining\"))->displayedText() == reckoner::Cart::riyals(9583, language)"));
        s->finishQuickPay();
        s->awaitSaved(1);
        QCOMPARE(h(s->posts().last().json["payments"][0]["amount"]), 417);

        // An invoice discount of 10 %: the dialog shows 28.80 and the sale
        // is stored so, its tax taken from the discounted amount.
        QCOMPARE(s->sellOne(oranges), 3200);
        s->openPayDialog();
        ACT(s->fill(s->tr("discountRate"), "10"));
        s->expected.invoiceRate(10);
        QCOMPARE(s->expected.figures().total, 2880);
        QCOMPARE(s->expected.figures().tax, 480);
        QVERIFY(waitUntil([&] { return qobject_cast<AppText *>(s->dialogNamed("totalValue"))->displayedText() == QStringLiteral("28.80"); },
                          "qobject_cast<AppText *>(s->dialogNamed(\"totalValue\"))->displayedText() == QStringLiteral(\"28.80\")"));
        s->saveShot(QStringLiteral("paying-discount-") + language);
        s->checkout();
        s->awaitSaved(2);
        s->cancelPrinters();
        BackOffice::Json sale = s->posts().last().json;
        QCOMPARE(h(sale["total"]), 2880);
        QCOMPARE(h(sale["tax"]), 480);
        QCOMPARE(h(sale["sub_total"]) - h(sale["discount"]) + h(sale["tax"]), 2880);

        // A coupon checked by the back office: 10 % off, the same 28.80.
        QCOMPARE(s->sellOne(oranges), 3200);
        s->openPayDialog();
        ACT(s->fill(s->tr("discountCoupon"), "SAVE10"));
        ACT(s->press(Qt::Key_Return));
        QVERIFY(waitUntil([&] { return qobject_cast<AppText *>(s->dialogNamed("totalValue"))->displayedText() == QStringLiteral("28.80"); },
                          "qobject_cast<AppText *>(s->dialogNamed(\"totalValue\"))->displayedText() == QStringLiteral(\"28.80\")"));
        s->checkout();
        s->awaitSaved(3);
        s->cancelPrinters();
        QCOMPARE(h(s->posts().last().json["total"]), 2880);
        QCOMPARE(h(s->posts().last().json["tax"]), 480);

        // Loyalty: Sara's 120 points at 0.05 pay 6.00 from her balance, the
        // rest in cash; the total (her 5 % customer discount in) is not
        // lowered by them.
        s->chooseCustomer(QStringLiteral("Sara Alqahtani"));
        QCOMPARE(s->sellOne(oranges), 3040);
        const qint64 due = 3040;
        s->payWithPoints(QStringLiteral("120"), QStringLiteral("6.00"), QStringLiteral("24.40"));
        if (QTest::currentTestFailed())
            return;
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
