#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

#include "../signin/signin_fixture.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/products/products_cubit.h"
#include "core/cubit/language/language_cubit.h"
#include "core/cubit/theme/theme_cubit.h"
#include "core/repository/settings_repository.h"
#include "core/utils/multi_window_service.h"
#include "ui/screens/auth/login/login_screen.h"
#include "ui/screens/auth/login/widgets/login_button.h"
#include "ui/screens/auth/login/widgets/login_field.h"
#include "ui/screens/auth/login/widgets/login_form_field.h"
#include "ui/screens/home/home_bloc_provider.h"
#include "ui/screens/home/home_body.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/home/open_shift/open_shift.h"
#include "ui/widgets/app_button.h"

// The cashier's road in the real window on a real X server, against the
// local back office over TLS: sign in through the form, open the shift,
// sell by every input road, and the customer display (a second process)
// receives the cart.
class TestSellingE2E : public QObject
{
    Q_OBJECT
    std::unique_ptr<SignInFixture> fx;

    template <typename T>
    T *find() const
    {
        return fx->navigator()->findChild<T *>();
    }
    HomeScreen *home() const { return find<HomeScreen>(); }
    InvoiceCubit *cart() const { return home()->holders()->invoiceCubit(); }
    ProductsCubit *catalogue() const { return home()->holders()->productsCubit(); }

    void type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // A keyboard-wedge scanner: the whole code at machine speed, then Enter,
    // into whatever holds the focus.
    void scan(const QString &code)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : home()->window();
        QTest::keyClicks(target, code);
        QTest::keyClick(target, Qt::Key_Return);
    }
    void saveShot(const QString &name)
    {
        const QByteArray dir = qgetenv("ZORVI_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(QString::fromLocal8Bit(dir));
        QCoreApplication::processEvents();
        QVERIFY(fx->app->window()->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png"));
    }

    // Signs in through the form and opens the shift through its dialog.
    void signInAndOpenShift()
    {
        LoginFields *form = find<LoginScreen>()->fields();
        type(form->emailField()->edit(), SignInFixture::demoEmail);
        type(form->passwordField()->edit(), SignInFixture::demoPassword);
        form->loginButton()->button()->tap();
        QTRY_VERIFY_WITH_TIMEOUT(find<OpenShiftDialog>(), 20000);
        type(find<OpenShiftDialog>()->amountField(), "150");
        find<OpenShiftDialog>()->confirmButton()->tap();
        QTRY_VERIFY_WITH_TIMEOUT(!find<OpenShiftDialog>(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(fx->routes(), QStringList{"/HomeScreen"}, 20000);
        QVERIFY(HomeScreen::userHasShift());
        // Start-up data, customers and the catalogue arrive from the back office.
        QTRY_VERIFY_WITH_TIMEOUT(home()->holders()->payCubit()->initData().has_value(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!cart()->customers().isEmpty(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(catalogue()->products().size() >= 199, 20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString exe = qEnvironmentVariable("ZORVI_POS_EXE");
        QVERIFY2(QFileInfo(exe).isExecutable(), "ZORVI_POS_EXE must name the program");
        MultiWindowService::setProgram(exe);
    }
    void init()
    {
        fx = std::make_unique<SignInFixture>();
        // The demo cashier arrives without an open shift.
        fx->server().data("users")[0]["shift_id"] = nullptr;
    }
    void cleanup()
    {
        if (CustomerWindow *w = MultiWindowService::customerWindow())
            w->close();
        fx.reset();
    }

    void sellByEveryRoad()
    {
        QVERIFY(SettingsRepository().saveCustomerPOV(true));
        fx->startApp("/LoginScreen", "en", QSize(1100, 600));
        signInAndOpenShift();
        QTRY_VERIFY_WITH_TIMEOUT(MultiWindowService::hasDisplayWindow(), 20000);

        // By typed barcode burst, wherever the focus is.
        scan("6280000010016");
        QTRY_COMPARE(cart()->selectedProducts().size(), 1);
        QCOMPARE(cart()->selectedProducts().first().id, std::optional<qint64>(1001));

        // By a price label of the scale: prefix 27, item 20001, 6.50 riyals.
        scan("272000100650" + QStringLiteral("7"));
        QTRY_COMPARE(cart()->selectedProducts().size(), 2);

        // The display process took the cart as it stands.
        QCOMPARE(await(MultiWindowService::emitModel(cart()->customerDisplayModel()), 15000),
                 MultiWindowService::successReply);
        saveShot("selling-en-light-1100x600");
    }
};

QTEST_MAIN(TestSellingE2E)
#include "tst_selling_e2e_xvfb.moc"
