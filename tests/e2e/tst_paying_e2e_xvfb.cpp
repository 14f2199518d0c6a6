#include "pos_session.h"

#include <QTableView>
#include <QTemporaryDir>

#include "core/helpers/money.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/settings_repository.h"
#include "core/utils/app_settings.h"
#include "terminal_simulator.h"
#include "ui/screens/home/app_bar/app_bar_icon.h"
#include "ui/screens/home/app_bar/my_app_bar.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_form_field.h"
#include "ui/screens/home/body/invoice/pay/widgets/quick_pay_body.h"
#include "ui/widgets/dialog/checkout_button.h"

// Paying in the real window against the local back office: cash by quick
// pay, a split in the pay dialog, a card through the terminal simulator
// (approved and declined), and a sale taken while the back office cannot be
// reached, kept across a restart and uploaded once by the sync button.
class TestPayingE2E : public QObject
{
    Q_OBJECT
    std::unique_ptr<PosSession> s;
    QTemporaryDir terminalDir;
    TerminalSimulator terminal;

    BackOffice &server() const { return s->fx->server(); }
    QList<BackOffice::Request> posts() const { return server().requestsTo(InvoiceRepository::invoicePath); }
    // The sales the back office holds with this number.
    int storedWith(const QString &invoiceNo) const
    {
        int n = 0;
        for (const auto &sale : server().data("invoices"))
            if (sale.value("invoice_no", std::string()) == invoiceNo.toStdString())
                ++n;
        return n;
    }
    static qint64 h(const BackOffice::Json &amount) { return std::llround(amount.get<double>() * 100); }
    static qint64 h(double amount) { return std::llround(amount * 100); }

    QWidget *dialogNamed(const QString &name) const
    {
        for (QWidget *w : s->fx->app->window()->findChildren<QWidget *>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    QLineEdit *field(const QString &name) const
    {
        QWidget *w = dialogNamed(name);
        auto *f = qobject_cast<PayFormField *>(w);
        return f ? f->lineEdit() : nullptr;
    }
    void startAndSignIn(bool opensShift)
    {
        s->fx->startApp("/LoginScreen", "en", QSize(1280, 800));
        QApplication::setActiveWindow(s->fx->app->window());
        s->signIn(opensShift);
    }
    // A product into the cart by the scanner; the cart's total in halalas.
    qint64 sellOne(const QString &barcode)
    {
        const qsizetype before = s->cart()->selectedProducts().size();
        s->scan(barcode);
        [&] { QTRY_COMPARE(s->cart()->selectedProducts().size(), before + 1); }();
        return h(s->cart()->total().toDouble());
    }
    // The open pay dialog (the one with the checkout button).
    AppAlertDialog *payDialog() const
    {
        for (AppAlertDialog *d : s->fx->app->window()->findChildren<AppAlertDialog *>())
            if (d->isVisible() && d->checkoutButton())
                return d;
        return nullptr;
    }
    // The n-th sale posted and the cart emptied for the next.
    void awaitSaved(qsizetype n)
    {
        QTRY_COMPARE_WITH_TIMEOUT(posts().size(), n, 20000);
        QTRY_VERIFY(s->cart()->selectedProducts().isEmpty());
    }
    // F7 (cash first), F10: finish without printing.
    void quickPayCash()
    {
        s->press(Qt::Key_F7);
        QTRY_VERIFY(s->openDialog<QuickPayBody>());
        QTRY_VERIFY(field("receivedField"));
        QTest::keyClick(field("receivedField"), Qt::Key_F10);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(terminalDir.isValid());
        QVERIFY(terminal.listen(terminalDir.filePath(QStringLiteral("terminal"))));
    }
    void init()
    {
        s = std::make_unique<PosSession>();
        AppSettings::current().cardTerminal = terminal.serverName();
        AppSettings::current().cardTerminalTimeoutMs = 20000;
        terminal.setMode(TerminalSimulator::Mode::Approve);
    }
    void cleanup()
    {
        SettingsRepository::saveGeideaOption(false);
        s.reset();
    }

    void cashSplitAndCard()
    {
        startAndSignIn(false);

        // Cash by quick pay: posted once, the cash row carrying the whole total.
        qint64 due = sellOne(QStringLiteral("6280000010023"));
        const qint64 tax = h(s->cart()->tax().toDouble()); // as the panel shows it
        quickPayCash();
        QTRY_COMPARE_WITH_TIMEOUT(s->payment()->state(), QStringLiteral("SaveInvoiceSuccess"), 20000);
        QTRY_VERIFY(s->cart()->selectedProducts().isEmpty());
        QCOMPARE(posts().size(), 1);
        BackOffice::Json sale = posts().last().json;
        QCOMPARE(h(sale["total"]), due);
        QCOMPARE(h(sale["tax"]), tax);
        QCOMPARE(h(sale["payments"][0]["amount"]), due);
        QCOMPARE(storedWith(QString::fromStdString(sale["invoice_no"].get<std::string>())), 1);

        // A split in the pay dialog: 10.00 and the rest, the two rows posted.
        due = sellOne(QStringLiteral("6280000011235"));
        s->press(Qt::Key_F8);
        QTRY_VERIFY(dialogNamed("payDialogBody"));
        qobject_cast<AppButton *>(dialogNamed("method_multipayment"))->tap();
        QTRY_VERIFY(dialogNamed("paymentRow0"));
        QLineEdit *first = dialogNamed("paymentRow0")->findChild<PayFormField *>("amountField")->lineEdit();
        first->selectAll();
        QTest::keyClicks(first, "10");
        qobject_cast<AppButton *>(dialogNamed("addPayment"))->tap();
        QTRY_VERIFY(dialogNamed("paymentRow1"));
        s->saveShot("paying-split-en");
        payDialog()->checkoutButton()->tap();
        QTRY_COMPARE(posts().size(), 2);
        QTRY_VERIFY(s->cart()->selectedProducts().isEmpty());
        sale = posts().last().json;
        QCOMPARE(h(sale["total"]), due);
        qint64 paid = 0;
        for (const auto &row : sale["payments"])
            paid += h(row["amount"]);
        QCOMPARE(paid, due);

        // A card through the terminal: the command carries the amount and the
        // posted sale the terminal's approval.
        SettingsRepository::saveGeideaOption(true);
        due = sellOne(QStringLiteral("6280000010023"));
        const qsizetype commands = terminal.commands().size();
        s->press(Qt::Key_F6); // card first
        QTRY_VERIFY(s->openDialog<QuickPayBody>());
        QTRY_VERIFY(field("receivedField"));
        QTest::keyClick(field("receivedField"), Qt::Key_F10);
        QTRY_COMPARE_WITH_TIMEOUT(posts().size(), 3, 20000);
        QCOMPARE(terminal.commands().size(), commands + 1);
        QVERIFY(terminal.commands().last().startsWith(QString::number(due) + QLatin1Char(';')));
        sale = posts().last().json;
        QCOMPARE(QString::fromStdString(sale["approve_code"].get<std::string>()), terminal.lastAuthCode());
        QTRY_VERIFY(s->cart()->selectedProducts().isEmpty());

        // Cash and card in one sale: 2.00 in cash, the rest charged by the terminal.
        due = sellOne(QStringLiteral("6280000011235"));
        s->press(Qt::Key_F7); // cash first
        QTRY_VERIFY(field("cashField"));
        field("cashField")->selectAll();
        QTest::keyClicks(field("cashField"), "2");
        QTRY_COMPARE(field("cardField")->text(), Money::text2((due - 200) / 100.0));
        QTest::keyClick(field("cashField"), Qt::Key_F10);
        awaitSaved(4);
        QCOMPARE(terminal.commands().size(), commands + 2);
        QVERIFY(terminal.commands().last().startsWith(QString::number(due - 200) + QLatin1Char(';')));
        sale = posts().last().json;
        QCOMPARE(h(sale["payments"][0]["amount"]), 200);
        QCOMPARE(h(sale["payments"][1]["amount"]), due - 200);
        QCOMPARE(QString::fromStdString(sale["approve_code"].get<std::string>()), terminal.lastAuthCode());

        // A declined card: nothing posted, the cart kept, the terminal's text shown.
        terminal.setMode(TerminalSimulator::Mode::Decline);
        sellOne(QStringLiteral("6280000011235"));
        const qsizetype lines = s->cart()->selectedProducts().size();
        s->press(Qt::Key_F6);
        QTRY_VERIFY(s->openDialog<QuickPayBody>());
        QTRY_VERIFY(field("receivedField"));
        QTest::keyClick(field("receivedField"), Qt::Key_F10);
        QTRY_COMPARE_WITH_TIMEOUT(terminal.commands().size(), commands + 3, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(s->payment()->state(), QStringLiteral("SaveInvoiceError"), 20000);
        QCOMPARE(posts().size(), 4);
        QCOMPARE(s->cart()->selectedProducts().size(), lines);
    }

    // The pay dialog's adjustments, each posted as the dialog showed it.
    void changeDiscountCouponAndLoyalty()
    {
        startAndSignIn(false);

        // Cash with change: 100 received, the cash row books the total only.
        qint64 due = sellOne(QStringLiteral("6280000010023"));
        s->press(Qt::Key_F7);
        QTRY_VERIFY(field("receivedField"));
        field("receivedField")->selectAll();
        QTest::keyClicks(field("receivedField"), "100");
        QTRY_COMPARE(qobject_cast<AppText *>(dialogNamed("quickRemaining"))->displayedText(),
                     Money::text2((10000 - due) / 100.0) + QStringLiteral(" SAR"));
        QTest::keyClick(field("receivedField"), Qt::Key_F10);
        awaitSaved(1);
        QCOMPARE(h(posts().last().json["payments"][0]["amount"]), due);

        // An invoice discount of 10 %: the posted total is the dialog's.
        sellOne(QStringLiteral("6280000011235"));
        s->press(Qt::Key_F8);
        QTRY_VERIFY(field("discountField"));
        QTest::keyClicks(field("discountField"), "10");
        QTRY_VERIFY(s->payment()->totalAfterDiscount() < s->cart()->grossTotal());
        due = h(s->payment()->totalAfterDiscount());
        QCOMPARE(qobject_cast<AppText *>(dialogNamed("totalValue"))->displayedText(), Money::text2(due / 100.0));
        s->saveShot("paying-discount-en");
        payDialog()->checkoutButton()->tap();
        awaitSaved(2);
        BackOffice::Json sale = posts().last().json;
        QCOMPARE(h(sale["total"]), due);
        QVERIFY(h(sale["discount"]) > 0);

        // A coupon checked by the back office: 10 % off.
        sellOne(QStringLiteral("6280000011235"));
        s->press(Qt::Key_F8);
        QTRY_VERIFY(field("couponField"));
        const double before = s->payment()->totalAfterDiscount();
        QTest::keyClicks(field("couponField"), "SAVE10");
        QTest::keyClick(field("couponField"), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(s->payment()->totalAfterDiscount() < before, 20000);
        due = h(s->payment()->totalAfterDiscount());
        payDialog()->checkoutButton()->tap();
        awaitSaved(3);
        QCOMPARE(h(posts().last().json["total"]), due);

        // Loyalty: Sara's 120 points at 0.05 pay 6.00 from her balance, the
        // rest in cash; the total is not lowered by them.
        for (const Customer &c : s->cart()->customers())
            if (c.id == std::optional<qint64>(3))
                s->cart()->selectCustomer(c, false);
        QCOMPARE(s->cart()->selectedCustomer().id.value_or(-1), 3);
        due = sellOne(QStringLiteral("6280000011235"));
        s->press(Qt::Key_F8);
        QTRY_VERIFY(field("pointsField"));
        qobject_cast<AppButton *>(dialogNamed("payWithPoints"))->tap();
        QTRY_COMPARE(h(s->payment()->loyaltyValue()), 600);
        s->saveShot("paying-loyalty-en");
        payDialog()->checkoutButton()->tap();
        awaitSaved(4);
        sale = posts().last().json;
        QCOMPARE(h(sale["total"]), due);
        QCOMPARE(QString::fromStdString(sale["payments"][0]["method_id"].get<std::string>()), QStringLiteral("16"));
        QCOMPARE(h(sale["payments"][0]["amount"]), 600);
        QCOMPARE(h(sale["payments"][0]["amount"]) + h(sale["payments"][1]["amount"]), due);
    }

    void offlineSaleSurvivesRestartAndSyncsOnce()
    {
        startAndSignIn(false);
        // The back office cannot be reached: every post of a sale is dropped.
        server().failNext(QStringLiteral("POST"), InvoiceRepository::invoicePath,
                          BackOffice::Fault{BackOffice::Fault::Kind::Drop}, 100);
        const qint64 due = sellOne(QStringLiteral("6280000010023"));
        quickPayCash();
        QTRY_COMPARE_WITH_TIMEOUT(s->payment()->state(), QStringLiteral("SaveInvoiceSuccess"), 30000);
        QTRY_VERIFY(s->cart()->selectedProducts().isEmpty());
        QList<Invoice> queued = InvoiceRepository().getCachedInvoices();
        QCOMPARE(queued.size(), 1);
        const QString number = queued.first().invoiceNo.value_or(QString());
        QVERIFY(!number.isEmpty());
        QCOMPARE(storedWith(number), 0);
        server().clearFaults();

        // The program closes and starts again; the cashier signs in again.
        s->fx->app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        startAndSignIn(false);
        QCOMPARE(InvoiceRepository().getCachedInvoices().size(), 1);

        // The sync button uploads it; a second press finds nothing left to send.
        MyAppBar *bar = s->find<MyAppBar>();
        QVERIFY(bar && bar->syncButton());
        QTest::mouseClick(bar->syncButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(storedWith(number), 1, 20000);
        QTRY_VERIFY(InvoiceRepository().getCachedInvoices().isEmpty());
        QTest::mouseClick(bar->syncButton(), Qt::LeftButton);
        QTRY_VERIFY(s->toastShown(InvoiceRepository::thereAreNoOfflineInvoices));
        QCOMPARE(storedWith(number), 1);
        for (const auto &sale : server().data("invoices"))
            if (sale.value("invoice_no", std::string()) == number.toStdString())
                QCOMPARE(h(sale["total"]), due);
    }

    // A queued sale the back office refuses at upload is put in front of the
    // cashier with its reason and goes once sent again.
    void refusedSaleIsShownAndSentAgain()
    {
        startAndSignIn(false);
        server().failNext(QStringLiteral("POST"), InvoiceRepository::invoicePath,
                          BackOffice::Fault{BackOffice::Fault::Kind::Drop}, 100);
        sellOne(QStringLiteral("6280000010023"));
        quickPayCash();
        QTRY_COMPARE_WITH_TIMEOUT(InvoiceRepository().getCachedInvoices().size(), 1, 30000);
        const QString number = InvoiceRepository().getCachedInvoices().first().invoiceNo.value_or(QString());
        server().clearFaults();
        BackOffice::Fault refusal{BackOffice::Fault::Kind::Status, 422, {{"message", "The shift of this sale is closed"}}};
        server().failNext(QStringLiteral("POST"), InvoiceRepository::syncPath, refusal);

        QTest::mouseClick(s->find<MyAppBar>()->syncButton(), Qt::LeftButton);
        QTableView *table = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((table = qobject_cast<QTableView *>(dialogNamed("refusedInvoicesTable"))), 20000);
        QCOMPARE(table->model()->rowCount(), 1);
        QVERIFY(!s->toastShown(InvoiceRepository::invoicesUploaded)); // nothing went up
        QCOMPARE(table->model()->index(0, 0).data().toString(), number);
        QCOMPARE(table->model()->index(0, 3).data().toString(), QStringLiteral("The shift of this sale is closed"));
        QCOMPARE(table->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Reason"));
        QCOMPARE(storedWith(number), 0);
        QTest::qWait(600); // the dialog's slide-in has ended
        s->saveShot("refused-sales-en");

        table->selectRow(0);
        qobject_cast<AppButton *>(dialogNamed("retrySelected"))->tap();
        QTRY_COMPARE_WITH_TIMEOUT(storedWith(number), 1, 20000);
        QTRY_VERIFY(dialogNamed("noRefusedInvoices"));
        QVERIFY(InvoiceRepository().getRefusedInvoices().isEmpty());
        QVERIFY(InvoiceRepository().getCachedInvoices().isEmpty());
    }
};

QTEST_MAIN(TestPayingE2E)
#include "tst_paying_e2e_xvfb.moc"
