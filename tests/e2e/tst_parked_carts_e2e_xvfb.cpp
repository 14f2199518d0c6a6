#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include "awaiting.h"
#include "pos_session.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/products/products_cubit.h"
#include "core/pricing/money.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/init_data_repository.h"
#include "ui/screens/auth/login/login_screen.h"
#include "ui/screens/auth/login/widgets/login_button.h"
#include "ui/screens/auth/login/widgets/login_field.h"
#include "ui/screens/auth/login/widgets/login_form_field.h"
#include "ui/screens/home/body/invoice/invoice.h"
#include "ui/screens/home/body/invoice/pay_segment.h"
#include "ui/screens/home/body/invoice/pop_ups/pending_invoices_model.h"
#include "ui/screens/home/body/invoice/pop_ups/pending_invoices_pop_up.h"
#include "ui/screens/home/drawer_screens/printers/printers.h"
#include "ui/screens/home/home_bloc_provider.h"
#include "ui/screens/home/home_body.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/home/open_shift/open_shift.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/alert_dialog.h"
#include "ui/widgets/dialog/checkout_button.h"
#include "ui/widgets/floating_bar.h"

// Parked carts in the real window: the cashier parks two carts from the pay
// bar, the program starts again (only the disk remains), one parked cart is
// restored and paid, the other deleted. The sale the back office receives
// is what the live cart showed before it was parked.
class TestParkedCartsE2E : public QObject
{
    Q_OBJECT
    std::unique_ptr<PosSession> s;

    void saveShot(const QString &name)
    {
        s->saveShot(name);
    }

    // A named customer and some products scanned, parked through the pay
    // bar and its question, and said so by a notice of its own (the last
    // park's may still be on its way out). Returns the total the panel
    // showed, once it shows what the price tags make of the cart.
    QString parkCart(const QString &customer, const QStringList &barcodes)
    {
        s->chooseCustomer(customer);
        reckoner::Cart expected;
        expected.customerRate(reckoner::customerRate(customer));
        for (const QString &code : barcodes) {
            const qsizetype before = s->shownLineCount();
            expected.add(code);
            [&] { ACT(s->scan(code)); }();
            [&] { QVERIFY(waitUntil([&] { return s->shownLineCount() == before + 1; },
                                    "s->shownLineCount() == before + 1")); }();
        }
        [&] { QVERIFY(waitUntil([&] { return s->shownSummary() == PosSession::summaryOf(expected.figures()); },
                                "s->shownSummary() == PosSession::summaryOf(expected.figures())")); }();
        const QString shown = s->shownSummary().value(3);
        const PosSession::Notices before = s->shownNotices();
        [&] { ACT(s->click(s->tr("suspendInvoice"), QAccessible::Button)); }();
        [&] { ACT(s->click(s->tr("yes"), QAccessible::Button)); }();
        [&] { QVERIFY(waitUntil([&] { return s->cartShownEmpty(); }, "s->cartShownEmpty()")); }();
        [&] { QVERIFY(waitUntil([&] { return s->toastShown(QStringLiteral("invoiceSuspended"), before); },
                                "s->toastShown(QStringLiteral(\"invoiceSuspended\"), before)")); }();
        return shown;
    }

    PendingInvoicesPopUp *openPending()
    {
        [&] { ACT(s->click(s->tr("pendingInvoice"), QAccessible::Button)); }();
        PendingInvoicesPopUp *popUp = nullptr;
        [&] { QVERIFY(waitUntil([&] { return (popUp = s->openDialog<PendingInvoicesPopUp>()); },
                                "(popUp = s->openDialog<PendingInvoicesPopUp>())")); }();
        return popUp;
    }
    // The restore or remove mark of a parked cart's row.
    void clickZone(PendingInvoicesPopUp *popUp, int row, PendingInvoiceDelegate::Zone zone)
    {
        [&] { QVERIFY(waitUntil([&] { return popUp->model()->rowCount() > row; },
                                "popUp->model()->rowCount() > row")); }();
        ACT(s->clickAt(popUp->view()->viewport(), popUp->zoneRect(row, zone).center()));
    }
    void signIn(bool openShift, const QString &language)
    {
        s->start("/LoginScreen", language, QSize(1100, 600));
        s->signIn(openShift);
    }

private Q_SLOTS:
    void init()
    {
        s = std::make_unique<PosSession>();
        s->fx->server().data("users")[0]["shift_id"] = nullptr;
    }
    void cleanup() { s.reset(); }

    // Both languages at the smallest size.
    void parkRestartRestorePayDelete_data()
    {
        bothLanguages();
    }
    void parkRestartRestorePayDelete()
    {
        QFETCH(QString, language);
        SignInFixture *fx = s->fx.get();
        signIn(true, language);
        const QString first = parkCart(QStringLiteral("Mohammed Alotaibi"),
                                       {QStringLiteral("6280000010016"), QStringLiteral("6280000010023"),
                                        QStringLiteral("6280000010030")});
        const QString second = parkCart(QStringLiteral("Sara Alqahtani"), {QStringLiteral("6280000011235")});
        // Mineral Water Small 19.01 (15 % in it: tax 2.48), Orange Juice
        // Medium 4.17 (tax 0.69), Apple Juice Large 4.52 + 15 %: 5.20;
        // Oranges Large with Sara's 5 %: 30.40.
        QCOMPARE(first, QStringLiteral("28.38"));
        QCOMPARE(second, QStringLiteral("30.40"));

        // The program ends and starts again; only what is on disk remains,
        // and the cashier signs in through the form.
        fx->endProgram();
        signIn(false, language);

        PendingInvoicesPopUp *popUp = openPending();
        QCOMPARE(popUp->model()->rowCount(), 2);
        QCOMPARE(popUp->model()->index(0).data(PendingInvoicesModel::TotalRole).toString(), first);
        QCOMPARE(popUp->model()->index(1).data(PendingInvoicesModel::TotalRole).toString(), second);
        saveShot(QStringLiteral("pending-invoices-%1-dark").arg(language));

        // Restore the first and pay it.
        clickZone(popUp, 0, PendingInvoiceDelegate::Zone::Restore);
        QVERIFY(waitUntil([&] { return !s->openDialog<PendingInvoicesPopUp>(); },
                          "!s->openDialog<PendingInvoicesPopUp>()"));
        QVERIFY(waitUntil([&] { return s->shownLineCount() == 3; }, "s->shownLineCount() == 3"));
        QStringList codes;
        for (const QStringList &row : s->shownLines())
            codes << row.value(invoice_panel::CartModel::BarcodeColumn);
        QCOMPARE(codes, (QStringList{"6280000010030", "6280000010023", "6280000010016"}));
        QVERIFY(waitUntil([&] { return s->shownSummary() == (QStringList{"24.53", "0.00", "3.85", "28.38"}); },
                          "s->shownSummary() == (QStringList{\"24.53\", \"0.00\", \"3.85\", \"28.38\"})"));
        QCOMPARE(s->shownCustomer(), s->customerName(QStringLiteral("Mohammed Alotaibi")));

        ACT(s->click(s->tr("pay"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->openDialog<AppAlertDialog>() && s->openDialog<AppAlertDialog>()->checkoutButton(); },
                          "s->openDialog<AppAlertDialog>() && s->openDialog<AppAlertDialog>()->checkoutButton()"));
        ACT(s->click(s->tr("pay"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return fx->server().requestsTo(InvoiceRepository::invoicePath).size() == 1; },
                          "fx->server().requestsTo(InvoiceRepository::invoicePath).size() == 1"));
        const Json &sales = fx->server().data("invoices");
        QVERIFY(!sales.empty());
        const Json &sale = sales.back();
        QCOMPARE(Money::text2(sale["total"].get<double>()), QStringLiteral("28.38"));
        QCOMPARE(Money::text2(sale["tax"].get<double>()), QStringLiteral("3.85"));
        QVERIFY(waitUntil([&] { return s->cartShownEmpty(); }, "s->cartShownEmpty()"));
        // No printer is chosen on this till: the sale asks for one; the cashier prints nothing.
        QVERIFY(waitUntil([&] { return s->openDialog<Printers>(); }, "s->openDialog<Printers>()"));
        ACT(s->click(s->tr("cancel"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return !s->openDialog<Printers>(); }, "!s->openDialog<Printers>()"));

        // Delete the other: it leaves the disk.
        popUp = openPending();
        QCOMPARE(popUp->model()->rowCount(), 1);
        clickZone(popUp, 0, PendingInvoiceDelegate::Zone::Remove);
        QVERIFY(waitUntil([&] { return s->toastShown(QStringLiteral("invoiceDeleted")); },
                          "s->toastShown(QStringLiteral(\"invoiceDeleted\"))"));
        QVERIFY(waitUntil([&] { return !s->openDialog<PendingInvoicesPopUp>(); },
                          "!s->openDialog<PendingInvoicesPopUp>()"));
        QVERIFY(s->cartShownEmpty());
        // Nothing is parked any more, and the one sale is at the back office.
        s->signOut(0, 0);
        QCOMPARE(fx->server().requestsTo(InvoiceRepository::invoicePath).size(), 1);
    }
};

QTEST_MAIN(TestParkedCartsE2E)
#include "tst_parked_carts_e2e_xvfb.moc"
