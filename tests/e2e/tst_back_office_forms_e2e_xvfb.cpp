#include <QApplication>
#include <QComboBox>
#include <QTableView>
#include <QTest>

#include "awaiting.h"
#include "pos_session.h"

#include "core/enums/tax_type.h"
#include "core/helpers/app_name.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_dropdown.h"
#include "ui/screens/home/body/invoice/pay/widgets/quick_pay_body.h"
#include "ui/screens/home/drawer_screens/add_customer.h"
#include "ui/screens/home/drawer_screens/add_expenses/add_expenses.h"
#include "ui/screens/home/drawer_screens/add_expenses/widgets/product_list/expense_lines_model.h"
#include "ui/screens/home/drawer_screens/add_expenses/widgets/product_list/product_selection.h"
#include "ui/screens/home/drawer_screens/add_expenses/widgets/product_list/selected_products_list.h"
#include "ui/screens/home/drawer_screens/add_expenses/widgets/total_item.h"
#include "ui/screens/home/drawer_screens/add_product/add_product.h"
#include "ui/widgets/floating_bar.h"

// A JSON value as its text, for comparisons that print both sides.
inline QString dumped(const Json &j)
{
    return QString::fromStdString(j.dump());
}

// The back-office road in the real window on a real X server, against the
// local back office over TLS, with the mouse and the keyboard only: add a
// customer with an Arabic-Indic phone number and sell to them, add a
// product and scan it, record an expense with two lines and their taxes.
// Screens are shot in English and Arabic.
class TestBackOfficeFormsE2E : public QObject
{
    Q_OBJECT
    std::unique_ptr<PosSession> s;
    QString walkLanguage;
    SignInFixture *fx = nullptr;

    template <typename T>
    T *body() const
    {
        return qobject_cast<T *>(s->home()->currentBody());
    }
    bool onSalesScreen() const { return s->home()->currentBody() == s->home()->homeBody(); }
    void saveShot(const QString &name)
    {
        if (qEnvironmentVariableIsEmpty("ZORVI_SCREENSHOT_DIR"))
            return;
        // Once the notices are gone and the window has settled after a change of language or theme.
        QVERIFY(waitUntil(
            [this] {
                for (const FloatingBar *bar : fx->app->window()->findChildren<FloatingBar *>())
                    if (bar->isVisible())
                        return false;
                return true;
            },
            "no notice bar shown"));
        s->saveShot(name);
    }
    // Shoots the current body in Arabic (light) and English (dark) through
    // the app bar's language and theme buttons, and comes back to English.
    // The English walk does it; the Arabic one would only shoot the same.
    void shootBothLanguages(const QString &name)
    {
        if (walkLanguage != QLatin1String("en"))
            return;
        saveShot(name + "-en");
        ACT(s->click(s->tr("switchLanguage")));
        QVERIFY(waitUntil([&] { return QApplication::layoutDirection() == Qt::RightToLeft; },
                          "QApplication::layoutDirection() == Qt::RightToLeft"));
        ACT(s->click(s->tr("switchTheme")));
        saveShot(name + "-ar");
        ACT(s->click(s->tr("switchLanguage")));
        QVERIFY(waitUntil([&] { return QApplication::layoutDirection() == Qt::LeftToRight; },
                          "QApplication::layoutDirection() == Qt::LeftToRight"));
        ACT(s->click(s->tr("switchTheme")));
    }
    // Opens the expense picker's product list, types into its search and clicks the hit.
    void pickExpenseItem(const QString &search, const QString &hit)
    {
        ACT(s->click(s->tr("products")));
        QVERIFY(waitUntil([&] { return s->focused() && s->focused()->inherits("QLineEdit"); },
                          "s->focused() && s->focused()->inherits(\"QLineEdit\")"));
        ACT(s->type(search));
        ACT(s->clickItem(hit));
    }
    // How many lines the expense's lines table shows.
    int shownExpenseLines() const
    {
        auto *screen = qobject_cast<expenses::AddExpenses *>(s->home()->currentBody());
        QTableView *table = screen ? screen->lines()->table() : nullptr;
        return table && table->isVisible() ? table->model()->rowCount() : -1;
    }
    // What the expense's totals row shows under a title ("tax", "total").
    QString shownExpenseTotal(const QString &title) const
    {
        auto *screen = qobject_cast<expenses::AddExpenses *>(s->home()->currentBody());
        auto *item = screen ? screen->findChild<expenses::TotalItem *>(QStringLiteral("expenseTotal_") + title) : nullptr;
        return item && item->isVisible() ? item->value() : QString();
    }
    // The tax kind the lines table shows on a line.
    QString lineTax(const QString &line) const
    {
        auto *table = qobject_cast<expenses::AddExpenses *>(s->home()->currentBody())->lines()->table();
        for (int row = 0; row < table->model()->rowCount(); ++row)
            if (table->model()->index(row, expenses::ExpenseLinesModel::name).data().toString() == line)
                return table->model()->index(row, expenses::ExpenseLinesModel::taxKind).data().toString();
        return QString();
    }
    // Sets a line's tax kind in the lines table from the keyboard: the cell
    // reached with an arrow from its neighbour, opened with F2, its list
    // opened with F4, the kind reached with the arrows and taken with Enter.
    void chooseLineTaxByKeyboard(const QString &line, TaxType kind)
    {
        ACT(s->clickCell(line, expenses::ExpenseLinesModel::tax));
        ACT(s->press(QApplication::isLeftToRight() ? Qt::Key_Left : Qt::Key_Right));
        ACT(s->press(Qt::Key_F2));
        QComboBox *editor = nullptr;
        QVERIFY(waitUntil([&] { return (editor = qobject_cast<QComboBox *>(s->focused())); },
                          "(editor = qobject_cast<QComboBox *>(s->focused()))"));
        const int from = editor->currentIndex();
        const int to = editor->findText(TaxTypeEx::name(kind, s->shownLanguage));
        QVERIFY(to >= 0);
        ACT(s->press(Qt::Key_F4));
        QVERIFY(waitUntil([&] { return editor->view()->isVisible(); }, "editor->view()->isVisible()"));
        for (int step = from; step != to; step += to > from ? 1 : -1)
            ACT(s->press(to > from ? Qt::Key_Down : Qt::Key_Up));
        ACT(s->press(Qt::Key_Return));
        QVERIFY(waitUntil([&] { return lineTax(line) == TaxTypeEx::name(kind, s->shownLanguage); },
                          "lineTax(line) == TaxTypeEx::name(kind, s->shownLanguage)"));
    }
    // The same with the mouse: a click on the cell opens its list, a click
    // on the kind takes it.
    void chooseLineTaxByMouse(const QString &line, TaxType kind)
    {
        ACT(s->clickCell(line, expenses::ExpenseLinesModel::taxKind));
        QVERIFY(waitUntil([&] { return QApplication::activePopupWidget(); }, "QApplication::activePopupWidget()"));
        ACT(s->clickItem(TaxTypeEx::name(kind, s->shownLanguage)));
        QVERIFY(waitUntil([&] { return !QApplication::activePopupWidget(); }, "!QApplication::activePopupWidget()"));
        QVERIFY(waitUntil([&] { return lineTax(line) == TaxTypeEx::name(kind, s->shownLanguage); },
                          "lineTax(line) == TaxTypeEx::name(kind, s->shownLanguage)"));
    }

    void addCustomerAndSellToThem()
    {
        s->drawerEntry(QStringLiteral("addCustomer"));
        AddCustomer *screen = nullptr;
        QVERIFY(waitUntil([&] { return (screen = body<AddCustomer>()); }, "(screen = body<AddCustomer>())"));
        ACT(s->fill(s->tr("Phone Number"), QStringLiteral("٠٥٤٤٣٣٢٢١١")));
        ACT(s->press(Qt::Key_Return)); // the check
        // Checked: the form's button turns from "check" to "save".
        QVERIFY(waitUntil([&] { return s->find(s->tr("save"), QAccessible::Button); },
                          "s->find(s->tr(\"save\"), QAccessible::Button)"));
        QVERIFY(!s->find(s->tr("check_customer"), QAccessible::Button));
        ACT(s->fill(s->tr("الاسم باللغه العربية"), QStringLiteral("هند")));
        ACT(s->fill(s->tr("Name in English"), QStringLiteral("Hind")));
        shootBothLanguages(QStringLiteral("add-customer"));
        ACT(s->click(s->tr("save"), QAccessible::Button));
        // Saved: the notice says so and the form is empty for the next one.
        QVERIFY(waitUntil([&] { return s->sees(s->tr("customerAdded")); }, "s->sees(s->tr(\"customerAdded\"))"));
        QVERIFY(waitUntil([&] { return s->find(s->tr("check_customer"), QAccessible::Button); },
                          "s->find(s->tr(\"check_customer\"), QAccessible::Button)"));

        // The back office holds her, by the phone in Latin digits; she is
        // selectable on the selling screen at once.
        qint64 customerId = -1;
        for (const Json &c : fx->server().data(QStringLiteral("customers")))
            if (c.value("phone", std::string()) == "0544332211" && c.value("en_name", std::string()) == "Hind")
                customerId = c.value("id", qint64(-1));
        QVERIFY(customerId >= 0);
        ACT(s->click(s->tr("cancel"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return onSalesScreen(); }, "onSalesScreen()"));
        s->chooseCustomer(QStringLiteral("Hind"));
        ACT(s->scan(QStringLiteral("6280000010023")));
        QVERIFY(waitUntil([&] { return s->shownLineCount() == 1; }, "s->shownLineCount() == 1"));

        // Paid in cash through the quick pay dialog; the sale names the customer.
        const size_t before = fx->server().data(QStringLiteral("invoices")).size();
        ACT(s->pressToPay(Qt::Key_F7));
        QVERIFY(waitUntil([&] { return s->openDialog<QuickPayBody>(); }, "s->openDialog<QuickPayBody>()"));
        ACT(s->click(s->tr("finish_wo_printing"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return fx->server().data(QStringLiteral("invoices")).size() == before + 1; },
                          "fx->server().data(QStringLiteral(\"invoices\")).size() == before + 1"));
        QCOMPARE(dumped(fx->server().data(QStringLiteral("invoices")).back()["customer_id"]), dumped(Json(customerId)));
        QVERIFY(waitUntil([&] { return s->cartShownEmpty(); }, "s->cartShownEmpty()"));
    }

    void addProductAndScanIt()
    {
        s->drawerEntry(QStringLiteral("addProduct"));
        AddProduct *screen = nullptr;
        QVERIFY(waitUntil([&] { return (screen = body<AddProduct>()); }, "(screen = body<AddProduct>())"));
        const QStringList labels{QStringLiteral("ar_name"), QStringLiteral("en_name"), QStringLiteral("prod_barcode"),
                                 QStringLiteral("cost"), QStringLiteral("thePrice")};
        const QStringList texts{QStringLiteral("عصير مانجو"), QStringLiteral("Mango juice"),
                                QStringLiteral("6299990077"), QStringLiteral("4.5"), QStringLiteral("9")};
        for (qsizetype i = 0; i < labels.size(); ++i)
            ACT(s->fill(s->tr(labels[i]), texts[i]));
        QVERIFY(waitUntil([&] { return screen->unitDropdown()->isVisibleTo(screen); },
                          "screen->unitDropdown()->isVisibleTo(screen)"));
        shootBothLanguages(QStringLiteral("add-product"));
        ACT(s->click(s->tr("save"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->sees(s->tr("product_added")); }, "s->sees(s->tr(\"product_added\"))"));
        // The back office holds it as typed.
        bool stored = false;
        for (const Json &p : fx->server().data(QStringLiteral("products")))
            stored = stored || (p.value("barcode", std::string()) == "6299990077" && p.value("en_name", std::string()) == "Mango juice");
        QVERIFY2(stored, "the new product is not on the back office");
        ACT(s->click(s->tr("cancel"), QAccessible::Button));
        QVERIFY2(waitUntil([&] { return onSalesScreen(); }, "onSalesScreen()"),
                 qPrintable(QStringLiteral("still on %1; Cancel: %2")
                                .arg(s->home()->currentBody()->metaObject()->className(),
                                     s->unusable(s->find(s->tr("cancel"), QAccessible::Button)))));

        // The grid offers it once the catalogue has taken it; then the scanner finds it.
        const QString mango = s->shownLanguage == QLatin1String("ar") ? texts[0] : texts[1];
        // Searched again now and then until the catalogue has it (a pace, not a limit).
        const Awaiting awaiting(QStringLiteral("the new product's tile after a search for it"));
        do
            ACT(s->fill(s->tr("search"), QStringLiteral("Mango")));
        while (!QTest::qWaitFor([&] { return s->tileShown(mango); }, 1000));
        QVERIFY2(s->tileShown(mango), "the new product is not in the grid");
        ACT(s->fill(s->tr("search"), QString()));
        ACT(s->scan(QStringLiteral("6299990077")));
        QVERIFY(waitUntil([&] { return s->shownLineCount() == 1; }, "s->shownLineCount() == 1"));
        using Col = invoice_panel::CartModel::Column;
        QCOMPARE(s->newestLine(Col::BarcodeColumn), QStringLiteral("6299990077"));
        QCOMPARE(s->newestLine(Col::NameColumn), mango);
        QCOMPARE(s->newestLine(Col::PriceColumn).toDouble(), 9.0);
        ACT(s->press(Qt::Key_F10)); // the cart cleared
        QVERIFY(waitUntil([&] { return s->cartShownEmpty(); }, "s->cartShownEmpty()"));
    }

    void recordAnExpense()
    {
        s->drawerEntry(QStringLiteral("add_expenses"));
        expenses::AddExpenses *screen = nullptr;
        QVERIFY(waitUntil([&] { return (screen = body<expenses::AddExpenses>()); },
                          "(screen = body<expenses::AddExpenses>())"));
        QVERIFY(waitUntil([&] { return screen->supplierDropdown(); }, "screen->supplierDropdown()"));
        ACT(s->fill(s->tr("supplier_invoice_no"), QStringLiteral("SUP-881")));

        // A catalogue product found by its barcode, 2 at 115, VAT included.
        const QString product = s->shownLanguage == QLatin1String("ar") ? QStringLiteral("عصير برتقال وسط")
                                                                          : QStringLiteral("Orange Juice Medium");
        pickExpenseItem(QStringLiteral("6280000010023"), product);
        QVERIFY(waitUntil([&] { return screen->productSelection()->selectedProduct().has_value(); },
                          "screen->productSelection()->selectedProduct().has_value()"));
        ACT(s->fill(s->tr("count"), QStringLiteral("2")));
        ACT(s->fill(s->tr("thePrice"), QStringLiteral("115")));
        ACT(s->click(s->tr("add"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return shownExpenseLines() == 1; }, "shownExpenseLines() == 1"));

        // A free-text item, 100 with VAT added.
        const QString service = QStringLiteral("Cleaning service");
        pickExpenseItem(service, service);
        ACT(s->fill(s->tr("thePrice"), QStringLiteral("100")));
        ACT(s->click(s->tr("add"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return shownExpenseLines() == 2; }, "shownExpenseLines() == 2"));

        // The line shows the product under the name the expense records (its
        // Arabic name, in either language).
        auto *table = screen->lines()->table();
        const QString firstLine = table->model()->index(0, expenses::ExpenseLinesModel::name).data().toString();
        QVERIFY2(!firstLine.isEmpty() && firstLine != service, qPrintable(firstLine));
        chooseLineTaxByKeyboard(firstLine, TaxType::vatIncluded);
        chooseLineTaxByMouse(service, TaxType::vatNotIncluded);
        // 230 with VAT in it holds 30.00; 100 plus VAT adds 15.00.
        QVERIFY(waitUntil([&] { return shownExpenseTotal(QStringLiteral("tax")) == QStringLiteral("45.00"); },
                          "shownExpenseTotal(QStringLiteral(\"tax\")) == QStringLiteral(\"45.00\")"));
        QCOMPARE(shownExpenseTotal(QStringLiteral("total")), QStringLiteral("345.00"));
        shootBothLanguages(QStringLiteral("add-expenses"));

        ACT(s->click(s->tr("save"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return fx->server().data(QStringLiteral("expenses")).size() == size_t(1); },
                          "fx->server().data(QStringLiteral(\"expenses\")).size() == size_t(1)"));
        const Json &voucher = fx->server().data(QStringLiteral("expenses"))[0];
        QCOMPARE(voucher["items"].size(), size_t(2));
        QCOMPARE(dumped(voucher["tax_val"]), dumped(Json("45.00")));
        QCOMPARE(dumped(voucher["invoice_no"]), dumped(Json("SUP-881")));
        QVERIFY(waitUntil([&] { return shownExpenseLines() == 0; }, "shownExpenseLines() == 0"));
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

    // Both languages: the right-to-left forms take the same typing and clicks.
    void backOfficeRoad_data()
    {
        bothLanguages();
    }
    void backOfficeRoad()
    {
        QFETCH(QString, language);
        walkLanguage = language;
        s->start("/LoginScreen", walkLanguage, QSize(1280, 720));
        s->signIn(true);
        addCustomerAndSellToThem();
        addProductAndScanIt();
        recordAnExpense();
    }
};

QTEST_MAIN(TestBackOfficeFormsE2E)
#include "tst_back_office_forms_e2e_xvfb.moc"
