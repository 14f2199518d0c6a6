#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "pos_session.h"
#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/invoice/print_request.h"
#include "core/cubit/home/products/products_cubit.h"
#include "core/cubit/language/language_cubit.h"
#include "core/cubit/theme/theme_cubit.h"
#include "core/helpers/money.h"
#include "core/repository/invoice_repository.h"
#include "ui/screens/home/app_bar/drawer_icon.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_form_field.h"
#include "ui/screens/home/drawer/drawer_item.h"
#include "ui/screens/home/drawer/my_drawer.h"
#include "ui/screens/home/drawer_screens/app_settings/app_settings_screen.h"
#include "ui/screens/home/drawer_screens/invoice_settings/invoice_settings_screen.h"
#include "ui/screens/home/drawer_screens/invoices/invoice_list_model.h"
#include "ui/screens/home/drawer_screens/invoices/invoice_screen.h"
#include "ui/screens/home/drawer_screens/todays_sales/todays_sales.h"
#include "ui/screens/home/drawer_screens/widgets/pay_credit.h"
#include "ui/screens/home/drawer_screens/widgets/settings_item.h"
#include "ui/screens/home/home_bloc_provider.h"
#include "ui/screens/home/home_body.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/home/open_shift/open_shift.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/alert_dialog.h"
#include "ui/widgets/dialog/dialog_frame.h"
#include "ui/widgets/form_field.h"

// The back office of the day in the real window on a real X server, against
// the local back office over TLS: through the drawer the cashier changes a
// setting and sees it on the selling screen, finds a sale in the shift's
// list and reprints it, pays part of a customer's credit invoice and
// closes the shift. Screenshots of every screen, English and Arabic.
class TestBackOfficeE2E : public QObject
{
    Q_OBJECT
    std::unique_ptr<PosSession> s;
    SignInFixture *fx = nullptr;

    DrawerCubit *drawer() const { return s->home()->holders()->drawerCubit(); }

    void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); }
    void saveShot(const QString &name)
    {
        const QByteArray dir = qgetenv("ZORVI_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(QString::fromLocal8Bit(dir));
        QTest::qWait(250); // the dialogs slide in
        QVERIFY(fx->app->window()->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png"));
    }
    // Opens the drawer through its app-bar button and taps an entry.
    void drawerEntry(int index)
    {
        click(s->find<DrawerIcon>());
        QTRY_VERIFY(s->home()->drawer() && s->home()->drawer()->isOpen());
        click(s->home()->drawer()->item(index));
        QTRY_VERIFY(!s->home()->drawer()->isOpen());
    }
    void closeDialogs()
    {
        for (DialogFrame *f : fx->app->window()->findChildren<DialogFrame *>())
            f->close();
        QTRY_VERIFY(!s->openDialog<DialogFrame>());
    }
    double panelShare() const
    {
        HomeBody *body = s->home()->homeBody();
        return double(body->invoicePanel()->width()) / (body->invoicePanel()->width() + body->productsPane()->width());
    }

    void signInAndOpenShift()
    {
        s->signIn(true);
        // The payment holder has set itself up for the first sale.
        QTRY_VERIFY_WITH_TIMEOUT(!s->payment()->paymentMethods().isEmpty(), 60000);
    }

    // One paid sale of the new shift, through the checkout; its number.
    void sellOne(QString &number)
    {
        // A plain product: no options, a price, in stock, sold by the piece.
        const Product *plain = nullptr;
        const ProductCatalogue &all = s->home()->holders()->productsCubit()->catalogue();
        for (qsizetype i = 0; i < all.size(); ++i)
            if (const Product &p = all.at(i);
                p.extras.isEmpty() && p.price() > 0 && p.availableCount > 5 && p.typeId.value_or(1) == 1) {
                plain = &p;
                break;
            }
        QVERIFY(plain);
        await(s->cart()->selectProduct(*plain));
        await(s->payment()->init(s->home()->holders(), false));
        await(s->payment()->finishPayment(s->home()->holders(), false));
        QTRY_VERIFY_WITH_TIMEOUT(s->payment()->state() == QStringLiteral("SaveInvoiceSuccess") || s->payment()->lastSale(), 60000);
        closeDialogs();
        QVERIFY(s->payment()->lastSale());
        number = s->payment()->lastSale()->invoiceNo.value_or(QString());
    }

private Q_SLOTS:
    void init()
    {
        s = std::make_unique<PosSession>();
        fx = s->fx.get();
        fx->server().data("users")[0]["shift_id"] = nullptr;
    }
    void cleanup()
    {
        fx = nullptr;
        s.reset();
    }

    void walkTheDrawer_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    void walkTheDrawer()
    {
        QFETCH(QString, language);
        fx->startApp("/LoginScreen", language, QSize(1280, 720));
        signInAndOpenShift();

        // A setting changed in the drawer's app settings shows on the selling screen.
        const double before = panelShare();
        drawerEntry(MyDrawer::appSettings);
        auto *settings = qobject_cast<AppSettingsScreen *>(s->home()->currentBody());
        QVERIFY(settings);
        saveShot("back-office-app-settings-" + language);
        click(settings->item("fullPayMode")->button()->box());
        click(s->find<DrawerIcon>());
        QTRY_VERIFY(s->home()->drawer()->isOpen());
        saveShot("back-office-drawer-" + language);
        click(s->home()->drawer()->item(MyDrawer::homePage));
        QTRY_VERIFY(panelShare() > before + 0.2);

        // The receipt settings (reached through the holder: no drawer entry).
        QVERIFY(drawer()->changeScreen(DrawerCubit::invoiceSettingsScreen, 5));
        saveShot("back-office-invoice-settings-" + language);
        QVERIFY(drawer()->changeScreen(DrawerCubit::homeBodyScreen, 0));

        // A sale of the shift, found by search in the list and reprinted.
        QString number;
        sellOne(number);
        QVERIFY(!number.isEmpty());
        auto printed = std::make_shared<QList<PrintRequest>>();
        PayPrinting printing;
        printing.hasSelectedPrinter = [] { return true; };
        printing.printInvoice = [printed](const QWidget *, const PrintRequest &r) {
            *printed << r;
            return QtFuture::makeReadyFuture();
        };
        s->payment()->setPrinting(printing);
        drawerEntry(MyDrawer::offlineInvoices); // online: the shift's invoices
        InvoiceScreen *list = nullptr;
        QTRY_VERIFY((list = s->openDialog<InvoiceScreen>()));
        QTRY_VERIFY_WITH_TIMEOUT(list->model()->rowCount() >= 1, 60000);
        PosSession::type(list->searchField()->lineEdit(), number.right(4));
        QTRY_VERIFY(list->model()->shownCount() >= 1);
        QCOMPARE(list->model()->rowAt(0).invoiceNo, std::optional<QString>(number));
        saveShot("back-office-invoice-list-" + language);
        QTableView *table = list->view();
        click(table->viewport()); // focus
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(list->model()->index(0, InvoiceListModel::Print)).center());
        QTRY_COMPARE(printed->size(), 1);
        QCOMPARE((*printed)[0].invData->invoiceNo, std::optional<QString>(number));
        QTRY_VERIFY(!s->openDialog<InvoiceScreen>());

        // Part of a customer's credit invoice.
        drawerEntry(MyDrawer::customerCredit);
        QTRY_VERIFY((list = s->openDialog<InvoiceScreen>()));
        QTRY_VERIFY_WITH_TIMEOUT(list->model()->rowCount() >= 1, 60000);
        saveShot("back-office-customer-credit-" + language);
        const CreditInvoice row = list->model()->rowAt(0);
        table = list->view();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(list->model()->index(0, InvoiceListModel::Pay)).center());
        PayCredit *form = nullptr;
        QTRY_VERIFY((form = s->openDialog<PayCredit>()));
        PosSession::type(form->cashField()->lineEdit(), "10");
        saveShot("back-office-credit-payment-" + language);
        click(form->finishButton()->box());
        QTRY_VERIFY_WITH_TIMEOUT(!s->openDialog<PayCredit>(), 60000);
        const auto posts = fx->server().requestsTo(InvoiceRepository::payCreditPath);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts[0].json["amount"].get<double>(), 10.0);
        QVERIFY(posts[0].json["invoice_id"] == Json(*row.id));
        closeDialogs();

        // The day's sales and the close of the shift.
        QTRY_VERIFY(!s->openDialog<DialogFrame>());
        drawer()->todaysSales();
        TodaysSales *report = nullptr;
        QTRY_VERIFY((report = s->openDialog<TodaysSales>()));
        QTRY_VERIFY_WITH_TIMEOUT(report->rows().size() >= 3, 60000);
        saveShot("back-office-todays-sales-" + language);
        AppButton *closeButton = fx->app->window()->findChild<AppButton *>("closeShiftButton");
        QVERIFY(closeButton);
        closeButton->tap();
        AppFormField *cash = nullptr;
        QTRY_VERIFY((cash = fx->app->window()->findChild<AppFormField *>("closeCashField")));
        PosSession::type(cash->lineEdit(), "150");
        saveShot("back-office-close-shift-" + language);
        AppAlertDialog *closeDialog = nullptr;
        for (QWidget *w = cash; w && !closeDialog; w = w->parentWidget())
            closeDialog = qobject_cast<AppAlertDialog *>(w);
        QVERIFY(closeDialog && closeDialog->confirmButton());
        click(closeDialog->confirmButton()->box());
        QTRY_VERIFY_WITH_TIMEOUT(!HomeScreen::userHasShift(), 60000);
        QCOMPARE(fx->server().requestsTo(QStringLiteral("/app/close-shift")).size(), 1);
        // A new shift is asked for at once.
        QTRY_VERIFY_WITH_TIMEOUT(s->find<OpenShiftDialog>(), 60000);
    }
};

QTEST_MAIN(TestBackOfficeE2E)
#include "tst_back_office_e2e_xvfb.moc"
