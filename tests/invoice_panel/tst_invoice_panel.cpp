/*
 * Drives the invoice panel as a cashier would, with scanned keys, mouse clicks and typed text, and
 * compares what the widgets show with what the cart computed. Most tests build a Panel, which
 * loads start-up data and customers from the fixture's back office, points the cart at a small
 * local catalogue and shows the panel in a real window. Scans go to that window and clicks to the
 * table's viewport, then travel through the panel into InvoiceCubit and come back as rows, totals
 * and button states. Two tests leave the panel out and run the product picker alone over a large
 * generated catalogue. A waiting check is used where the widget answers later, from the event
 * loop.
 */
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "screen_look.h"
#include "ui_watch.h"
#include "../repository/repository_fixture.h"
#include "../shell/shell_fixture.h"
#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/session/session.h"
#include "core/model/product_catalogue.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/pricing/money.h"
#include "core/model/product_search.h"
#include "core/repository/init_data_repository.h"
#include "ui/screens/home/body/invoice/barcode_scanner_listener.h"
#include "ui/screens/home/body/invoice/cart_model.h"
#include "ui/screens/home/body/invoice/cart_row_delegate.h"
#include "ui/screens/home/body/invoice/cart_table_view.h"
#include "ui/screens/home/body/invoice/customer_notes.h"
#include "ui/screens/home/body/invoice/customer_selector.h"
#include "ui/screens/home/body/invoice/invoice.h"
#include "ui/screens/home/body/invoice/invoice_numbers_item.h"
#include "ui/screens/home/body/invoice/add_button.h"
#include "ui/screens/home/body/invoice/item_selector.h"
#include "ui/screens/home/body/invoice/mini_invoice.h"
#include "ui/screens/home/body/invoice/pre_invoice_info.h"
#include "ui/widgets/app_text.h"
#include "ui/screens/home/drawer_screens/add_expenses/widgets/product_list/product_selection.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/dialog/alert_dialog.h"
#include "core/model/invoice.h"
#include "ui/screens/home/body/invoice/pay.h"
#include "ui/screens/home/body/invoice/pay_segment.h"
#include "ui/screens/home/body/invoice/product_selector.h"
#include "ui/screens/home/body/invoice/total.h"
#include "ui/screens/home/home_bloc_provider.h"
#include "ui/widgets/dialog/dialog_frame.h"
#include "ui/widgets/form_field.h"

using namespace invoice_panel;

namespace {

// n products "Product i" / "منتج i" at 2.50, barcodes 6280000000000 + i.
ProductCatalogue numberedCatalogue(int n)
{
    Json list = Json::array();
    // Ids start at 1 but names and barcodes at 0, so Product 49 has id 50 and barcode
    // 6280000000049.
    for (int i = 0; i < n; ++i)
        list.push_back(Json{{"id", i + 1},
                            {"en_name", "Product " + std::to_string(i)},
                            {"ar_name", "منتج " + std::to_string(i)},
                            {"price", 2.5},
                            {"barcode", std::to_string(6280000000000LL + i)}});
    // The list goes through the JSON reader, so the catalogue holds its records as read and can
    // report through builtCount how many it has built.
    return ProductCatalogue::read(QByteArray::fromStdString(list.dump()));
}

// The id goes into the barcode with five digits, which makes 13 in all: id 4 gives 6281000000004.
Product product(qint64 id, double price, const QString &en, const QString &ar)
{
    Product p;
    p.id = id;
    p.oPrice = price;
    p.enName = en;
    p.arName = ar;
    p.barcode = QStringLiteral("62810000%1").arg(id, 5, 10, QChar('0'));
    p.availableCount = 100;
    p.taxRate = 15;
    // Even ids have the tax inside the price and odd ids get it added on top, so a cart with
    // neighbouring products covers both ways.
    p.taxType = id % 2 == 0;
    p.cost = 1.0;
    p.unitName = QStringLiteral("حبة");
    p.enUnitName = QStringLiteral("Piece");
    return p;
}

// The tests address these products by list index, which is one below the id: index 3 is product 4,
// the cardamom at 45.
QList<Product> catalogue()
{
    QList<Product> list{
        product(1, 12.5, "Arabic coffee", "قهوة عربية"),
        product(2, 18, "Saffron tea with fresh mint leaves and honey", "شاي بالزعفران مع أوراق النعناع الطازجة والعسل"),
        product(3, 7.25, "Date biscuits", "بسكويت التمر"),
        product(4, 45, "Cardamom 250 g", "هيل ٢٥٠ غرام"),
        product(5, 3.5, "Water", "ماء"),
    };
    Extras sugar;
    sugar.id = QStringLiteral("1");
    sugar.enText = QStringLiteral("Sugar");
    sugar.arText = QStringLiteral("السكر");
    SupOptions little;
    little.enText = QStringLiteral("Little");
    little.arText = QStringLiteral("قليل");
    sugar.supOptions = {little};
    // Index 0 is the one product with options to choose. The tests that set no prompts scan the
    // indexes 2 to 4, and screenshots supplies an answer before it scans this one.
    list[0].extras = {sugar};
    return list;
}

// The panel inside the home holders' provider, as the home body holds it,
// with the start-up data and customers from the back office.
struct Panel
{
    // Owns the cubits and is the parent of the panel, so the invoice pointer below needs no
    // delete.
    HomeBlocProvider host;
    ProductCatalogue products{catalogue()};
    invoice_panel::Invoice *invoice = nullptr;
    // The scanner's clock in this test; scan moves it on by hand.
    qint64 now = 1000;

    // The order matters: start-up data, cart context and customers are in place before the panel
    // is built, so it opens with its data already there.
    explicit Panel(Session &session, QSize size = {470, 560}) : host(session, false)
    {
        await(host.payCubit()->getInitData());
        InvoiceCubit *cart = host.invoiceCubit();
        // The catalogue of the test: the scanner finds products here.
        cart->setContext(CartContext{.startupData = [this]() -> const Init * {
                                         // Asks the pay cubit on each call instead of keeping a
                                         // copy, and gives null while no start-up data is loaded.
                                         const auto &init = host.payCubit()->initData();
                                         return init ? &*init : nullptr;
                                     },
                                     .catalogue = [this]() -> const ProductCatalogue * { return &products; }});
        // Awaited here so that the customer row is past its loading state and a test can pick
        // customers by index at once.
        await(cart->getCustomers());
        auto *layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        invoice = new invoice_panel::Invoice(session, &host);
        layout->addWidget(invoice);
        host.resize(size);
        host.show();
        // The scan keys are sent to the window handle, so the window has to be on screen first. A
        // failure is just a warning here; the test's own checks decide.
        if (!QTest::qWaitForWindowExposed(&host))
            qWarning("panel not exposed");
        // Key times come from the counter and not from the machine, so a slow run cannot stretch a
        // scan into what looks like slow typing.
        invoice->scanner()->setClock([this](const QKeyEvent *) { return now; });
        QCoreApplication::processEvents();
    }
    InvoiceCubit *cart() { return host.invoiceCubit(); }
    CartTableView *table() { return invoice->selectedProducts()->table(); }
    CartModel *model() { return invoice->selectedProducts()->model(); }
    // Types a barcode as a scanner would: one key every 5 ms of the test's clock, then Return. A
    // 13-digit code takes 13 x 5 + 5 = 70 ms.
    void scan(const QString &barcode)
    {
        for (const QChar c : barcode) {
            now += 5;
            // The key goes to the window and not to a field, because a scan has to be noticed
            // wherever the focus is.
            QTest::keyClick(host.windowHandle(), c.toLatin1());
        }
        now += 5;
        QTest::keyClick(host.windowHandle(), Qt::Key_Return);
    }
    // The rectangle is in viewport coordinates, which is why click sends its mouse events to the
    // viewport.
    QRect cell(int row, int column) { return table()->visualRect(model()->index(row, column)); }
    void click(const QPoint &at)
    {
        QCoreApplication::processEvents(); // the last closed field is settled
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, at);
    }
};

} // namespace

class TestInvoicePanel : public QObject
{
    Q_OBJECT
    RepositoryFixture bo;
    // Built anew for each test, while the back office fixture above lives as long as the test
    // class and is started and stopped around each test.
    std::unique_ptr<ShellFixture> shell;

private Q_SLOTS:
    // Gives each test and each data row the same start: a running back office, no start-up data in
    // the session, a window size of 1100 x 600, sounds off, and the English dark look.
    void init()
    {
        shell = std::make_unique<ShellFixture>();
        bo.startOnline();
        bo.session.setInit(std::nullopt);
        ScreenUtil::setWindowSize(QSizeF(1100, 600));
        bo.store.saveData(QStringLiteral("sounds"), false);
        // Tests that need another look call this again before they build the panel, as screenshots
        // does.
        useLook(bo.session, QStringLiteral("en"), true);
    }
    void cleanup()
    {
        bo.stop();
        shell.reset();
    }

    // A burst of keys anywhere in the window adds the product; the row and
    // the totals show what the cart engine computed.
    void scansReachTheCartAndTotalsMatchTheEngine()
    {
        Panel p(bo.session);
        QVERIFY(p.invoice->selectedProducts()->showsEmptyCart());
        // With nothing to sell, the pay segment is dimmed; it becomes active again below once a
        // scan has filled the cart.
        QVERIFY(p.invoice->payBar()->paySegment()->dimmed());
        p.scan(p.products[3].barcode.value());
        p.scan(p.products[4].barcode.value());
        p.scan(p.products[4].barcode.value());
        // Three scans give two lines, because the second scan of the water raises its count.
        QCOMPARE(p.cart()->selectedProducts().size(), 2);
        QVERIFY(!p.invoice->selectedProducts()->showsEmptyCart());
        QCOMPARE(p.model()->rowCount(), 2);
        // The product scanned last is in the top row.
        QCOMPARE(p.model()->index(0, CartModel::NameColumn).data().toString(), QStringLiteral("Water"));
        QCOMPARE(p.model()->index(0, CartModel::CountColumn).data().toString(), QStringLiteral("2"));
        QVERIFY(!p.invoice->payBar()->paySegment()->dimmed());

        p.scan(QStringLiteral("0000000000000")); // names nothing
        // An unknown barcode leaves the cart as it was.
        QCOMPARE(p.cart()->selectedProducts().size(), 2);

        invoice_panel::Total *t = p.invoice->totals();
        QCOMPARE(t->subTotal()->value(), p.cart()->subTotal());
        QCOMPARE(t->discount()->value(), p.cart()->discount());
        QCOMPARE(t->tax()->value(), p.cart()->tax());
        QCOMPARE(t->finalTotal()->value(), p.cart()->total());
        // The count adds up pieces, not lines: 1 cardamom and 2 waters.
        QCOMPARE(t->count()->value(), QStringLiteral("3"));
        // 45 with 15 % included + 2 x 3.50 with 15 % added; sub total - discount + tax = total.
        QCOMPARE(p.cart()->subTotal(), QStringLiteral("46.13"));
        // The sub total is net: 45 / 1.15 = 39.13 plus 7.00 makes 46.13. The tax is 5.87 + 1.05 =
        // 6.92 and the total 53.05. Both sides are turned into halalas first, since sums of
        // decimal doubles may differ in the last bits.
        QCOMPARE(Money::halalas(t->subTotal()->value().toDouble() - t->discount()->value().toDouble()
                                + t->tax()->value().toDouble()),
                 Money::halalas(t->finalTotal()->value().toDouble()));
        // Adds the figures as the cells print them, 39.13 and 7.00, so rounding in the rows cannot
        // drift away from the sub total.
        double lines = 0;
        for (int r = 0; r < p.model()->rowCount(); ++r)
            lines += p.model()->index(r, CartModel::TotalColumn).data().toString().toDouble();
        QCOMPARE(QString::number(lines, 'f', 2), p.cart()->subTotal());
    }

    // The count control's buttons, the remove icon and the typed count.
    void rowTapsAndTypedCounts()
    {
        Panel p(bo.session);
        p.scan(p.products[2].barcode.value());
        // The plus, minus and field places depend on the layout direction, so they are asked of
        // the delegate with the table's own direction.
        const Qt::LayoutDirection dir = p.table()->layoutDirection();
        // Taken once and used for all the count clicks; the single row keeps its place while its
        // count changes.
        const QRect count = p.cell(0, CartModel::CountColumn);
        p.click(CartRowDelegate::plusRect(count, dir).center());
        p.click(CartRowDelegate::plusRect(count, dir).center());
        // The scan put in 1 and two taps on plus make it 3.
        QCOMPARE(p.cart()->counters().at(0), 3.0);
        p.click(CartRowDelegate::minusRect(count, dir).center());
        QCOMPARE(p.cart()->counters().at(0), 2.0);

        // The field opens with its text selected; Enter hands the count over.
        p.click(CartRowDelegate::fieldRect(count, CartModel::CountColumn, dir).center());
        QLineEdit *editor = p.table()->rowDelegate()->currentEditor();
        QVERIFY(editor);
        // With the old text selected, the first key replaces it. Otherwise typing 0 after the 2
        // would hand over 20.
        QCOMPARE(editor->selectedText(), QStringLiteral("2"));
        QTest::keyClicks(editor, QStringLiteral("0"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(p.cart()->counters().at(0), 2.0); // 0 is refused
        QCOMPARE(p.model()->index(0, CartModel::CountColumn).data().toString(), QStringLiteral("2"));

        p.click(CartRowDelegate::fieldRect(count, CartModel::CountColumn, dir).center());
        // Fetched again, because each opening of a field has its own current editor and the
        // earlier pointer must not be used.
        editor = p.table()->rowDelegate()->currentEditor();
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("7"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(p.cart()->counters().at(0), 7.0);

        // A field left without Enter changes nothing.
        p.click(CartRowDelegate::fieldRect(p.cell(0, CartModel::PriceColumn), CartModel::PriceColumn, dir).center());
        editor = p.table()->rowDelegate()->currentEditor();
        QVERIFY(editor);
        // The 99 is typed but never confirmed; dropping the editor must throw it away, so the
        // price read below is still 7.25.
        QTest::keyClicks(editor, QStringLiteral("99"));
        p.table()->rowDelegate()->dropEditor();
        QCOMPARE(p.cart()->selectedProducts().at(0).price(p.cart()->priceList()), 7.25);

        // The remove column's cell is looked up now, and the click on its middle takes out the
        // last line, which brings back the empty-cart picture.
        const QRect remove = p.cell(0, CartModel::RemoveColumn);
        p.click(remove.center());
        QVERIFY(p.cart()->selectedProducts().isEmpty());
        QVERIFY(p.invoice->selectedProducts()->showsEmptyCart());
    }

    void fullPayModeShowsTheWideTable()
    {
        Panel p(bo.session);
        p.scan(p.products[2].barcode.value());
        // Counts the columns that are not hidden, so the check does not depend on which ones a
        // mode hides.
        const auto visibleColumns = [&] {
            int n = 0;
            for (int c = 0; c < CartModel::ColumnCount; ++c)
                n += p.table()->isColumnHidden(c) ? 0 : 1;
            return n;
        };
        QCOMPARE(visibleColumns(), 7);
        QVERIFY(!p.invoice->selectedProducts()->searchField()->isVisible());
        // This mode shows three more columns than the normal one and brings up the search field.
        p.invoice->setFillPayMode(true);
        QCOMPARE(visibleColumns(), 10);
        QVERIFY(p.invoice->selectedProducts()->searchField()->isVisible());
        // A search that matches nothing leaves an empty table, not the empty-cart picture.
        p.invoice->selectedProducts()->searchField()->setText(QStringLiteral("zzz"));
        // The filter is set on the model directly and refresh is called by hand, so the check does
        // not wait for the field to pass its text on.
        p.invoice->selectedProducts()->model()->setFilter(QStringLiteral("zzz"));
        p.invoice->selectedProducts()->refresh();
        QCOMPARE(p.model()->rowCount(), 0);
        // The cart still holds its line. The picture stands for an empty cart and not for an empty
        // list of rows.
        QVERIFY(!p.invoice->selectedProducts()->showsEmptyCart());
    }

    // A search of a large catalogue is ranked off the window's thread: the
    // window spends almost nothing on a keystroke whatever the ranking
    // costs, the list keeps its hits meanwhile, a newer search drops the
    // older one, and Enter takes the best hit of what was typed.
    void aSearchIsRankedOffTheWindowThread()
    {
        // The catalogue is this large so that one ranking costs measurable time; a guard further
        // down fails the test if it takes 4 ms or less.
        ProductCatalogue catalogue = numberedCatalogue(600000);
        // What the broadest search costs where it runs.
        double rankingMs = UiWatch::threadCpuMs();
        // Run directly on this thread as the yardstick. A single digit is a broad search, and the
        // result is cut at 30 hits.
        QCOMPARE(ProductSearch::rank(catalogue.searchKeys(), QStringLiteral("1"), 30).size(), 30);
        rankingMs = UiWatch::threadCpuMs() - rankingMs;

        InvoiceCubit cart{bo.session};
        QWidget host;
        ItemSelector picker(bo.session, &cart, [&catalogue] { return &catalogue; }, &host);
        SearchableDropdown<Product> *dropdown = picker.productDropdown();
        dropdown->initData();
        // Kept to show that the list does not go blank or change while a ranking is under way.
        const QStringList before = dropdown->shownTexts();

        UiWatch watch;
        const double cpuBefore = UiWatch::threadCpuMs();
        // The three texts follow each other without a return to the event loop, so each search
        // starts while the one before it is still pending.
        for (const QString &typed : {QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("99999")}) {
            picker.searchController()->setText(typed);
            dropdown->searchChanged(typed);
        }
        // Checked before any events are processed: the search is still running and the list still
        // shows the earlier hits.
        QVERIFY(picker.ranking());
        QCOMPARE(dropdown->shownTexts(), before);
        // Runs the event loop until the result has been taken over. The long limit is there for
        // slow machines and is not a measure of speed.
        QTRY_VERIFY_WITH_TIMEOUT(!picker.ranking(), 20000);
        const double windowMs = UiWatch::threadCpuMs() - cpuBefore;
        // The hits belong to the last text typed, not to 1 or 9. Other names hold 99999 as well,
        // such as Product 199999, so this checks the order of the hits too.
        QCOMPARE(dropdown->shown().value(0).enName, std::optional<QString>(QStringLiteral("Product 99999")));
        qInfo() << "ranking here" << rankingMs << "ms CPU; the window spent" << windowMs << "ms over three keys,"
                << "longest tick" << watch.latestTickCpuMs() << "ms CPU";
        // Judged against the ranking's own cost, which differs fourfold
        // between the optimized and the sanitizer build: three keys ranked
        // on this thread would cost it at least one whole ranking. No fixed
        // bound in milliseconds: on a busy machine both figures grow.
        QVERIFY2(rankingMs > 4, "the catalogue is too small to tell");
        // Both figures have to stay under half of one ranking: if a ranking costs 40 ms, the three
        // keys together and the longest tick must each take less than 20 ms.
        QVERIFY2(windowMs * 2 < rankingMs && watch.latestTickCpuMs() * 2 < rankingMs,
                 qPrintable(QStringLiteral("window %1 ms, longest tick %2 ms, one ranking %3 ms")
                                .arg(windowMs).arg(watch.latestTickCpuMs()).arg(rankingMs)));

        picker.searchController()->setText(QStringLiteral("product 4321"));
        dropdown->searchChanged(QStringLiteral("product 4321"));
        QVERIFY(picker.ranking());
        // Enter does not wait for the event loop. The ranking has ended when the call returns, and
        // the selection is already the best hit for the text just typed.
        dropdown->searchSubmitted();
        QVERIFY(!picker.ranking());
        QVERIFY(dropdown->selectedItem());
        QCOMPARE(dropdown->selectedItem()->enName.value_or(QString()), QStringLiteral("Product 4321"));
    }

    // The customers come from the back office; a named customer brings its
    // notes and edit buttons, and edit hands its phone to the add-customer screen.
    // The product pickers (the cart's list, the expenses card) search the
    // whole catalogue by its search texts and build only the records they
    // list; a product appended later is found.
    void productPickersSearchTheCatalogue()
    {
        ProductCatalogue catalogue = numberedCatalogue(500);
        InvoiceCubit cart{bo.session};
        QWidget host;
        ItemSelector picker(bo.session, &cart, [&catalogue] { return &catalogue; }, &host);
        // Without a search the picker holds just the first part of the 500 products.
        QCOMPARE(picker.productDropdown()->items().size(), SearchableDropdownState::maxShown);

        // Types a search, waits until its ranking is done and returns the English names in the
        // order shown.
        const auto hits = [&picker](const QString &typed) {
            picker.searchController()->setText(typed);
            picker.productDropdown()->searchChanged(typed);
            QStringList names;
            // On a timeout it returns a text of its own, so the failed comparison says what went
            // wrong instead of showing an old list.
            if (!QTest::qWaitFor([&picker] { return !picker.ranking(); }, 10000))
                return QStringList{QStringLiteral("still ranking")};
            for (const Product &p : picker.productDropdown()->shown())
                names << p.enName.value_or(QString());
            return names;
        };
        const QStringList names = hits(QStringLiteral("PRODUCT 12"));
        QCOMPARE(names.size(), 11); // 12 and 120..129
        // The exact number comes before the longer ones, such as Product 120, and the capitals
        // make no difference.
        QCOMPARE(names.first(), QStringLiteral("Product 12"));
        QCOMPARE(hits(QStringLiteral("product")).size(), SearchableDropdownState::maxShown);
        // Two searches and the opening list may not build all 500 records; searching works on the
        // search texts alone.
        QVERIFY(catalogue.builtCount() <= 2 * SearchableDropdownState::maxShown);

        // The expenses card: barcodes holding the typed text, in catalogue order.
        const QList<Product> byBarcode = expenses::ProductSelection::search(catalogue, QStringLiteral("00000049"), 30);
        // Product 49 has barcode 6280000000049 and product 490 has 6280000000490. Both hold the
        // typed digits, while 149 has a 1 in front of its 49 and does not.
        QCOMPARE(byBarcode.size(), 11); // 49 and 490..499
        QCOMPARE(*byBarcode.first().id, 50);
        // An empty text matches everything, and the limit of 30 cuts the list.
        QCOMPARE(expenses::ProductSelection::search(catalogue, QString(), 30).size(), 30);
        QVERIFY(catalogue.builtCount() <= 3 * SearchableDropdownState::maxShown);

        // A copy of the first product with an id beyond the 500 and a name nobody else has, so a
        // hit can only be the appended record.
        Product later = catalogue.at(0);
        later.id = 1000;
        later.enName = QStringLiteral("Zaatar mix");
        catalogue.append(later);
        // The picker is told about the change before the next search, as the catalogue itself was
        // altered behind its lambda.
        picker.catalogueChanged();
        QCOMPARE(hits(QStringLiteral("zaatar")), QStringList{QStringLiteral("Zaatar mix")});
    }

    void customerRowAndPayBar()
    {
        Panel p(bo.session);
        CustomerSelector *row = p.invoice->customerSelector();
        QVERIFY(!row->showsLoading());
        // The test takes the customer at index 1 as the named one, so a default customer alone
        // would not do.
        QVERIFY(p.cart()->customers().size() >= 2);
        QVERIFY(!row->notesButton()->isVisible());
        QVERIFY(p.invoice->payBar()->suspendSegment()->dimmed()); // the default customer
        QCOMPARE(row->list()->customerDropdown()->label(), QStringLiteral("Cash Customer"));

        Customer named = p.cart()->customers().at(1);
        // Changes the local copy, and this copy is what gets selected below; the customer in the
        // cart's list keeps its own discount.
        named.discount = JsonNumber(7.5);
        // The customer list ranks by name and phone, whatever the letters' case.
        QVERIFY(named.phone && named.enName);
        // value(0) gives an empty customer when nothing is found, so a miss fails the comparison
        // instead of reading past the list.
        QCOMPARE(row->list()->filterCustomers(*named.phone).value(0).id, named.id);
        QCOMPARE(row->list()->filterCustomers(named.enName->toUpper()).value(0).id, named.id);
        QVERIFY(row->list()->filterCustomers(QStringLiteral("no such customer")).isEmpty());
        p.cart()->selectCustomer(named, false);
        QVERIFY(row->notesButton()->isVisible());
        QVERIFY(row->editButton()->isVisible());
        QCOMPARE(row->list()->customerDropdown()->label(), ItemSelector::customerText(named, bo.session.language));
        // A sale can be suspended for a named customer but not for the default one.
        QVERIFY(!p.invoice->payBar()->suspendSegment()->dimmed());
        // The chosen customer's discount in the badge, beside the clear mark.
        SearchableDropdown<Customer> *customers = row->list()->customerDropdown();
        // Waited for, because the badge does not have to be there at once after the selection.
        QTRY_VERIFY(customers->showsBadge());
        QCOMPARE(customers->badgeText(), QStringLiteral("7.5%"));
        QVERIFY(customers->showsClearMark());
        QVERIFY(customers->clearMark()->isVisible());

        row->editButton()->tap();
        // The phone is left in the drawer cubit, and the screen index moves with the same tap.
        QCOMPARE(p.host.drawerCubit()->customerPhone(), named.phone.value_or(QString()));
        QCOMPARE(p.host.drawerCubit()->screenIndex(), int(DrawerCubit::addCustomerScreen));

        p.invoice->payBar()->cancelSegment()->tap(); // back to the default customer
        // The default customer is the first in the list.
        QCOMPARE(p.cart()->selectedCustomer().id, p.cart()->customers().first().id);
        QVERIFY(!row->notesButton()->isVisible());
        QTRY_VERIFY(!customers->showsBadge());
        QVERIFY(!customers->showsClearMark());

        // Nobody found: the link opens the add-customer screen, the list closes.
        QVERIFY(p.host.drawerCubit()->changeScreen(DrawerCubit::homeBodyScreen, 0));
        // The drawer was set back to the home screen just before, so the add-customer screen found
        // at the end comes from the link and not from the earlier tap on edit.
        QTest::mouseClick(customers, Qt::LeftButton, {}, QPoint(20, customers->height() / 2));
        QVERIFY(customers->menu());
        QTest::keyClicks(customers->menu()->searchBox(), QStringLiteral("no such customer"));
        QWidget *link = customers->menu()->emptyLink();
        QVERIFY(link && link->isVisible());
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(2, link->height() / 2));
        // The list closes from the event loop, after which menu returns null.
        QTRY_VERIFY(!customers->menu());
        QCOMPARE(p.host.drawerCubit()->screenIndex(), int(DrawerCubit::addCustomerScreen));
    }

    // The notes button opens the dialog with the customer's notes; a note
    // the back office takes is added to the list.
    void customerNotesAreShownAndAdded()
    {
        Panel p(bo.session);
        const Customer named = p.cart()->customers().at(1);
        p.cart()->selectCustomer(named, false);
        p.invoice->customerSelector()->notesButton()->tap();
        CustomerNotes *notes = nullptr;
        // The dialog opens some time after the tap and need not be a child of the panel, so the
        // whole application is searched until a visible one turns up. The cast inside the loop
        // leaves notes set to the dialog when the search succeeds.
        QVERIFY(QTest::qWaitFor([&] {
            for (QWidget *w : QApplication::allWidgets())
                if ((notes = qobject_cast<CustomerNotes *>(w)) && w->isVisible())
                    return true;
            return false;
        }));
        const qsizetype before = notes->shownNotes().size();
        QVERIFY(await(notes->postNote(QStringLiteral("Prefers his coffee without sugar"))));
        QCOMPARE(notes->shownNotes().size(), before + 1);
        QCOMPARE(notes->shownNotes().last(), QStringLiteral("Prefers his coffee without sugar"));
        // Read from the cart again, because named is a copy made before the note was posted. The
        // note has to reach the cart's customer as well as the dialog.
        QCOMPARE(p.cart()->customers().at(1).notes.last(), QStringLiteral("Prefers his coffee without sugar"));
        QVERIFY(!await(notes->postNote(QStringLiteral("   ")))); // nothing to post
        // One request for two calls: the note made of blanks is turned down before anything is
        // sent.
        QCOMPARE(bo->requestsTo(QStringLiteral("/api/customers-notes-admin")).size(), 1);
        DialogFrame::of(notes)->close();
    }

    // The sale summary: the payment methods by name, and the three ways out.
    void saleSummary_data()
    {
        // The first two values are object names of buttons, while finish and outside are words
        // that the test translates into a tap on the cancel button and a closed frame.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result"); // 0 print, 1 PDF, -1 nothing
        QTest::addColumn<int>("drawerOpened");
        QTest::newRow("print") << "miniInvoicePrint" << 0 << 0;
        QTest::newRow("pdf") << "miniInvoicePdf" << 1 << 0;
        // Finishing without printing is the one way out here that opens the cash drawer; it gives
        // no print or PDF choice.
        QTest::newRow("finish without printing") << "finish" << -1 << 1;
        QTest::newRow("closed outside") << "outside" << -1 << 0;
    }
    void saleSummary()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        QFETCH(int, drawerOpened);
        Init init;
        init.currency = QStringLiteral("SAR");
        PaymentMethods cash;
        cash.id = 2;
        cash.enName = QStringLiteral("Cash");
        cash.arName = QStringLiteral("نقدي");
        PaymentMethods card;
        card.id = 3;
        card.enName = QStringLiteral("Card");
        init.paymentMethods = QList<PaymentMethods>{cash, card};
        ::Invoice sale;
        sale.total = Money::of(57.5);
        sale.invoiceNo = QStringLiteral("INV-0009");
        sale.invoiceDate = QStringLiteral("2024-01-05 15:04:05");
        Payments byCash;
        // The payment names its method as text and the start-up data as a number; the two still
        // have to be matched to find the name.
        byCash.methodId = QStringLiteral("2");
        Payments byCard;
        byCard.methodId = QStringLiteral("3");
        sale.payments = QList<Payments>{byCash, byCard};
        // The names follow the order of the payments, joined with a comma.
        QCOMPARE(miniInvoicePaymentText(sale, &init, false, "en"), QStringLiteral("Cash, Card"));
        QCOMPARE(miniInvoicePaymentText(sale, &init, true, "en"), QString());

        QWidget host;
        host.resize(1100, 600);
        host.show();
        int drawers = 0;
        // Returns at once with a future, which is fulfilled when the dialog is left. The lambda
        // stands in for the cash drawer and counts how often it is opened.
        auto future = showMiniInvoice(&host, sale, MiniInvoiceOptions{&init, false, [&] { ++drawers; }, "en"});
        AppAlertDialog *dialog = nullptr;
        // The dialog may sit inside the host's window or in a window of its own, so both places
        // are searched until it is visible.
        QVERIFY(QTest::qWaitFor([&] {
            dialog = host.window()->findChild<AppAlertDialog *>();
            if (!dialog)
                for (QWidget *w : QApplication::topLevelWidgets())
                    if ((dialog = w->findChild<AppAlertDialog *>()))
                        break;
            return dialog && dialog->isVisible();
        }));
        // The date and the time, each once (in the machine's zone).
        QStringList values;
        for (const PreInvoiceInfo *row : dialog->findChildren<PreInvoiceInfo *>())
            values << row->value()->displayedText();
        // Four rows are expected, from top to bottom; the third holds the date and the fourth the
        // time.
        QCOMPARE(values.size(), 4);
        QCOMPARE(values[2].count(QLatin1Char('/')), 2);
        QVERIFY2(!values[2].contains(QLatin1Char(':')), qPrintable(values[2]));
        // One colon means hours and minutes without the seconds.
        QCOMPARE(values[3].count(QLatin1Char(':')), 1);
        // The time 15:04:05 is expected in twelve-hour form, so it ends in PM.
        QVERIFY2(values[3].endsWith(QLatin1String(" PM")), qPrintable(values[3]));
        if (button == QLatin1String("finish"))
            dialog->cancelButton()->tap();
        else if (button == QLatin1String("outside"))
            DialogFrame::of(dialog)->close();
        else
            dialog->findChild<AppButton *>(button)->tap();
        // Waits for the dialog's answer after the tap. Leaving without a choice gives an empty
        // optional, which is compared as -1; false becomes 0 for print and true 1 for PDF.
        const std::optional<bool> chosen = await(future);
        QCOMPARE(chosen.has_value() ? int(*chosen) : -1, result);
        QCOMPARE(drawers, drawerOpened);
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::newRow("ar dark") << "ar" << true;
        QTest::newRow("en light") << "en" << false;
    }
    void screenshots()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        // Set before the panel is built, and in place of the look that init chose.
        useLook(bo.session, language, dark);
        Panel p(bo.session);
        // The options pop-up answers with the product as it was offered.
        p.cart()->setPrompts(CartPrompts{.chooseOptions = [](const Product &product, const std::optional<Product> &) {
            // The answer is ready at once, so the scan of the coffee with its sugar option goes
            // through without a window waiting for a click.
            return QtFuture::makeReadyFuture(std::optional<Product>(product));
        }});
        // Six scans make five lines, since index 1 comes twice and ends with a count of 2.
        for (int i : {0, 1, 2, 3, 4, 1})
            p.scan(p.products[i].barcode.value());
        p.cart()->increaseCounter(2, 1.75);
        p.cart()->selectCustomer(p.cart()->customers().at(1), false);
        QCoreApplication::processEvents();
        QVERIFY(!p.invoice->selectedProducts()->showsEmptyCart());
        // Every label is translated: no key shows as itself.
        for (const QString &key : {"subTotal", "discount", "tax", "finalTotal", "count"}) {
            // Each figure's widget carries its text key as object name. A label equal to that key
            // means that no translation was found.
            auto *item = p.invoice->findChild<InvoiceNumbersItem *>(key);
            QVERIFY(item);
            QVERIFY2(item->label() != key, qPrintable(key));
        }
        // Without this variable the run still checks the labels and writes no picture.
        const QByteArray dir = qgetenv("ZORVI_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(dir));
            // Language and look are part of the name, as in invoice-panel-ar-dark.png, so the two
            // data rows do not overwrite each other.
            p.host.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/invoice-panel-%1-%2.png")
                                                               .arg(language, dark ? "dark" : "light"));
        }
    }
};

// Supplies main and the application object that the widgets need before the first test runs.
QTEST_MAIN(TestInvoicePanel)
#include "tst_invoice_panel.moc"
