#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include "../signin/signin_fixture.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/products/products_cubit.h"
#include "core/helpers/money.h"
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
    std::unique_ptr<SignInFixture> fx;

    template <typename T>
    T *find() const
    {
        return fx->navigator()->findChild<T *>();
    }
    template <typename T>
    T *openDialog() const
    {
        for (T *w : fx->app->window()->findChildren<T *>())
            if (w->isVisible())
                return w;
        return nullptr;
    }
    HomeScreen *home() const { return find<HomeScreen>(); }
    InvoiceCubit *cart() const { return home()->holders()->invoiceCubit(); }
    invoice_panel::Invoice *panel() const
    {
        return qobject_cast<invoice_panel::Invoice *>(home()->homeBody()->invoicePanel());
    }
    void type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    bool toastShown(const QString &key) const
    {
        const QString text = AppText::translate(fx->app.get(), key);
        for (const FloatingBar *bar : fx->app->window()->findChildren<FloatingBar *>())
            if (bar->text() == text)
                return true;
        return false;
    }
    void saveShot(const QString &name)
    {
        const QByteArray dir = qgetenv("ZORVI_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(QString::fromLocal8Bit(dir));
        QTest::qWait(400); // the dialog's card slides in
        QVERIFY(fx->app->window()->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png"));
    }

    void signIn(bool openShift)
    {
        LoginFields *form = find<LoginScreen>()->fields();
        type(form->emailField()->edit(), SignInFixture::demoEmail);
        type(form->passwordField()->edit(), SignInFixture::demoPassword);
        form->loginButton()->button()->tap();
        if (openShift) {
            QTRY_VERIFY_WITH_TIMEOUT(find<OpenShiftDialog>(), 60000);
            type(find<OpenShiftDialog>()->amountField(), "150");
            find<OpenShiftDialog>()->confirmButton()->tap();
            QTRY_VERIFY_WITH_TIMEOUT(!find<OpenShiftDialog>(), 60000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(fx->routes(), QStringList{"/HomeScreen"}, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(home()->holders()->payCubit()->initData().has_value(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(cart()->customers().size() >= 3, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(home()->holders()->productsCubit()->catalogue().size() >= 199, 60000);
    }

    // A named customer and some taxed products from the catalogue, parked
    // through the pay bar and its question. Returns the total shown.
    QString parkCart(int customer, const QList<int> &products)
    {
        cart()->selectCustomer(cart()->customers()[customer], false);
        // Plain products only: no options, no price to ask for, not made to measure.
        QList<Product> plain;
        for (const Product &p : home()->holders()->productsCubit()->catalogue().toList())
            if (p.extras.isEmpty() && p.price() > 0 && p.typeId != Product::madeToMeasureType &&
                p.availableCount > 5)
                plain.append(p);
        for (int p : products)
            await(cart()->selectProduct(plain.value(p)), 10000);
        const QString shown = cart()->total();
        panel()->payBar()->suspendSegment()->tap();
        AppAlertDialog *question = nullptr;
        [&] { QTRY_VERIFY_WITH_TIMEOUT((question = openDialog<AppAlertDialog>()) && question->confirmButton(), 10000); }();
        QTest::mouseClick(question->confirmButton()->box(), Qt::LeftButton);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(cart()->selectedProducts().isEmpty(), 10000); }();
        return shown;
    }

    PendingInvoicesPopUp *openPending()
    {
        panel()->payBar()->pendingSegment()->tap();
        PendingInvoicesPopUp *popUp = nullptr;
        [&] { QTRY_VERIFY_WITH_TIMEOUT((popUp = openDialog<PendingInvoicesPopUp>()), 10000); }();
        return popUp;
    }
    void clickZone(PendingInvoicesPopUp *popUp, int row, PendingInvoiceDelegate::Zone zone)
    {
        QTest::mouseClick(popUp->view()->viewport(), Qt::LeftButton, {}, popUp->zoneRect(row, zone).center());
    }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<SignInFixture>();
        fx->server().data("users")[0]["shift_id"] = nullptr;
    }
    void cleanup() { fx.reset(); }

    void parkRestartRestorePayDelete()
    {
        fx->startApp("/LoginScreen", "en", QSize(1100, 600));
        signIn(true);
        const QString first = parkCart(1, {0, 1, 2});
        const QString second = parkCart(2, {3});
        QTRY_VERIFY(toastShown(QStringLiteral("invoiceSuspended")));
        QCOMPARE(InvoiceRepository().getPendingInvoices().size(), 2);

        // The program ends; only what is on disk remains.
        fx->app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppLocalStorage::close();
        AppGlobals::currentUser.reset();
        InitDataRepository::setCurrent(std::nullopt);
        await(fx->auth.removeToken());
        QVERIFY(AppLocalStorage::init());
        fx->startApp("/LoginScreen", "en", QSize(1100, 600));
        signIn(false);

        PendingInvoicesPopUp *popUp = openPending();
        QCOMPARE(popUp->model()->rowCount(), 2);
        QCOMPARE(popUp->model()->index(0).data(PendingInvoicesModel::TotalRole).toString(), first);
        QCOMPARE(popUp->model()->index(1).data(PendingInvoicesModel::TotalRole).toString(), second);
        saveShot("pending-invoices-en-dark");

        // Restore the first and pay it.
        clickZone(popUp, 0, PendingInvoiceDelegate::Zone::Restore);
        QTRY_VERIFY_WITH_TIMEOUT(!openDialog<PendingInvoicesPopUp>(), 10000);
        QTRY_COMPARE(cart()->selectedProducts().size(), 3);
        QCOMPARE(cart()->total(), first);
        QCOMPARE(cart()->selectedCustomer().id, cart()->customers()[1].id);
        QCOMPARE(InvoiceRepository().getPendingInvoices().size(), 1);
        const QString tax = cart()->tax();

        panel()->payBar()->paySegment()->tap();
        AppAlertDialog *payDialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((payDialog = openDialog<AppAlertDialog>()) && payDialog->checkoutButton(), 10000);
        payDialog->checkoutButton()->tap();
        QTRY_COMPARE_WITH_TIMEOUT(home()->holders()->payCubit()->state(), QStringLiteral("SaveInvoiceSuccess"), 60000);
        const Json &sales = fx->server().data("invoices");
        QVERIFY(!sales.empty());
        const Json &sale = sales.back();
        QCOMPARE(Money::text2(sale["total"].get<double>()), first);
        QCOMPARE(Money::text2(sale["tax"].get<double>()), tax);
        QTRY_VERIFY(cart()->selectedProducts().isEmpty());

        // Delete the other: it leaves the disk.
        popUp = openPending();
        QCOMPARE(popUp->model()->rowCount(), 1);
        clickZone(popUp, 0, PendingInvoiceDelegate::Zone::Remove);
        QTRY_VERIFY(toastShown(QStringLiteral("invoiceDeleted")));
        QTRY_VERIFY(!openDialog<PendingInvoicesPopUp>());
        QVERIFY(InvoiceRepository().getPendingInvoices().isEmpty());
        QVERIFY(cart()->selectedProducts().isEmpty());
    }
};

QTEST_MAIN(TestParkedCartsE2E)
#include "tst_parked_carts_e2e_xvfb.moc"
