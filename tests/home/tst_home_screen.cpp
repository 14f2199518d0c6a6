#include <QLabel>
#include <QTableView>
#include <QTest>

#include "../queue/queue_test_support.h"
#include "../signin/signin_fixture.h"
#include "core/cubit/auth/login/login_cubit.h"
#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/products/products_cubit.h"
#include "core/helpers/web_socket_helper/web_socket_helper.h"
#include "core/repository/init_data_repository.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/storage_keys.h"
#include "ui/screens/home/app_bar/app_bar_action.h"
#include "ui/screens/home/app_bar/app_bar_icon.h"
#include "ui/screens/home/app_bar/my_app_bar.h"
#include "ui/screens/home/app_bar/profile_popup.h"
#include "ui/screens/home/drawer/drawer_item.h"
#include "ui/screens/home/drawer/my_drawer.h"
#include "ui/screens/home/home_bloc_provider.h"
#include "ui/screens/home/home_body.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/home/widgets/shortcut_host.h"
#include "core/model/invoice/pending_invoice.h"
#include "core/utils/app_localizations.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/alert_dialog.h"
#include "ui/widgets/dialog/dialog_frame.h"
#include "ui/widgets/dialog/dialog_message.h"
#include "ui/widgets/floating_bar.h"
#include "ui/widgets/no_access_dialog.h"
#include "../feedback/feedback_fixture.h"
#include "core/session/session.h"

// The home screen as the signed-in cashier meets it (offscreen, against the
// TLS back office): its holders, the key bindings, the app bar's upload
// button and the profile menu's sign-out.
class TestHomeScreen : public QObject
{
    Q_OBJECT
    std::unique_ptr<SignInFixture> fx;

    LoginCubit *login() const { return BlocProvider::of<LoginCubit>(fx->navigator()); }
    HomeScreen *home() const { return fx->navigator()->findChild<HomeScreen *>(); }
    InvoiceCubit *cart() const { return home()->holders()->invoiceCubit(); }

    void openHome()
    {
        fx->startApp();
        QVERIFY(await(login()->login(fx->navigator()->currentPage(),
                                     LoginDTO{SignInFixture::demoEmail, SignInFixture::demoPassword})));
        fx->navigator()->pushReplacementNamed("/HomeScreen");
        QVERIFY(home());
        // The start-up data and the customers load as the holders are created.
        QTRY_VERIFY_WITH_TIMEOUT(home()->holders()->payCubit()->initData().has_value(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!cart()->customers().isEmpty(), 15000);
    }
    Product product(double price)
    {
        return Product::fromJson(Json{{"id", 7000 + int(price)}, {"en_name", "Tea"}, {"price", price},
                                      {"available_count", 100}});
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(home()->homeBody()->shortcutHost(), key, modifiers);
    }

private Q_SLOTS:
    void init() { fx = std::make_unique<SignInFixture>(); }
    void cleanup() { fx.reset(); }

    void holdersAndSalesLayout()
    {
        openHome();
        auto *holders = home()->holders();
        QVERIFY(holders->productsCubit() && holders->drawerCubit() && holders->unitCubit());
        QCOMPARE(home()->currentBody(), static_cast<QWidget *>(home()->homeBody()));
        QVERIFY(home()->homeBody()->invoicePanel()->isVisibleTo(home()));
        QVERIFY(home()->homeBody()->productsPane()->isVisibleTo(home()));
        // The logo brings the sales screen back from another body.
        QVERIFY(holders->drawerCubit()->changeScreen(DrawerCubit::changePasswordScreen, 8));
        QVERIFY(home()->currentBody() != home()->homeBody());
        QVERIFY(holders->drawerCubit()->changeScreen(DrawerCubit::homeBodyScreen, 0));
        QCOMPARE(home()->currentBody(), static_cast<QWidget *>(home()->homeBody()));
    }

    void keyBindingsDriveTheLastLine()
    {
        openHome();
        // With an empty cart plus and minus change nothing.
        press(Qt::Key_Plus);
        press(Qt::Key_Minus, Qt::KeypadModifier);
        QVERIFY(cart()->selectedProducts().isEmpty());

        await(cart()->selectProduct(product(10)));
        await(cart()->selectProduct(product(4)));
        QCOMPARE(cart()->selectedProducts().size(), 2);
        press(Qt::Key_Plus);
        press(Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(cart()->counters().last(), 3.0);
        QCOMPARE(cart()->counters().first(), 1.0);
        press(Qt::Key_Minus);
        QCOMPARE(cart()->counters().last(), 2.0);

        // F1 toggles the help with every binding; F10 clears the cart.
        ShortcutHost *host = home()->homeBody()->shortcutHost();
        press(Qt::Key_F1);
        QVERIFY(host->helpShown());
        press(Qt::Key_F1);
        QVERIFY(!host->helpShown());
        press(Qt::Key_F10);
        QVERIFY(cart()->selectedProducts().isEmpty());
    }

    void guardedScreensFailClosed()
    {
        openHome();
        DrawerCubit *drawer = home()->holders()->drawerCubit();
        // Without start-up data nobody's rights are known: the guarded screens stay shut.
        fx->session.setInit(std::nullopt);
        fx->shown.clear();
        QVERIFY(!drawer->changeScreen(DrawerCubit::addCustomerScreen, 10));
        QVERIFY(!drawer->changeScreen(DrawerCubit::addProductScreen, 6));
        QVERIFY(!drawer->changeScreen(DrawerCubit::addExpensesScreen, 7));
        QCOMPARE(drawer->screenIndex(), int(DrawerCubit::homeBodyScreen));
    }

    // "Update data" from the no-access dialog of a screen without the drawer
    // reloads through the payment holder: a holder gone before the start-up
    // data's reply (signed out meanwhile) is neither read nor reported on.
    void noAccessUpdateOutlivedByItsHolder()
    {
        fx->startApp();
        QVERIFY(await(login()->login(fx->navigator()->currentPage(),
                                     LoginDTO{SignInFixture::demoEmail, SignInFixture::demoPassword})));
        auto pay = std::make_unique<PayCubit>(fx->session);
        auto *screen = new ProviderPage({pay.get()});
        fx->navigator()->push(std::make_unique<Route>(RouteSettings{}, [screen] { return screen; }));
        fx->server().failNext(QStringLiteral("GET"), QStringLiteral("/app/init-data"),
                              BackOffice::Fault{.kind = BackOffice::Fault::Kind::Stall, .status = 0, .body = {}});
        noAccessDialog(screen)->confirmButton()->tap();
        QTest::qWait(300);
        pay.reset();
        fx->shown.clear();
        fx->server().goDown(); // the stalled request fails now
        QTest::qWait(2000);
        QVERIFY(fx->shown.isEmpty());
    }

    // The app bar's "Update data" asks for the start-up data once a press,
    // and says "Data updated" only once every load it started has answered:
    // while one is held its button still turns, takes no press, and nothing
    // is said; one the back office refuses is told, never "Data updated".
    void updateDataLoadsOnceAndEndsWithItsLoads()
    {
        openHome();
        using Fault = BackOffice::Fault;
        const QString initPath = QStringLiteral("/app/init-data");
        const QString charitiesPath = QStringLiteral("/api/charities-selection");
        AppBarAction *update = home()->appBar()->action(1);
        QVERIFY(update);
        const auto asked = [&] { return fx->server().requestsTo(initPath).size(); };
        const auto updated = [&] { return fx->shownOf("toast").count(QStringLiteral("data_updated")); };
        const auto ended = [&] { waitUntil([&] { return !update->busy(); }, "\"Update data\" to end"); };

        // A second request for the start-up data, were the press to send
        // one, is held: the press ends only when nothing it asked is out.
        fx->server().failNext(QStringLiteral("GET"), initPath, Fault{.kind = Fault::Kind::Hold}, 1, 1);
        qsizetype before = asked();
        update->tap();
        QVERIFY(update->busy());
        ended();
        QVERIFY2(fx->server().heldCount() == 0, "\"Update data\" ended with a load of the start-up data still out");
        QCOMPARE(asked(), before + 1);
        QCOMPARE(updated(), 1);
        fx->server().clearFaults();

        // Its one load held, then the charities: the press waits for each.
        for (const QString &path : {initPath, charitiesPath}) {
            fx->server().failNext(QStringLiteral("GET"), path, Fault{.kind = Fault::Kind::Hold});
            before = asked();
            const qsizetype saidBefore = updated();
            update->tap();
            waitUntil([&] { return fx->server().heldCount() == 1; }, path + QStringLiteral(" asked for"));
            QVERIFY(update->busy());
            QVERIFY2(!update->isEnabled(), "\"Update data\" looks ready while its load is out");
            QCOMPARE(updated(), saidBefore);
            QCOMPARE(fx->server().releaseHeld(), 1);
            ended();
            QVERIFY(update->isEnabled());
            QCOMPARE(updated(), saidBefore + 1);
            QCOMPARE(asked(), before + 1);
        }

        // Refused: the cashier is told why, and nothing says it was updated.
        fx->server().failNext(QStringLiteral("GET"), initPath,
                              Fault{.kind = Fault::Kind::Status, .status = 500, .body = {{"message", "boom"}}});
        fx->shown.clear();
        before = asked();
        update->tap();
        ended();
        QCOMPARE(asked(), before + 1);
        QCOMPARE(updated(), 0);
        bool told = false;
        for (const DialogFrame *d : fx->app->window()->findChildren<DialogFrame *>())
            told = told || d->isVisible();
        QVERIFY2(told, "the refused start-up data was not told");
    }

    void uploadButtonShowsAndEmptiesTheQueue()
    {
        openHome();
        MyAppBar *bar = home()->appBar();
        QCOMPARE(bar->queueCount(), 0);
        // Two sales queued while the network was away.
        QVERIFY(InvoiceRepository(fx->session).saveInvoices(queue_test::sale(901)));
        QVERIFY(InvoiceRepository(fx->session).saveInvoices(queue_test::sale(902)));
        fx->setOnline(true);
        QCOMPARE(bar->queueCount(), 2);
        bar->syncButton()->tap();
        QTRY_COMPARE_WITH_TIMEOUT(bar->queueCount(), 0, 15000);
        QCOMPARE(fx->server().requestsTo(InvoiceRepository::syncPath).size(), 1);
        // An empty queue sends nothing.
        bar->syncButton()->tap();
        QTest::qWait(200);
        QCOMPARE(fx->server().requestsTo(InvoiceRepository::syncPath).size(), 1);
    }

    // A queue that cannot be read is never shown as empty: sales may wait in it.
    void unreadableQueueIsNeverCountedAsEmpty()
    {
        openHome();
        MyAppBar *bar = home()->appBar();
        auto *shown = bar->findChild<QLabel *>(QStringLiteral("queueCount"));
        QVERIFY(shown);
        QVERIFY(InvoiceRepository(fx->session).saveInvoices(queue_test::sale(901)));
        // A row that is no sale (its bytes changed on the disk since).
        QVERIFY(fx->store.appendToList(StorageKeys::invoice, QStringLiteral("\"Z\\u0001ZZZ\"")));
        bar->refreshQueueCount();
        QCOMPARE(shown->text(), QStringLiteral("?"));
        // The drawer's offline list says the queue cannot be read, and shows no list.
        home()->openDrawer();
        QVERIFY(home()->drawer() && home()->drawer()->item(MyDrawer::offlineInvoices));
        home()->drawer()->item(MyDrawer::offlineInvoices)->tap();
        const QString unreadable = LocaleEx::tr(QStringLiteral("offlineQueueUnreadable"));
        const auto told = [&] {
            for (const FloatingBar *notice : fx->app->window()->findChildren<FloatingBar *>())
                if (notice->isVisible() && notice->text() == unreadable)
                    return true;
            return false;
        };
        QTRY_VERIFY(told());
        for (const DialogFrame *d : fx->app->window()->findChildren<DialogFrame *>())
            QVERIFY2(!d->isVisible(), qPrintable(QStringLiteral("a dialog opened: ") + d->objectName()));
    }

    // A refused sale sent again while the back office is away waits in the
    // queue again: the app bar counts it at once, not after the next sale.
    void sentAgainWhileAwayIsCountedAtOnce()
    {
        openHome();
        auto *shown = home()->appBar()->findChild<QLabel *>(QStringLiteral("queueCount"));
        QVERIFY(shown);
        QVERIFY(InvoiceRepository(fx->session).saveInvoices(queue_test::sale(901)));
        fx->setOnline(true);
        QCOMPARE(shown->text(), QStringLiteral("1"));
        fx->server().failNext(QStringLiteral("POST"), InvoiceRepository::syncPath,
                              BackOffice::Fault{.kind = BackOffice::Fault::Kind::Status,
                                                .status = 422,
                                                .body = {{"message", "The shift of this sale is closed"}}});
        home()->appBar()->syncButton()->tap();
        // The refused sale is put in front of the cashier; nothing waits.
        QWidget *window = fx->app->window();
        QTableView *table = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((table = window->findChild<QTableView *>(QStringLiteral("refusedInvoicesTable")))
                                     && table->isVisible(),
                                 15000);
        QCOMPARE(table->model()->rowCount(), 1);
        QCOMPARE(shown->text(), QStringLiteral("0"));

        fx->server().goDown();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 0)).center());
        auto *retry = window->findChild<AppButton *>(QStringLiteral("retrySelected"));
        QVERIFY(retry && retry->isVisible());
        QTest::mouseClick(retry->box(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(shown->text(), QStringLiteral("1"), 15000);
        QCOMPARE(table->model()->rowCount(), 0);
        QCOMPARE(InvoiceRepository(fx->session).getCachedInvoices().size(), 1);
    }

    // Sign-out asks first, saying how many parked carts it deletes and how
    // many sales still wait for upload; "cancel" stays, "yes" signs out.
    void profileMenuSignsOutAndClosesTheChannel()
    {
        openHome();
        PendingInvoice parked;
        parked.customer = Customer::fromJson(Json{{"id", 3}});
        parked.products = {Product::fromJson(Json::parse(R"({"id": 1, "price": 10})"))};
        parked.counters = {1.0};
        parked.total = "10.00";
        parked.date = QStringLiteral("2026-01-02 10:00:00.000");
        QVERIFY(InvoiceRepository(fx->session).savePendingInvoices(parked));
        QVERIFY(InvoiceRepository(fx->session).saveInvoices(queue_test::sale(901)));
        QVERIFY(InvoiceRepository(fx->session).saveInvoices(queue_test::sale(902)));
        const auto question = [this]() -> AppAlertDialog * {
            for (AppAlertDialog *d : fx->app->window()->findChildren<AppAlertDialog *>())
                if (d->isVisible() && d->confirmButton() && d->cancelButton())
                    return d;
            return nullptr;
        };
        const QString text = LocaleEx::tr(QStringLiteral("signOutConfirm")).arg(QStringLiteral("1"), QStringLiteral("2"));
        // The question is the dialog's wrapped message.
        const auto asked = [&] {
            for (DialogMessage *m : fx->app->window()->findChildren<DialogMessage *>())
                if (m->isVisible() && m->text() == text)
                    return true;
            return false;
        };

        home()->appBar()->profileMenu()->logout();
        QTRY_VERIFY(question());
        QTRY_VERIFY(asked());
        question()->cancelButton()->tap();
        QTRY_VERIFY(!question());
        QCOMPARE(fx->routes(), QStringList{"/HomeScreen"});
        QCOMPARE(InvoiceRepository(fx->session).getPendingInvoices().size(), 1);

        home()->appBar()->profileMenu()->logout();
        QTRY_VERIFY(question());
        question()->confirmButton()->tap();
        // Sign-in, with the notice that the queued sales are kept over it.
        QTRY_COMPARE_WITH_TIMEOUT(fx->routes().value(0), QStringLiteral("/LoginScreen"), 15000);
        QVERIFY(!WebSocketHelper::isConnected());
        QCOMPARE(InvoiceRepository(fx->session).getCachedInvoices().size(), 2); // still queued
    }
};

QTEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
