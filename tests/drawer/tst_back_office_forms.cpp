/*
 * Drives the customer, product and expense forms through a running home screen with key events and
 * direct widget calls, then reads the outcome from the fields, the cubits and the data held by the
 * fixture's server. Each test begins with openHome(), which signs in and waits for the start-up
 * data, customers and catalogue, since later steps use these without waiting.
 * DrawerCubit::changeScreen() then swaps the home body, and body<T>() hands the test the screen
 * that is now showing. The fixture owns the app, session and server, and is rebuilt for each test,
 * so a saved record or a changed right does not reach the next one.
 */
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>

#include "../signin/signin_fixture.h"
#include "core/cubit/auth/login/login_cubit.h"
#include "core/cubit/home/drawer/add_customer_cubit.h"
#include "core/cubit/home/drawer/add_expenses/add_expenses_cubit.h"
#include "core/cubit/home/drawer/add_product/add_product_cubit.h"
#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/products/products_cubit.h"
#include "core/repository/init_data_repository.h"
#include "core/utils/text_editing_controller.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_dropdown.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_form_field.h"
#include "ui/screens/home/drawer_screens/add_customer.h"
#include "ui/screens/home/drawer_screens/add_expenses/add_expenses.h"
#include "ui/screens/home/drawer_screens/add_expenses/widgets/payment.h"
#include "ui/screens/home/drawer_screens/add_expenses/widgets/product_list/expense_lines_model.h"
#include "ui/screens/home/drawer_screens/add_expenses/widgets/product_list/product_selection.h"
#include "ui/screens/home/drawer_screens/add_expenses/widgets/product_list/selected_products_list.h"
#include "ui/screens/home/drawer_screens/add_expenses/widgets/total_item.h"
#include "ui/screens/home/drawer_screens/add_product/add_product.h"
#include "ui/screens/home/drawer_screens/add_product/widgets/add_product_item.h"
#include "ui/screens/home/drawer_screens/add_product/widgets/checkbox_list.h"
#include "ui/screens/home/drawer_screens/widgets/add_customer_item.h"
#include "ui/screens/home/drawer_screens/widgets/tmp.h"
#include "ui/screens/home/home_bloc_provider.h"
#include "ui/screens/home/home_body.h"
#include "ui/screens/home/home_screen.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/phone_number_selector/widgets/input_widget.h"
#include "ui/widgets/phone_number_selector/widgets/selector_button.h"
#include "ui/widgets/searchable_dropdown.h"

// A JSON value as its text, for comparisons that print both sides.
inline QString dumped(const Json &j)
{
    // A JSON text keeps its quotes in the dump, so the text "45.00" and the number 45.0 compare as
    // different values.
    return QString::fromStdString(j.dump());
}

// The customer, product and expense screens in the home screen (offscreen,
// against the TLS back office): the drawer's switch opens them, the fields
// refuse what they must with the message under the field, saves reach the
// back office, and leaving a screen drops its form.
class TestBackOfficeForms : public QObject
{
    Q_OBJECT
    std::unique_ptr<SignInFixture> fx;

    // Looked up afresh on each call. It is null until openHome() has put the page up, and drawer()
    // and body() use the result unchecked, so call those two only after it.
    HomeScreen *home() const { return fx->navigator()->findChild<HomeScreen *>(); }
    DrawerCubit *drawer() const { return home()->holders()->drawerCubit(); }
    // Gives null when the body showing is of another type, so a QVERIFY on the result also proves
    // which screen is open.
    template <typename T>
    T *body() const
    {
        return qobject_cast<T *>(home()->currentBody());
    }

    // Signs in through the LoginCubit instead of the login form, as the form is not under test
    // here. The three loads finish at their own pace after the page appears, so each gets its own
    // wait of up to 15 seconds.
    void openHome()
    {
        fx->startApp();
        auto *login = BlocProvider::of<LoginCubit>(fx->navigator());
        QVERIFY(await(login->login(fx->navigator()->currentPage(),
                                   LoginDTO{SignInFixture::demoEmail, SignInFixture::demoPassword})));
        fx->navigator()->pushReplacementNamed("/HomeScreen");
        QVERIFY(home());
        QTRY_VERIFY_WITH_TIMEOUT(home()->holders()->payCubit()->initData().has_value(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!home()->holders()->invoiceCubit()->customers().isEmpty(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!home()->holders()->productsCubit()->catalogue().isEmpty(), 15000);
    }
    // Key by key, each carrying its character (Arabic letters and digits included).
    void type(QLineEdit *edit, const QString &text)
    {
        // Text goes in at the cursor and nothing is cleared first, so a second call continues the
        // first: 055577 followed by 7788 leaves 0555777788 in the phone field.
        edit->setFocus();
        // The line edit inserts the text an event carries, not its key code, so Key_unknown serves
        // for characters that have no key of their own.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Replaces the text as a person does: all selected, then typed over.
    void retype(QLineEdit *edit, const QString &text)
    {
        // Needed for fields that are already filled: typing 2 after a count of 1 would otherwise
        // give 12. An empty text sends no key at all and so leaves the old value standing.
        edit->selectAll();
        type(edit, text);
    }

private Q_SLOTS:
    void init() { fx = std::make_unique<SignInFixture>(); }
    // Qt Test runs this after a failed test too, so the app and server are gone before init()
    // builds the next fixture.
    void cleanup() { fx.reset(); }

    void addCustomerScreen()
    {
        openHome();
        // The body is already swapped when changeScreen() returns, which is why body<T>() can be
        // read straight after it without a wait.
        QVERIFY(drawer()->changeScreen(DrawerCubit::addCustomerScreen, 10));
        AddCustomer *screen = body<AddCustomer>();
        QVERIFY(screen);
        AddCustomerCubit *form = screen->cubit();
        // The form works in two steps. The button first checks the phone number, and the Arabic
        // name stays disabled until checkDone() holds; then the same button becomes "save".
        QCOMPARE(screen->frame()->saveButton()->caption()->options().translation, QStringLiteral("check_customer"));
        QVERIFY(!screen->item(AddCustomerCubit::arNameField)->field()->isEnabled());

        // Arabic-Indic digits typed into the phone field arrive as 0-9.
        PhoneNumberField *phone = screen->item(AddCustomerCubit::phoneField)->phoneField();
        QLineEdit *phoneEdit = phone->textField()->lineEdit();
        type(phoneEdit, QStringLiteral("٠٥٥٥٧٧"));
        // The controller holds the text the form works with, so the digits must be converted there
        // and not merely drawn differently in the edit.
        QCOMPARE(form->controller(AddCustomerCubit::phoneField)->text(), QStringLiteral("055577"));
        // Enter with a short number shows the message under the field and checks nothing.
        QTest::keyClick(phoneEdit, Qt::Key_Return);
        // The expected message goes through the same translation as the screen, so the check holds
        // in whichever language the app runs.
        QCOMPARE(phone->textField()->errorText(), AppText::translate(screen, QStringLiteral("invalidPhone")));
        QVERIFY(!form->checkDone());
        type(phoneEdit, QStringLiteral("٧٧٨٨"));
        QTest::keyClick(phoneEdit, Qt::Key_Return);
        // The result of the check arrives after the key press has returned, so both the flag and
        // the new caption are waited for.
        QTRY_VERIFY(form->checkDone());
        QTRY_COMPARE(screen->frame()->saveButton()->caption()->options().translation, QStringLiteral("save"));
        QVERIFY(screen->item(AddCustomerCubit::arNameField)->field()->isEnabled());

        // Saving without the Arabic name: its message stands under that field.
        screen->action();
        // Only the ending is compared below, which leaves open what stands before the shared
        // phrase. An empty ending would match any text, so this line makes sure that a message is
        // there.
        QVERIFY(!screen->item(AddCustomerCubit::arNameField)->field()->errorText().isEmpty());
        QVERIFY(screen->item(AddCustomerCubit::arNameField)->field()->errorText().endsWith(
            AppText::translate(screen, QStringLiteral("cannot_be_empty"))));
        type(screen->item(AddCustomerCubit::arNameField)->field()->lineEdit(), QStringLiteral("ريم"));
        screen->action();
        QTRY_COMPARE(form->state(), QStringLiteral("AddCustomerSuccess"));
        // A missing key reads as JSON null, which equals neither text, so customers without a
        // phone or an Arabic name are passed over instead of throwing.
        bool found = false;
        for (const Json &c : fx->server().data(QStringLiteral("customers")))
            found = found || (c.value("phone", Json()) == "0555777788" && c.value("ar_name", Json()) == "ريم");
        QVERIFY(found);

        // Cancel returns to the sales body; the next visit starts with an empty form.
        type(phoneEdit, QStringLiteral("0511"));
        // QPointer turns null once the widget is destroyed. The plain `screen` and `phoneEdit`
        // pointers dangle from then on, so the steps after the wait fetch the body again.
        const QPointer<AddCustomer> left(screen);
        screen->frame()->cancelButton()->tap();
        QCOMPARE(drawer()->screenIndex(), int(DrawerCubit::homeBodyScreen));
        QTRY_VERIFY(!left); // the form ends with the screen
        QVERIFY(drawer()->changeScreen(DrawerCubit::addCustomerScreen, 10));
        QVERIFY(body<AddCustomer>());
        QVERIFY(body<AddCustomer>()->cubit()->controller(AddCustomerCubit::phoneField)->text().isEmpty());
    }

    void addProductScreen()
    {
        openHome();
        QVERIFY(drawer()->changeScreen(DrawerCubit::addProductScreen, 6));
        AddProduct *screen = body<AddProduct>();
        QVERIFY(screen);
        AddProductCubit *form = screen->cubit();
        QTRY_VERIFY(screen->unitDropdown()->isVisibleTo(screen)); // once the units are in
        // The categories get no wait of their own: they must be there by the time the unit
        // dropdown shows.
        QVERIFY(!form->categories().isEmpty());

        // Amounts take digits and one point only.
        QLineEdit *price = screen->item(AddProductCubit::priceField)->field()->lineEdit();
        type(price, QStringLiteral("12.5."));
        QCOMPARE(price->text(), QStringLiteral("12.5"));
        QLineEdit *cost = screen->item(AddProductCubit::costField)->field()->lineEdit();
        // Keys are filtered one at a time: the minus and the letter are dropped while 1 and 2 go
        // in, so the field ends at 12 instead of staying empty.
        type(cost, QStringLiteral("-12a"));
        QCOMPARE(cost->text(), QStringLiteral("12"));

        // The first missing required field shows its message; nothing is sent.
        screen->save();
        QCOMPARE(screen->item(AddProductCubit::arNameField)->field()->errorText(),
                 LocaleEx::tr(QStringLiteral("ar_name")) + QStringLiteral(" is required"));
        // The English name is empty as well but shows no message, because checking stops at the
        // first field that fails.
        QVERIFY(screen->item(AddProductCubit::enNameField)->field()->errorText().isEmpty());
        // This is the state left by loading the units; it is unchanged, so no save has begun.
        QCOMPARE(form->state(), QStringLiteral("GetUnits"));

        type(screen->item(AddProductCubit::arNameField)->field()->lineEdit(), QStringLiteral("حلوى"));
        type(screen->item(AddProductCubit::enNameField)->field()->lineEdit(), QStringLiteral("Sweets"));
        type(screen->item(AddProductCubit::barcodeField)->field()->lineEdit(), QStringLiteral("6299990010"));
        // Ticked out of list order on purpose: the selection keeps the order of ticking, so its
        // first entry is category 2 although category 0 stands higher in the list.
        screen->categories()->setChecked(2, true);
        screen->categories()->setChecked(0, true);
        QCOMPARE(form->selectedCategories().size(), 2);
        QCOMPARE(form->selectedCategories().first().id, form->categories().at(2).id);
        screen->save();
        QTRY_COMPARE_WITH_TIMEOUT(form->state(), QStringLiteral("AddProductSuccess"), 15000);
        ProductsCubit *catalogue = home()->holders()->productsCubit();
        // The new product must turn up in the home screen's own catalogue without the test asking
        // for a reload. That can come later than the success state, hence a second wait.
        QTRY_VERIFY_WITH_TIMEOUT(catalogue->findByBarcode(QStringLiteral("6299990010")), 15000);
        QVERIFY(screen->item(AddProductCubit::arNameField)->field()->text().isEmpty());
    }

    void addExpensesScreen()
    {
        openHome();
        QVERIFY(drawer()->changeScreen(DrawerCubit::addExpensesScreen, 7));
        auto *screen = body<expenses::AddExpenses>();
        QVERIFY(screen);
        AddExpensesCubit *voucher = screen->cubit();
        // The dropdown is null until the suppliers have loaded, so its existence serves as the
        // signal.
        QTRY_VERIFY(screen->supplierDropdown()); // once the suppliers are in
        QVERIFY(screen->lines()->emptyText()->isVisibleTo(screen));

        // Without a product the add button only says so.
        expenses::ProductSelection *picker = screen->productSelection();
        picker->addProduct();
        QVERIFY(fx->shownOf("toast").contains(QStringLiteral("please_select_prod")));

        // A catalogue product, 2 at 115 with its own tax; then a free-text item, added tax.
        const Product tea = home()->holders()->productsCubit()->catalogue().at(0);
        picker->selectProduct(tea);
        // Picking a product fills in a count of 1, so the next steps must type over the value.
        QCOMPARE(picker->field(expenses::ProductSelection::countField)->text(), QStringLiteral("1"));
        retype(picker->field(expenses::ProductSelection::countField)->lineEdit(), QStringLiteral("2"));
        retype(picker->field(expenses::ProductSelection::priceField)->lineEdit(), QStringLiteral("115"));
        // 2 x 115 = 230.00. The total follows the edits with a delay, so it is waited for before
        // the line is added.
        QTRY_COMPARE(picker->field(expenses::ProductSelection::totalField)->text(), QStringLiteral("230.00"));
        picker->addProduct();
        QCOMPARE(voucher->items().size(), 1);
        // Adding a line clears the choice, so the next product starts from an empty picker.
        QVERIFY(!picker->selectedProduct());
        // A product the store does not have: offered as typed, by the piece,
        // cost 0, tax rate 15, and cleared again with the clear mark.
        SearchableDropdown<Product> *products = picker->dropdown();
        products->handleGlobalKeyEvent(); // opens as a tap does
        QVERIFY(products->menu());
        QLineEdit *search = products->menu()->searchBox();
        QTest::keyClicks(search, QStringLiteral("Cleaning"));
        // Nothing in the catalogue matches, so the typed text itself is the only entry and Enter
        // picks it.
        QTRY_COMPARE(products->shownTexts(), QStringList{QStringLiteral("Cleaning")});
        QTest::keyClick(search, Qt::Key_Return);
        QVERIFY(picker->selectedProduct());
        const Product typed = *picker->selectedProduct();
        // The missing id is what tells a typed item from a product of the store.
        QVERIFY(!typed.id);
        QCOMPARE(typed.enName, QStringLiteral("Cleaning"));
        QCOMPARE(typed.arName, QStringLiteral("Cleaning"));
        QCOMPARE(typed.unitName, QStringLiteral("قطعه"));
        QVERIFY(typed.cost == Json(0));
        QCOMPARE(typed.taxRate, 15);
        QCOMPARE(typed.count, 1.0);
        QVERIFY(products->showsClearMark());
        products->closeMenu();
        // The count stays at the 1 set by the pick, so this line comes to 100.
        retype(picker->field(expenses::ProductSelection::priceField)->lineEdit(), QStringLiteral("100"));
        picker->addProduct();
        QCOMPARE(voucher->items().size(), 2);

        // The table: tax kinds and prices edited in their cells; a bad price is refused.
        QAbstractItemModel *lines = screen->lines()->table()->model();
        QCOMPARE(lines->rowCount(), 2);
        // Lines keep the order of adding. Row 0 is 230 with tax inside: 230 x 15 / 115 = 30.00
        // tax, leaving 200 net. Row 1 is 100 with tax on top: 100 x 0.15 = 15.00.
        QVERIFY(lines->setData(lines->index(0, expenses::ExpenseLinesModel::taxKind), 0)); // included 15 %
        QVERIFY(lines->setData(lines->index(1, expenses::ExpenseLinesModel::taxKind), 1)); // added 15 %
        // A refused edit returns false and leaves the cell at its old price of 100, which the sums
        // below rely on.
        QVERIFY(!lines->setData(lines->index(1, expenses::ExpenseLinesModel::price), QStringLiteral("")));
        QCOMPARE(lines->index(1, expenses::ExpenseLinesModel::price).data().toString(), QStringLiteral("100"));
        QCOMPARE(lines->index(0, expenses::ExpenseLinesModel::tax).data().toString(), QStringLiteral("30.00"));
        QCOMPARE(lines->index(1, expenses::ExpenseLinesModel::tax).data().toString(), QStringLiteral("15.00"));
        // Net 200 + 100 = 300, tax 30 + 15 = 45, together 345. The first payment row is filled
        // with that full amount without any typing.
        QCOMPARE(screen->total(0)->value(), QStringLiteral("300.00"));
        QCOMPARE(screen->total(1)->value(), QStringLiteral("45.00"));
        QCOMPARE(screen->total(4)->value(), QStringLiteral("345.00"));
        QCOMPARE(screen->payments()->amountField(0)->text(), QStringLiteral("345.00"));

        // Payment rows: at most three, the credit method never offered.
        for (const PaymentMethods &m : voucher->offeredMethods())
            QVERIFY(m.id != 1);
        // The first row's segment adds a row while it stands alone and removes one once there are
        // two, so the same call takes the count from 1 to 2 and back.
        screen->payments()->segment(0)->options().onTap();
        QCOMPARE(screen->payments()->rowCount(), 2);
        screen->payments()->segment(0)->options().onTap(); // "remove" on the first row now
        QCOMPARE(screen->payments()->rowCount(), 1);

        screen->save();
        QTRY_COMPARE_WITH_TIMEOUT(voucher->state(), QStringLiteral("GetSuppliers"), 15000);
        const Json &kept = fx->server().data(QStringLiteral("expenses"));
        // QCOMPARE wants both sides of one type, and a JSON size is a size_t, hence the casts.
        QCOMPARE(kept.size(), size_t(1));
        QCOMPARE(kept[0]["items"].size(), size_t(2));
        // The back office receives the amounts as texts with two decimals, and the dump's quotes
        // make this check cover the type as well as the value.
        QCOMPARE(dumped(kept[0]["tax_val"]), dumped(Json("45.00")));
        QCOMPARE(dumped(kept[0]["total"]), dumped(Json("345.00")));
        QVERIFY(voucher->items().isEmpty());
    }

    void guardedScreensStayShutWithoutTheRight()
    {
        openHome();
        // This is a copy: the rights change in the session only, and the server's own data stays
        // as it was.
        Json init = fx->server().data(QStringLiteral("init_data"));
        // The flags point in opposite directions: the customer right is withheld by true, the
        // other two by false.
        init["user_settings"]["cannot_add_customer"] = true;
        init["user_settings"]["can_add_new_product"] = false;
        init["user_settings"]["can_add_expenses"] = false;
        // The home screen and its drawer cubit already exist at this point, so the refusals below
        // show that rights are read when changeScreen() runs and not kept from sign-in.
        fx->session.setInit(Init::fromJson(init));
        for (int screen : {int(DrawerCubit::addCustomerScreen), int(DrawerCubit::addProductScreen),
                           int(DrawerCubit::addExpensesScreen)}) {
            QVERIFY(!drawer()->changeScreen(screen, screen));
            // A refused change must leave the sales body in place, not merely return false. The
            // cast gives QCOMPARE two pointers of the same type.
            QCOMPARE(home()->currentBody(), static_cast<QWidget *>(home()->homeBody()));
        }
    }
};

// Supplies main() with an application object. The .moc include after it is needed because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestBackOfficeForms)
#include "tst_back_office_forms.moc"
#include "core/utils/app_localizations.h"
