#include "awaiting.h"
#include "paying_session.h"

#include <QTableView>
#include <QTemporaryDir>

#include "core/pricing/money.h"
#include "core/pricing/price_formatter.h"
#include "base/app_settings.h"
#include "terminal_simulator.h"
#include "ui/screens/home/app_bar/app_bar_icon.h"
#include "ui/screens/home/app_bar/my_app_bar.h"

using paying::h;
using paying::text;

// Selling in the real window while the back office cannot be reached: every
// kind of sale is kept on this machine with the figures the cashier saw (a
// card approved by the local terminal keeps its approval), the queue
// survives a restart, and the sync button uploads each sale once.
class TestPayingOfflineE2E : public PayingTest
{
    Q_OBJECT

    // One sale as the cashier saw it before paying.
    struct Shown
    {
        QString what;
        qint64 total = 0; // halalas
        qint64 tax = 0;
        qint64 discount = 0;
        QList<std::pair<QString, qint64>> payments; // method id, amount
        QString authCode;                           // empty: no card through the terminal
        QString rrn;
        double points = 0;
        QString invoiceNo; // known once queued
    };

    // One sale as the price tags make it (the seed's products, worked out
    // by hand; the reckoner in tests/support agrees) and as it is paid.
    static Shown stated(const QString &what, qint64 total, qint64 tax, qint64 discount,
                        QList<std::pair<QString, qint64>> payments)
    {
        Shown out;
        out.what = what;
        out.total = total;
        out.tax = tax;
        out.discount = discount;
        out.payments = std::move(payments);
        return out;
    }
    // The n-th sale is kept on this machine, the cart cleared: the app bar
    // counts it and the offline list shows it, at its total, beside the
    // sales noted before; its number noted from there.
    void awaitQueued(Shown &sale, qsizetype n, const QList<Shown> &before) const
    {
        QVERIFY(waitUntil([&] { return s->queueCount() == QString::number(n); },
                          "s->queueCount() == QString::number(n)"));
        QVERIFY(waitUntil([&] { return s->cartShownEmpty(); }, "s->cartShownEmpty()"));
        s->expected = reckoner::Cart();
        QStringList known;
        for (const Shown &b : before)
            known << b.invoiceNo;
        sale.invoiceNo = s->newWaitingSale(known, Money::text2(sale.total / 100.0));
        QVERIFY2(!sale.invoiceNo.isEmpty(), qPrintable(sale.what));
    }
    // The one sale the offline list shows waiting, at that total.
    QString onlyWaiting(const QString &amount) const { return s->newWaitingSale({}, amount); }

private Q_SLOTS:
    // Quick pay in cash, a split of cash and card, an invoice discount, a
    // coupon that cannot be checked, loyalty points and quick pay by card,
    // all with the back office down; after a restart one upload carries
    // each sale once, as it was shown. Both languages: the right-to-left
    // dialogs keep the same figures.
    void everyKindOfSaleQueuedAndSyncedOnce_data() { bothLanguages(); }
    void everyKindOfSaleQueuedAndSyncedOnce()
    {
        QFETCH(QString, language);
        s->startAndSignIn(false, language);
        s->setSwitch(QStringLiteral("gedieaOption"), true);
        s->server().goDown();
        const qsizetype reached = s->server().requests().size();
        QList<Shown> sales;

        // Quick pay in cash, 100 received: the change is shown, the total
        // booked. Orange Juice Medium: 4.00 with 15 % in it and 5 % on top
        // of its net 3.48: 4.17, tax 0.69.
        QCOMPARE(s->sellOne(QStringLiteral("6280000010023")), 417);
        s->openQuickPay(true);
        ACT(s->fill(s->tr("paid"), "100"));
        Shown sale = stated(QStringLiteral("quick pay in cash"), 417, 69, 0, {{"2", 417}, {"3", 0}});
        QVERIFY(waitUntil([&] { return qobject_cast<AppText *>(s->dialogNamed("quickRemaining"))->displayedText() == reckoner::Cart::riyals(9583, language); },
                          "qobject_cast<AppText *>(s->dialogNamed(\"quickRemaining\"))->displayedText() == reckoner::Cart::riyals(9583, language)"));
        s->finishQuickPay();
        awaitQueued(sale, 1, sales);
        sales << sale;

        // A split in the pay dialog: the first row by card (Mada, by the
        // rule for several methods) for 10.00, charged through the terminal,
        // which answers although the back office does not; the rest in cash.
        // Oranges Large: 28.00 with 5 % in it and 15 % on top of its net
        // 26.67: 32.00, tax 5.33.
        const qsizetype commands = terminal.commands().size();
        QCOMPARE(s->sellOne(QStringLiteral("6280000011235")), 3200);
        s->openPayDialog();
        ACT(s->click(s->tr("multipayment"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->dialogNamed("paymentRow0"); }, "s->dialogNamed(\"paymentRow0\")"));
        ACT(s->fill(s->tr("theAmount"), "10"));
        ACT(s->click(s->tr("addPaymentMethod"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->dialogNamed("paymentRow1"); }, "s->dialogNamed(\"paymentRow1\")"));
        sale = stated(QStringLiteral("card and cash"), 3200, 533, 0, {{"3", 1000}, {"2", 2200}});
        QCOMPARE(qobject_cast<AppText *>(s->dialogNamed("totalValue"))->displayedText(), QStringLiteral("32.00"));
        s->checkout();
        QVERIFY(waitUntil([&] { return terminal.commands().size() == commands + 1; },
                          "terminal.commands().size() == commands + 1"));
        QCOMPARE(terminal.commands().last(), QStringLiteral("1000;1;1!"));
        s->cancelPrinters();
        awaitQueued(sale, 2, sales);
        sale.authCode = terminal.lastAuthCode();
        sale.rrn = terminal.lastRrn();
        QVERIFY(!sale.authCode.isEmpty());
        sales << sale;

        // An invoice discount of 10 % of 36.17 (3.62), spread over the lines
        // by their value: 3.20 off the oranges (28.80: net 24.00, tax 4.80),
        // the rest, 0.42, off the juice (3.75: net 3.13, tax 0.62). The
        // discount on the net: 2.67 + 0.35.
        QCOMPARE(s->sellOne(QStringLiteral("6280000011235")), 3200);
        QCOMPARE(s->sellOne(QStringLiteral("6280000010023")), 3617);
        s->openPayDialog();
        ACT(s->fill(s->tr("discountRate"), "10"));
        s->expected.invoiceRate(10);
        sale = stated(QStringLiteral("invoice discount"), 3255, 542, 302, {{"2", 3255}});
        QCOMPARE(s->expected.figures().total, sale.total);
        QCOMPARE(s->expected.figures().tax, sale.tax);
        QCOMPARE(s->expected.figures().discount, sale.discount);
        QVERIFY(waitUntil([&] { return qobject_cast<AppText *>(s->dialogNamed("totalValue"))->displayedText() == QStringLiteral("32.55"); },
                          "qobject_cast<AppText *>(s->dialogNamed(\"totalValue\"))->displayedText() == QStringLiteral(\"32.55\")"));
        s->checkout();
        s->cancelPrinters();
        awaitQueued(sale, 3, sales);
        sales << sale;

        // A coupon is the back office's to confirm: the cashier is told it
        // cannot be checked, nothing is taken off, and the sale goes on.
        QCOMPARE(s->sellOne(QStringLiteral("6280000011235")), 3200);
        s->openPayDialog();
        ACT(s->fill(s->tr("discountCoupon"), "SAVE10"));
        ACT(s->press(Qt::Key_Return));
        QVERIFY(waitUntil([&] { return s->toastShown(InvoiceRepository::couponNeedsConnection); },
                          "s->toastShown(InvoiceRepository::couponNeedsConnection)"));
        QVERIFY(s->payDialog());
        QCOMPARE(s->shownLineCount(), 1);
        QCOMPARE(qobject_cast<AppText *>(s->dialogNamed("totalValue"))->displayedText(), QStringLiteral("32.00"));
        sale = stated(QStringLiteral("coupon not checkable"), 3200, 533, 0, {{"2", 3200}});
        s->checkout();
        s->cancelPrinters();
        awaitQueued(sale, 4, sales);
        sales << sale;

        // Loyalty: Sara's 120 points at 0.05 pay 6.00 from her balance, the
        // rest goes on the second method (Mada: the terminal charges it);
        // her points are spent on this machine at once.
        // Her 5 % customer discount lowers the oranges to 26.60 as sold:
        // 30.40, tax 5.07, 1.34 off the net.
        s->chooseCustomer(QStringLiteral("Sara Alqahtani"));
        QCOMPARE(s->sellOne(QStringLiteral("6280000011235")), 3040);
        s->payWithPoints(QStringLiteral("120"), QStringLiteral("6.00"), QStringLiteral("24.40"));
        if (QTest::currentTestFailed())
            return;
        sale = stated(QStringLiteral("loyalty points"), 3040, 507, 134, {{"16", 600}, {"3", 2440}});
        sale.points = 120;
        s->checkout();
        QVERIFY(waitUntil([&] { return terminal.commands().size() == commands + 2; },
                          "terminal.commands().size() == commands + 2"));
        QCOMPARE(terminal.commands().last(), QStringLiteral("2440;1;1!"));
        s->cancelPrinters();
        awaitQueued(sale, 5, sales);
        sale.authCode = terminal.lastAuthCode();
        sale.rrn = terminal.lastRrn();
        sales << sale;
        // The pay dialog offers her no points any more; the cart is then
        // emptied (F10) and goes back to the cash customer.
        s->chooseCustomer(QStringLiteral("Sara Alqahtani"));
        s->sellOne(QStringLiteral("6280000010023"));
        s->openPayDialog();
        QVERIFY(waitUntil([&] { return s->sees(PriceFormatter::format(0) + QStringLiteral(" 🌟")); },
                          "s->sees(PriceFormatter::format(0) + QStringLiteral(\" 🌟\"))"));
        QVERIFY(!s->sees(PriceFormatter::format(120) + QStringLiteral(" 🌟")));
        ACT(s->press(Qt::Key_Escape));
        QVERIFY(waitUntil([&] { return !s->payDialog(); }, "!s->payDialog()"));
        ACT(s->press(Qt::Key_F10));
        QVERIFY(waitUntil([&] { return s->cartShownEmpty(); }, "s->cartShownEmpty()"));
        s->chooseCustomer(QStringLiteral("Cash Customer"));

        // Quick pay by card: charged through the terminal.
        QCOMPARE(s->sellOne(QStringLiteral("6280000010023")), 417);
        s->openQuickPay(false);
        sale = stated(QStringLiteral("quick pay by card"), 417, 69, 0, {{"2", 0}, {"3", 417}});
        s->finishQuickPay();
        QVERIFY(waitUntil([&] { return terminal.commands().size() == commands + 3; },
                          "terminal.commands().size() == commands + 3"));
        QCOMPARE(terminal.commands().last(), QStringLiteral("417;1;1!"));
        awaitQueued(sale, 6, sales);
        sale.authCode = terminal.lastAuthCode();
        sale.rrn = terminal.lastRrn();
        sales << sale;

        // Nothing reached the back office; the app bar counts what waits.
        QCOMPARE(s->server().requests().size(), reached);
        QVERIFY(waitUntil([&] { return s->queueCount() == QStringLiteral("6"); },
                          "s->queueCount() == QStringLiteral(\"6\")"));

        // The program closes and starts again with the back office back.
        QVERIFY(s->server().comeBack());
        s->restartAndSignIn(language);
        QVERIFY(waitUntil([&] { return s->queueCount() == QStringLiteral("6"); },
                          "s->queueCount() == QStringLiteral(\"6\")"));
        QCOMPARE(s->posts().size(), 0); // nothing is posted on its own
        QList<QStringList> waiting;
        s->readWaitingSales(&waiting);
        QCOMPARE(waiting.size(), 6); // the restart kept every sale

        ACT(s->click(s->tr("uploadInvoices")));
        QVERIFY(waitUntil([&] { return s->toastShown(InvoiceRepository::invoicesUploaded); },
                          "s->toastShown(InvoiceRepository::invoicesUploaded)"));
        QVERIFY(waitUntil([&] { return s->queueCount() == QStringLiteral("0"); },
                          "s->queueCount() == QStringLiteral(\"0\")"));
        s->readWaitingSales(&waiting);
        QVERIFY(waiting.isEmpty());
        const QList<BackOffice::Request> syncs = s->server().requestsTo(InvoiceRepository::syncPath);
        QCOMPARE(syncs.size(), 1);
        QHash<QString, BackOffice::Json> uploaded;
        for (const auto &posted : syncs.first().json["invoices"])
            uploaded.insert(text(posted["invoice_no"]), posted);
        QCOMPARE(uploaded.size(), 6);
        QCOMPARE(qsizetype(syncs.first().json["invoices"].size()), 6);

        for (const Shown &shown : std::as_const(sales)) {
            const QByteArray what = shown.what.toUtf8();
            QVERIFY2(uploaded.contains(shown.invoiceNo), what);
            const BackOffice::Json posted = uploaded.value(shown.invoiceNo);
            QCOMPARE(s->storedWith(shown.invoiceNo), 1);

            QCOMPARE(h(posted["total"]), shown.total);
            QCOMPARE(h(posted["tax"]), shown.tax);
            QCOMPARE(h(posted["discount"]), shown.discount);
            qint64 entries = 0;
            for (const auto &entry : posted["taxes_type"])
                entries += h(entry["tax"]);
            QCOMPARE(entries, shown.tax);
            QCOMPARE(h(posted["sub_total"]) - shown.discount + shown.tax, shown.total);
            QCOMPARE(qsizetype(posted["payments"].size()), shown.payments.size());
            for (qsizetype i = 0; i < shown.payments.size(); ++i) {
                QCOMPARE(text(posted["payments"][i]["method_id"]), shown.payments[i].first);
                QCOMPARE(h(posted["payments"][i]["amount"]), shown.payments[i].second);
            }
            QCOMPARE(text(posted.value("approve_code", BackOffice::Json())), shown.authCode);
            QCOMPARE(text(posted.value("trans_no", BackOffice::Json())), shown.rrn);
            QCOMPARE(text(posted.value("terminal_reference_number", BackOffice::Json())),
                     shown.authCode.isEmpty() ? QString() : TerminalSimulator::terminalId);
            QCOMPARE(text(posted["coupon_id"]), QString());
            QCOMPARE(posted.value("use_point", 0.0), shown.points);
        }

        // A second press finds nothing left to send.
        ACT(s->click(s->tr("uploadInvoices")));
        QVERIFY(waitUntil([&] { return s->toastShown(InvoiceRepository::thereAreNoOfflineInvoices); },
                          "s->toastShown(InvoiceRepository::thereAreNoOfflineInvoices)"));
        QCOMPARE(s->server().requestsTo(InvoiceRepository::syncPath).size(), 1);
        for (const Shown &shown : std::as_const(sales))
            QCOMPARE(s->storedWith(shown.invoiceNo), 1);
    }

    // A post that gets no answer (the connection dropped) keeps the sale;
    // after a restart it goes up once.
    void droppedPostSurvivesRestartAndSyncsOnce()
    {
        s->startAndSignIn(false);
        s->server().failNext(QStringLiteral("POST"), InvoiceRepository::invoicePath,
                             BackOffice::Fault{.kind = BackOffice::Fault::Kind::Drop}, 100);
        QCOMPARE(s->sellOne(QStringLiteral("6280000010023")), 417);
        s->quickPayCash();
        QVERIFY(waitUntil([&] { return s->queueCount() == QStringLiteral("1"); },
                          "s->queueCount() == QStringLiteral(\"1\")"));
        QVERIFY(waitUntil([&] { return s->cartShownEmpty(); }, "s->cartShownEmpty()"));
        const QString number = onlyWaiting(QStringLiteral("4.17"));
        QVERIFY(!number.isEmpty());
        QCOMPARE(s->storedWith(number), 0);
        s->server().clearFaults();

        // The app bar shows it from the start, the list still has it; the
        // sync button uploads it; a second press finds nothing left to send.
        s->restartAndSignIn();
        QVERIFY(waitUntil([&] { return s->queueCount() == QStringLiteral("1"); },
                          "s->queueCount() == QStringLiteral(\"1\")"));
        QCOMPARE(onlyWaiting(QStringLiteral("4.17")), number);
        ACT(s->click(s->tr("uploadInvoices")));
        QVERIFY(waitUntil([&] { return s->storedWith(number) == 1; }, "s->storedWith(number) == 1"));
        QVERIFY(waitUntil([&] { return s->queueCount() == QStringLiteral("0"); },
                          "s->queueCount() == QStringLiteral(\"0\")"));
        ACT(s->click(s->tr("uploadInvoices")));
        QVERIFY(waitUntil([&] { return s->toastShown(InvoiceRepository::thereAreNoOfflineInvoices); },
                          "s->toastShown(InvoiceRepository::thereAreNoOfflineInvoices)"));
        QCOMPARE(s->storedWith(number), 1);
        for (const auto &sale : s->server().data("invoices"))
            if (sale.value("invoice_no", std::string()) == number.toStdString())
                QCOMPARE(h(sale["total"]), 417);
    }

    // The back office stores the sale but answers 500 (a gateway after the
    // commit): the cashier is told it is kept and will be uploaded, the cart
    // closes, the app bar counts it, and the sync button settles it as one sale.
    void storedThen500IsKeptAndUploadedOnce()
    {
        s->startAndSignIn(false);
        BackOffice::Fault lost{.kind = BackOffice::Fault::Kind::Status, .status = 500, .body = {{"message", "Server Error"}}};
        lost.afterStoring = true;
        s->server().failNext(QStringLiteral("POST"), InvoiceRepository::invoicePath, lost);
        s->sellOne(QStringLiteral("6280000010023"));
        s->quickPayCash();
        QVERIFY(waitUntil([&] { return s->toastShown(QStringLiteral("invoiceKeptWillUpload")); },
                          "s->toastShown(QStringLiteral(\"invoiceKeptWillUpload\"))"));
        QVERIFY(!s->toastShown(QStringLiteral("Server Error")));
        QVERIFY(waitUntil([&] { return s->cartShownEmpty(); }, "s->cartShownEmpty()"));
        MyAppBar *bar = s->find<MyAppBar>();
        QVERIFY(waitUntil([&] { return s->queueCount() == QStringLiteral("1"); },
                          "s->queueCount() == QStringLiteral(\"1\")"));
        const QString number = onlyWaiting(QStringLiteral("4.17"));
        QVERIFY(!number.isEmpty());
        QCOMPARE(s->storedWith(number), 1);

        ACT(s->clickAt(bar->syncButton(), bar->syncButton()->rect().center()));
        QVERIFY(waitUntil([&] { return s->queueCount() == QStringLiteral("0"); },
                          "s->queueCount() == QStringLiteral(\"0\")"));
        QCOMPARE(s->storedWith(number), 1);
        QCOMPARE(s->posts().size(), 1); // the cart was not sold a second time
    }

    // A queued sale the back office refuses at upload is put in front of the
    // cashier with its reason and goes once sent again.
    void refusedSaleIsShownAndSentAgain_data() { bothLanguages(); }
    void refusedSaleIsShownAndSentAgain()
    {
        QFETCH(QString, language);
        s->startAndSignIn(false, language);
        s->server().failNext(QStringLiteral("POST"), InvoiceRepository::invoicePath,
                             BackOffice::Fault{.kind = BackOffice::Fault::Kind::Drop}, 100);
        s->sellOne(QStringLiteral("6280000010023"));
        s->quickPayCash();
        // Kept once the post has failed.
        QVERIFY(waitUntil([&] { return s->queueCount() == QStringLiteral("1"); },
                          "s->queueCount() == QStringLiteral(\"1\")"));
        const QString number = onlyWaiting(QStringLiteral("4.17"));
        QVERIFY(!number.isEmpty());
        s->server().clearFaults();
        BackOffice::Fault refusal{.kind = BackOffice::Fault::Kind::Status, .status = 422, .body = {{"message", "The shift of this sale is closed"}}};
        s->server().failNext(QStringLiteral("POST"), InvoiceRepository::syncPath, refusal);

        ACT(s->click(s->tr("uploadInvoices")));
        QTableView *table = nullptr;
        QVERIFY(waitUntil([&] { return (table = qobject_cast<QTableView *>(s->dialogNamed("refusedInvoicesTable"))); },
                          "(table = qobject_cast<QTableView *>(s->dialogNamed(\"refusedInvoicesTable\")))"));
        QCOMPARE(table->model()->rowCount(), 1);
        QVERIFY(!s->toastShown(InvoiceRepository::invoicesUploaded)); // nothing went up
        QCOMPARE(table->model()->index(0, 0).data().toString(), number);
        QCOMPARE(table->model()->index(0, 3).data().toString(), QStringLiteral("The shift of this sale is closed"));
        QCOMPARE(table->model()->headerData(3, Qt::Horizontal).toString(), s->tr("refusalMessage"));
        QCOMPARE(s->storedWith(number), 0);
        s->saveShot(QStringLiteral("refused-sales-") + language);

        ACT(s->clickItem(number));
        ACT(s->click(s->tr("retrySelected"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->storedWith(number) == 1; }, "s->storedWith(number) == 1"));
        QVERIFY(waitUntil([&] { return s->dialogNamed("noRefusedInvoices"); },
                          "s->dialogNamed(\"noRefusedInvoices\")"));
        ACT(s->press(Qt::Key_Escape));
        QVERIFY(waitUntil([&] { return !s->openDialog<DialogFrame>(); }, "!s->openDialog<DialogFrame>()"));
        QVERIFY(waitUntil([&] { return s->queueCount() == QStringLiteral("0"); },
                          "s->queueCount() == QStringLiteral(\"0\")"));
        QList<QStringList> waiting;
        s->readWaitingSales(&waiting);
        QVERIFY(waiting.isEmpty());
        QCOMPARE(s->storedWith(number), 1);
    }
};

QTEST_MAIN(TestPayingOfflineE2E)
#include "moc_paying_session.cpp"
#include "tst_paying_offline_e2e_xvfb.moc"
