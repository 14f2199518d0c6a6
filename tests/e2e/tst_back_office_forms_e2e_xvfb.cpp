#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include "pos_session.h"
#include "core/cubit/home/drawer/add_customer_cubit.h"
#include "core/cubit/home/drawer/add_expenses/add_expenses_cubit.h"
#include "core/cubit/home/drawer/add_product/add_product_cubit.h"
#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/products/products_cubit.h"
#include "core/cubit/language/language_cubit.h"
#include "core/cubit/theme/theme_cubit.h"
#include "ui/screens/auth/login/login_screen.h"
#include "ui/screens/auth/login/widgets/login_button.h"
#include "ui/screens/auth/login/widgets/login_field.h"
#include "ui/screens/auth/login/widgets/login_form_field.h"
#include "ui/screens/home/body/invoice/barcode_scanner_listener.h"
#include "ui/screens/home/body/invoice/invoice.h"
#include "ui/screens/home/body/invoice/pay/pay_dialogs.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_dropdown.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_form_field.h"
#include "ui/screens/home/body/invoice/pay/widgets/quick_pay_body.h"
#include "ui/screens/home/drawer_screens/add_customer.h"
#include "ui/screens/home/drawer_screens/add_expenses/add_expenses.h"
#include "ui/screens/home/drawer_screens/add_expenses/widgets/product_list/expense_lines_model.h"
#include "ui/screens/home/drawer_screens/add_expenses/widgets/product_list/product_selection.h"
#include "ui/screens/home/drawer_screens/add_expenses/widgets/product_list/selected_products_list.h"
#include "ui/screens/home/drawer_screens/add_product/add_product.h"
#include "ui/screens/home/drawer_screens/add_product/widgets/add_product_item.h"
#include "ui/screens/home/drawer_screens/widgets/add_customer_item.h"
#include "ui/screens/home/drawer_screens/widgets/tmp.h"
#include "ui/screens/home/home_bloc_provider.h"
#include "ui/screens/home/home_body.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/home/open_shift/open_shift.h"
#include "ui/screens/home/widgets/shortcut_host.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/floating_bar.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/phone_number_selector/widgets/input_widget.h"
#include "ui/widgets/phone_number_selector/widgets/selector_button.h"
#include "ui/widgets/searchable_dropdown.h"

// A JSON value as its text, for comparisons that print both sides.
inline QString dumped(const Json &j)
{
    return QString::fromStdString(j.dump());
}

// The back-office road in the real window on a real X server, against the
// local back office over TLS: add a customer with an Arabic-Indic phone
// number and sell to them, add a product and scan it, record an expense
// with two lines and their taxes. Screens are shot in English and Arabic.
class TestBackOfficeFormsE2E : public QObject
{
    Q_OBJECT
    std::unique_ptr<PosSession> s;
    SignInFixture *fx = nullptr;

    DrawerCubit *drawer() const { return s->home()->holders()->drawerCubit(); }
    template <typename T>
    T *body() const
    {
        return qobject_cast<T *>(s->home()->currentBody());
    }
    // Key by key, each carrying its character (Arabic letters and digits included).
    void type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Replaces the text as a person does: all selected, then typed over.
    void retype(QLineEdit *edit, const QString &text)
    {
        edit->selectAll();
        type(edit, text);
    }
    void saveShot(const QString &name)
    {
        const QByteArray dir = qgetenv("ZORVI_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(QString::fromLocal8Bit(dir));
        // Once the notices are gone and the window has settled after a change of language or theme.
        QTRY_VERIFY_WITH_TIMEOUT([this] {
            for (const FloatingBar *bar : fx->app->window()->findChildren<FloatingBar *>())
                if (bar->isVisible())
                    return false;
            return true;
        }(), 10000);
        QTest::qWait(600);
        QVERIFY(fx->app->window()->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png"));
    }
    // Shoots the current body in Arabic (light) and English (dark), and comes back to English.
    void shootBothLanguages(const QString &name)
    {
        saveShot(name + "-en");
        BlocProvider::of<LanguageCubit>(s->home())->changeLanguage();
        BlocProvider::of<ThemeCubit>(s->home())->toggleTheme();
        QTRY_COMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
        saveShot(name + "-ar");
        BlocProvider::of<LanguageCubit>(s->home())->changeLanguage();
        BlocProvider::of<ThemeCubit>(s->home())->toggleTheme();
        QTRY_COMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
    }

    void addCustomerAndSellToThem()
    {
        QVERIFY(drawer()->changeScreen(DrawerCubit::addCustomerScreen, 10));
        AddCustomer *screen = body<AddCustomer>();
        QVERIFY(screen);
        QLineEdit *phone = screen->item(AddCustomerCubit::phoneField)->phoneField()->textField()->lineEdit();
        type(phone, QStringLiteral("٠٥٤٤٣٣٢٢١١"));
        QTest::keyClick(phone, Qt::Key_Return); // the check
        QTRY_VERIFY_WITH_TIMEOUT(screen->cubit()->checkDone(), 15000);
        type(screen->item(AddCustomerCubit::arNameField)->field()->lineEdit(), QStringLiteral("هند"));
        type(screen->item(AddCustomerCubit::enNameField)->field()->lineEdit(), QStringLiteral("Hind"));
        shootBothLanguages(QStringLiteral("add-customer"));
        QTest::mouseClick(screen->frame()->saveButton()->box(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(screen->cubit()->state(), QStringLiteral("AddCustomerSuccess"), 15000);

        // The new customer is selectable on the selling screen at once.
        std::optional<Customer> added;
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            for (const Customer &c : s->cart()->customers())
                if (c.phone == QStringLiteral("0544332211"))
                    added = c;
            return added.has_value();
        }(), 15000);
        const qint64 customerId = added->id.value_or(-1);
        screen->frame()->cancelButton()->tap();
        QTRY_COMPARE(s->home()->currentBody(), static_cast<QWidget *>(s->home()->homeBody()));
        s->cart()->selectCustomer(added, false);
        s->home()->homeBody()->shortcutHost()->takeFocus();
        s->scan("6280000010023");
        QTRY_COMPARE(s->cart()->selectedProducts().size(), 1);

        // Paid in cash through the quick pay dialog; the sale names the customer.
        const size_t before = fx->server().data(QStringLiteral("invoices")).size();
        quickPay(s->home()->homeBody(), true);
        QuickPayBody *pay = nullptr;
        const auto dialog = [&pay] {
            for (QWidget *w : QApplication::allWidgets())
                if (auto *b = qobject_cast<QuickPayBody *>(w); b && b->isVisible())
                    pay = b;
            return pay != nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(dialog(), 15000);
        QTest::mouseClick(pay->finishWithoutPrintingButton()->box(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(fx->server().data(QStringLiteral("invoices")).size(), before + 1, 60000);
        QCOMPARE(dumped(fx->server().data(QStringLiteral("invoices")).back()["customer_id"]), dumped(Json(customerId)));
        QTRY_VERIFY_WITH_TIMEOUT(s->cart()->selectedProducts().isEmpty(), 15000);
    }

    void addProductAndScanIt()
    {
        QVERIFY(drawer()->changeScreen(DrawerCubit::addProductScreen, 6));
        AddProduct *screen = body<AddProduct>();
        QVERIFY(screen);
        const QStringList texts{QStringLiteral("عصير مانجو"), QStringLiteral("Mango juice"),
                                QStringLiteral("6299990077"), QStringLiteral("4.5"), QStringLiteral("9")};
        for (int i = 0; i < AddProductCubit::fieldCount; ++i)
            type(screen->item(i)->field()->lineEdit(), texts[i]);
        QTRY_VERIFY(screen->unitDropdown()->isVisibleTo(screen));
        shootBothLanguages(QStringLiteral("add-product"));
        QTest::mouseClick(screen->frame()->saveButton()->box(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(screen->cubit()->state(), QStringLiteral("AddProductSuccess"), 15000);
        screen->frame()->cancelButton()->tap();
        QTRY_COMPARE(s->home()->currentBody(), static_cast<QWidget *>(s->home()->homeBody()));

        QTRY_VERIFY_WITH_TIMEOUT(s->home()->holders()->productsCubit()->findByBarcode(QStringLiteral("6299990077")),
                                 15000);
        s->home()->homeBody()->shortcutHost()->takeFocus();
        s->scan("6299990077");
        QTRY_COMPARE(s->cart()->selectedProducts().size(), 1);
        QCOMPARE(s->cart()->selectedProducts().first().barcode, std::optional<QString>(QStringLiteral("6299990077")));
        s->cart()->deleteData();
    }

    void recordAnExpense()
    {
        QVERIFY(drawer()->changeScreen(DrawerCubit::addExpensesScreen, 7));
        auto *screen = body<expenses::AddExpenses>();
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen->supplierDropdown(), 15000);
        type(screen->invoiceNoField()->lineEdit(), QStringLiteral("SUP-881"));

        // A catalogue product found by its barcode, 2 at 115, VAT included.
        expenses::ProductSelection *picker = screen->productSelection();
        SearchableDropdown<Product> *dropdown = picker->dropdown();
        QTest::mouseClick(dropdown, Qt::LeftButton);
        QTRY_VERIFY(dropdown->menu());
        dropdown->searchChanged(QStringLiteral("6280000010023"));
        QTRY_VERIFY(dropdown->shownSize() >= 1);
        dropdown->chooseRow(0);
        QTRY_VERIFY(picker->selectedProduct().has_value());
        retype(picker->field(expenses::ProductSelection::countField)->lineEdit(), QStringLiteral("2"));
        retype(picker->field(expenses::ProductSelection::priceField)->lineEdit(), QStringLiteral("115"));
        QTest::mouseClick(picker->findChild<QWidget *>("expensePickerAdd"), Qt::LeftButton);
        QTRY_COMPARE(screen->cubit()->items().size(), 1);

        // A free-text item, 100 with VAT added.
        QTest::mouseClick(dropdown, Qt::LeftButton);
        QTRY_VERIFY(dropdown->menu());
        dropdown->searchChanged(QStringLiteral("Cleaning service"));
        QTRY_COMPARE(dropdown->shownSize(), qsizetype(1));
        dropdown->chooseRow(0);
        retype(picker->field(expenses::ProductSelection::priceField)->lineEdit(), QStringLiteral("100"));
        QTest::mouseClick(picker->findChild<QWidget *>("expensePickerAdd"), Qt::LeftButton);
        QTRY_COMPARE(screen->cubit()->items().size(), 2);

        QAbstractItemModel *lines = screen->lines()->table()->model();
        QVERIFY(lines->setData(lines->index(0, expenses::ExpenseLinesModel::taxKind), 0));
        QVERIFY(lines->setData(lines->index(1, expenses::ExpenseLinesModel::taxKind), 1));
        QCOMPARE(screen->cubit()->taxText(), QStringLiteral("45.00"));
        QCOMPARE(screen->cubit()->totalText(), QStringLiteral("345.00"));
        shootBothLanguages(QStringLiteral("add-expenses"));

        QTest::mouseClick(screen->frame()->saveButton()->box(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(fx->server().data(QStringLiteral("expenses")).size(), size_t(1), 15000);
        const Json &voucher = fx->server().data(QStringLiteral("expenses"))[0];
        QCOMPARE(voucher["items"].size(), size_t(2));
        QCOMPARE(dumped(voucher["tax_val"]), dumped(Json("45.00")));
        QCOMPARE(dumped(voucher["invoice_no"]), dumped(Json("SUP-881")));
        QTRY_VERIFY(screen->cubit()->items().isEmpty());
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

    void backOfficeRoad()
    {
        fx->startApp("/LoginScreen", "en", QSize(1280, 720));
        s->signIn(true);
        addCustomerAndSellToThem();
        addProductAndScanIt();
        recordAnExpense();
    }
};

QTEST_MAIN(TestBackOfficeFormsE2E)
#include "tst_back_office_forms_e2e_xvfb.moc"
