/*
 * Checks that the table model shown over a sale's cart follows the cart's own state. Each test
 * builds a local Cart around the session of a fresh ShellFixture, changes the cart through
 * InvoiceCubit or through the model's setData, and reads the outcome back from cells, signal spies
 * and the recorded feedback. A change travels from the cubit's stateChanged signal to
 * CartModel::sync, which turns it into row changes, so a test can read cells right after a call.
 * Rows run from the newest line down, while cubit calls count lines from the oldest, and many
 * expectations rest on that reversal.
 */
#include <QApplication>
#include "core/session/session.h"
#include <QSignalSpy>
#include <QTest>

#include "../shell/shell_fixture.h"
#include "cart_hooks.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/model/product_catalogue.h"
#include "core/repository/init_data_repository.h"
#include "core/utils/app_localizations.h"
#include "ui/screens/home/body/invoice/cart_model.h"

using namespace invoice_panel;

namespace {

// The id is padded to four digits in the barcode, so id 1 gives 628100000001. A given name fills
// both languages, and without one each language gets its own numbered text, which lets a test tell
// which language a cell shows.
Product product(qint64 id, double price, const QString &name = {})
{
    Product p;
    p.id = id;
    p.oPrice = price;
    p.arName = name.isEmpty() ? QStringLiteral("منتج %1").arg(id) : name;
    p.enName = name.isEmpty() ? QStringLiteral("product %1").arg(id) : name;
    p.barcode = QStringLiteral("62810000%1").arg(id, 4, 10, QChar('0'));
    p.availableCount = 100;
    p.taxRate = 15;
    // False means the 15 % is added on top of the price; cellsShowPriceTaxAndAmounts sets it to
    // true for a price that holds the tax already.
    p.taxType = false;
    // The price tests lean on this cost: 10.01 is accepted and 10 is refused unless selling below
    // cost is allowed.
    p.cost = 10.0;
    return p;
}

// A cart with its start-up data and catalogue, and the model over it.
struct Cart
{
    // Held by reference, so the session has to outlive the cart; here it belongs to the fixture,
    // which is reset after the test's locals are gone.
    Session &session;
    // Declared before the model, which takes its address: members are built in this order and
    // destroyed in the reverse one, so the model goes first.
    InvoiceCubit cubit{session};
    CartRecorder feedback;
    // Filled from the start, so a test can set rights through it; typedPrices also empties it to
    // play a session whose rights are not loaded.
    std::optional<Init> init = Init{};
    ProductCatalogue catalogue;
    // The lambda hands out the member's address on each call, so a catalogue assigned later, as in
    // unitFamilies, is the one the model sees.
    CartModel model{session, &cubit, [this]() -> const ProductCatalogue * { return &catalogue; }};

    explicit Cart(Session &own) : session(own)
    {
        cubit.setFeedback(&feedback);
        cubit.setContext(CartContext{.startupData = startupFrom(init),
                                     .catalogue = [this]() -> const ProductCatalogue * { return &catalogue; }});
        // Without this connection the rows would stay as they were: the tests never call sync
        // themselves.
        QObject::connect(&cubit, &Cubit::stateChanged, &model, &CartModel::sync);
    }
    // Waits for the selection to finish, so the next line of a test already sees the product in
    // the cart.
    void add(const Product &p) { await(cubit.selectProduct(p)); }
    QString cell(int row, int column) const { return model.index(row, column).data().toString(); }
    // The names from the top row down, after the filter, so one comparison checks both order and
    // content.
    QStringList names() const
    {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << cell(r, CartModel::NameColumn);
        return out;
    }
};

} // namespace

class TestCartModel : public QObject
{
    Q_OBJECT
    std::unique_ptr<ShellFixture> fx;

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so no cart,
    // right or language carries over. English is set because the expected names are the English
    // ones.
    void init()
    {
        fx = std::make_unique<ShellFixture>();
        fx->session.language = QStringLiteral("en");
        fx->session.setInit(std::nullopt);
    }
    // Runs after the test function has returned, when its local Cart, which refers to the
    // fixture's session, no longer exists.
    void cleanup() { fx.reset(); }

    // Newest line on top; each change of the cart is announced as the
    // smallest change of rows (one insert, one removal, one changed row).
    void rowsFollowTheCartRowByRow()
    {
        Cart cart(fx->session);
        cart.add(product(1, 20));
        cart.add(product(2, 30));
        cart.add(product(3, 40));
        QCOMPARE(cart.names(), QStringList({"product 3", "product 2", "product 1"}));

        // The spies start after the first three products, so their counts cover just the changes
        // made below.
        QSignalSpy inserted(&cart.model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&cart.model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&cart.model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&cart.model, &QAbstractItemModel::dataChanged);

        cart.add(product(4, 50));
        QCOMPARE(inserted.size(), 1);
        // The signal's arguments are parent, first row and last row; first and last both 0 mean a
        // single row put on top.
        QCOMPARE(inserted.at(0).at(1).toInt(), 0);
        QCOMPARE(inserted.at(0).at(2).toInt(), 0);
        QCOMPARE(changed.size(), 0); // the other rows did not change

        cart.add(product(1, 20)); // the same product: its line counts 2, nothing inserted
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(changed.size(), 1);
        // The rows are now products 4, 3, 2, 1, so product 1 sits in row 3. The first and last
        // changed row are both 3, so its neighbours are not announced.
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 3);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 3);
        QCOMPARE(cart.cell(3, CartModel::CountColumn), QStringLiteral("2"));
        // The total is taken before tax: 2 x 20 = 40.00.
        QCOMPARE(cart.cell(3, CartModel::TotalColumn), QStringLiteral("40.00"));

        // The argument is the position in the cart, not a row or a product id. Of four lines,
        // position 1 is shown in row 4 - 1 - 1 = 2.
        cart.cubit.deleteProduct(1); // product 2, shown in row 2
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.at(0).at(1).toInt(), 2);
        QCOMPARE(cart.names(), QStringList({"product 4", "product 3", "product 1"}));
        // Rows keep pointing at their lines after the positions moved.
        QCOMPARE(cart.model.lineAt(0), qsizetype(2));
        QCOMPARE(cart.model.lineAt(2), qsizetype(0));
        // Checked before the cart is cleared, so it covers the insertions, the count change and
        // the removal, but not the clearing.
        QCOMPARE(reset.size(), 0);

        cart.cubit.clearProducts();
        QCOMPARE(cart.model.rowCount(), 0);
    }

    void cellsShowPriceTaxAndAmounts()
    {
        Cart cart(fx->session);
        Product added = product(1, 100); // 15 % added on top
        cart.add(added);
        // The second argument is the new count, not a step: the line held 1 and now shows 3. The
        // amounts follow as 3 x 100 = 300, 15 % of it = 45, together 345.
        cart.cubit.increaseCounter(0, 3);
        QCOMPARE(cart.cell(0, CartModel::PriceColumn), QStringLiteral("100.00"));
        QCOMPARE(cart.cell(0, CartModel::CountColumn), QStringLiteral("3"));
        QCOMPARE(cart.cell(0, CartModel::TotalColumn), QStringLiteral("300.00"));
        QCOMPARE(cart.cell(0, CartModel::TaxColumn), QStringLiteral("45.00"));
        QCOMPARE(cart.cell(0, CartModel::WithTaxColumn), QStringLiteral("345.00"));
        QCOMPARE(cart.cell(0, CartModel::BarcodeColumn), QStringLiteral("628100000001"));

        Product included = product(2, 115);
        included.taxType = true; // the tax is inside the price
        // The new line goes on top, so row 0 below is this product and no longer the first one.
        // Its net amount is 115 / 1.15 = 100, which leaves 15 of tax.
        cart.add(included);
        QCOMPARE(cart.cell(0, CartModel::TotalColumn), QStringLiteral("100.00"));
        QCOMPARE(cart.cell(0, CartModel::TaxColumn), QStringLiteral("15.00"));
        QCOMPARE(cart.cell(0, CartModel::WithTaxColumn), QStringLiteral("115.00"));
    }

    void searchFiltersTheLines_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");
        // The juice is added after the apple, so it comes first wherever both are expected.
        QTest::newRow("capitals find small letters") << "APPLE" << QStringList{"green apple"};
        // The barcodes end in 00001 and 00002, so this fragment tells the two products apart.
        QTest::newRow("barcode fragment") << "00002" << QStringList{"Orange juice"};
        // The session shows English names, yet the Arabic ones are searched as well; both hold
        // this word.
        QTest::newRow("arabic name") << "منتج" << QStringList{"Orange juice", "green apple"};
        QTest::newRow("nothing matches") << "zzz" << QStringList{};
        QTest::newRow("empty shows all") << "" << QStringList{"Orange juice", "green apple"};
    }
    void searchFiltersTheLines()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        Cart cart(fx->session);
        Product apple = product(1, 5);
        apple.enName = QStringLiteral("green apple");
        apple.arName = QStringLiteral("منتج تفاح");
        Product juice = product(2, 7);
        juice.enName = QStringLiteral("Orange juice");
        juice.arName = QStringLiteral("منتج عصير");
        cart.add(apple);
        cart.add(juice);
        cart.model.setFilter(search);
        QCOMPARE(cart.names(), shown);
        // Bread matches none of the searches in the table, so it may appear, on top, only when the
        // search is empty.
        cart.add(product(3, 9, QStringLiteral("Bread"))); // a new line is filtered too
        QCOMPARE(cart.names(), search.isEmpty() ? QStringList{"Bread"} + shown : shown);
    }

    // A typed unit price goes through the cart's rules; a refused one
    // leaves the line and the cell as they were.
    void typedPrices_data()
    {
        // The columns hold the set-up, the typed text and what must follow. A price cell of * is
        // not compared, toast is the text key of the message or empty for none, and noAccess
        // counts the times the missing right was reported.
        QTest::addColumn<bool>("startupData");
        QTest::addColumn<bool>("canUpdatePrice");
        QTest::addColumn<bool>("sealBelowCost");
        QTest::addColumn<qint64>("typeId");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("priceCell");
        QTest::addColumn<QString>("countCell");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("noAccess");
        QTest::newRow("accepted") << true << true << false << qint64(1) << "25.5" << "25.50" << "1" << "" << 0;
        QTest::newRow("a cent above the cost") << true << true << false << qint64(1) << "10.01" << "10.01" << "1" << "" << 0;
        // A price equal to the cost is refused like one below it: the cell goes back to 20.00 and
        // the cashier gets a message.
        QTest::newRow("at the cost") << true << true << false << qint64(1) << "10" << "20.00" << "1" << "priceLessThanCost" << 0;
        // The same check is passed over when sealBelowCost is set, so 5 stands against a cost of
        // 10.
        QTest::newRow("below cost allowed") << true << true << true << qint64(1) << "5" << "5.00" << "1" << "" << 0;
        // A missing right is reported through noAccessShown and not as a toast, so the two
        // channels are compared separately.
        QTest::newRow("no right") << true << false << false << qint64(1) << "25" << "20.00" << "1" << "" << 1;
        // The right was granted, but the start-up data that carries it is gone by the time the
        // price is typed; that counts as having no right.
        QTest::newRow("rights not loaded") << false << true << false << qint64(1) << "25" << "20.00" << "1" << "" << 1;
        QTest::newRow("not a number") << true << true << false << qint64(1) << "abc" << "20.00" << "1" << "" << 0;
        QTest::newRow("negative") << true << true << false << qint64(1) << "-25" << "20.00" << "1" << "" << 0;
        // With type 12 the typed figure is an amount, and the count is worked out from it: 50 / 20
        // = 2.50. The unit price is not being changed, so the missing right does not matter.
        QTest::newRow("sold by amount without the right") << true << false << false << qint64(12) << "50" << "*" << "2.50" << "" << 0;
        // Beyond what a till takes: refused with a message, never priced
        // (10^17 showed a total due of -92,233,720,368,547,760.00).
        QTest::newRow("10^17") << true << true << false << qint64(1) << "100000000000000000" << "20.00" << "1" << "amountTooLarge" << 0;
        QTest::newRow("1e17") << true << true << false << qint64(1) << "1e17" << "20.00" << "1" << "amountTooLarge" << 0;
        QTest::newRow("a riyal above a billion") << true << true << false << qint64(1) << "1000000001" << "20.00" << "1" << "amountTooLarge" << 0;
        // The bound itself is still accepted; one riyal more, in the row above, is not.
        QTest::newRow("a billion") << true << true << false << qint64(1) << "1000000000" << "1000000000.00" << "1" << "" << 0;
        // Infinity is refused silently, like text that is not a number, and not with the message
        // for large amounts.
        QTest::newRow("infinite") << true << true << false << qint64(1) << "inf" << "20.00" << "1" << "" << 0;
        // The bound on amounts holds for type 12 too; the count stays 1 instead of becoming 10^17
        // / 20.
        QTest::newRow("amount of 10^17") << true << true << false << qint64(12) << "1e17" << "20.00" << "1" << "amountTooLarge" << 0;
    }
    void typedPrices()
    {
        QFETCH(bool, startupData);
        QFETCH(bool, canUpdatePrice);
        QFETCH(bool, sealBelowCost);
        QFETCH(qint64, typeId);
        QFETCH(QString, typed);
        QFETCH(QString, priceCell);
        QFETCH(QString, countCell);
        QFETCH(QString, toast);
        QFETCH(int, noAccess);
        Cart cart(fx->session);
        cart.init->userSettings.canUpdatePrice = canUpdatePrice;
        cart.init->userSettings.sealBelowCost = sealBelowCost;
        Product p = product(1, 20);
        p.typeId = typeId;
        cart.add(p);
        // Dropped after the product is in the cart, so the line exists and just the price change
        // runs without start-up data.
        if (!startupData)
            cart.init.reset();
        // setData answers true even when the cart refuses the figure, so refusals have to be read
        // from the cells and the feedback.
        QVERIFY(cart.model.setData(cart.model.index(0, CartModel::PriceColumn), typed));
        if (priceCell != QLatin1String("*"))
            QCOMPARE(cart.cell(0, CartModel::PriceColumn), priceCell);
        QCOMPARE(cart.cell(0, CartModel::CountColumn), countCell);
        QCOMPARE(cart.feedback.toasts, toast.isEmpty() ? QStringList() : QStringList{toast});
        QCOMPARE(cart.feedback.noAccessShown, noAccess);
        if (!toast.isEmpty() && priceCell == QLatin1String("20.00"))
            QCOMPARE(cart.cubit.total(), QStringLiteral("23.00")); // the line as it was: 20 + 15 %
        if (priceCell == QLatin1String("25.50")) {
            QCOMPARE(cart.cubit.selectedProducts().at(0).oPrice, 25.5);
            // An accepted price is kept twice on the line, as its price and as the custom price.
            QCOMPARE(cart.cubit.selectedProducts().at(0).customPrice, std::optional<double>(25.5));
            // 25.50 x 1.15 = 29.325, which is shown rounded up to 29.33.
            QCOMPARE(cart.cubit.total(), QStringLiteral("29.33")); // 25.50 + 15 %
        }
    }

    // A typed count of 0 or below, or above what a till counts, is refused:
    // the cell shows the line's count again.
    void typedCounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("countCell");
        QTest::addColumn<QString>("toast");
        QTest::newRow("a count") << "3" << "3" << "";
        // Counts need not be whole, since goods can be sold by weight.
        QTest::newRow("a weight") << "1.25" << "1.25" << "";
        QTest::newRow("zero") << "0" << "2" << "";
        QTest::newRow("negative") << "-4" << "2" << "";
        // Text that is no number is not a refusal here, unlike in the price cell: the count goes
        // from 2 to 3.
        QTest::newRow("letters add one") << "abc" << "3" << "";
        // A million is the largest count accepted; the next row, one higher, is refused with a
        // message.
        QTest::newRow("a million") << "1000000" << "1000000" << "";
        QTest::newRow("a million and one") << "1000001" << "2" << "countTooLarge";
        QTest::newRow("10^17") << "100000000000000000" << "2" << "countTooLarge";
        // Far below zero is treated like any count under 0, without the message meant for counts
        // that are too large.
        QTest::newRow("-10^17") << "-100000000000000000" << "2" << "";
    }
    void typedCounts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, countCell);
        QFETCH(QString, toast);
        Cart cart(fx->session);
        cart.add(product(1, 20));
        // The second add raises the same line to 2. A refused count must therefore show 2, which
        // cannot be mistaken for the count of a new line.
        cart.add(product(1, 20));
        QVERIFY(cart.model.setData(cart.model.index(0, CartModel::CountColumn), typed));
        QCOMPARE(cart.cell(0, CartModel::CountColumn), countCell);
        // A typed 0 does not remove the line.
        QCOMPARE(cart.model.rowCount(), 1);
        // The cubit's own count is compared as well, so a cell cannot show one figure while the
        // cart holds another.
        QCOMPARE(cart.cubit.counters().at(0), countCell.toDouble());
        QCOMPARE(cart.feedback.toasts, toast.isEmpty() ? QStringList() : QStringList{toast});
    }

    // What the cashier reads when a typed figure is refused, in both
    // languages: the bound it went past.
    void refusalsNameTheBound()
    {
        for (const char *language : {"en", "ar"}) {
            AppLocalizations texts(QString::fromLatin1(language));
            // The texts have to be loaded before translate can find them.
            QVERIFY(texts.load());
            QVERIFY(texts.translate(QStringLiteral("amountTooLarge")).contains(QStringLiteral("1,000,000,000")));
            QVERIFY(texts.translate(QStringLiteral("countTooLarge")).contains(QStringLiteral("1,000,000")));
            QVERIFY(texts.translate(QStringLiteral("invalidAmount")).contains(QStringLiteral("1,000,000,000")));
        }
    }

    void onlyCountAndPriceAreEditable()
    {
        Cart cart(fx->session);
        cart.add(product(1, 20));
        // Goes over the whole range of columns, so a column added later has to be read-only or be
        // named here.
        for (int c = 0; c < CartModel::ColumnCount; ++c) {
            const bool editable = cart.model.flags(cart.model.index(0, c)) & Qt::ItemIsEditable;
            QCOMPARE(editable, c == CartModel::PriceColumn || c == CartModel::CountColumn);
        }
        // A column that cannot be edited answers false, in contrast to a refused price or count,
        // for which setData answers true.
        QVERIFY(!cart.model.setData(cart.model.index(0, CartModel::NameColumn), "x"));
    }

    // The unit cell reacts only when the line's family has another member:
    // its parent, its siblings (same parent) and its children.
    void unitFamilies()
    {
        Cart cart(fx->session);
        Product parent = product(10, 100);
        Product line = product(11, 10);
        // The family of product 11 is built around this link: 10 is its parent, 12 shares that
        // parent and 13 names 11 as its own.
        line.fatherId = 10;
        Product sibling = product(12, 12);
        sibling.fatherId = "10"; // the back office sends numbers or texts
        Product child = product(13, 1);
        child.fatherId = 11;
        Product stranger = product(14, 3);
        Product lonely = product(20, 5);
        cart.catalogue = ProductCatalogue(QList<Product>{parent, line, sibling, child, stranger, lonely});
        cart.add(line);
        cart.add(lonely);
        // unitFamilySize and unitFamily count cart lines from the oldest, so 0 is product 11,
        // although it is shown in row 1 under the newer product 20.
        QCOMPARE(cart.model.unitFamilySize(0), 4);
        QList<qint64> ids;
        for (const Product &p : cart.model.unitFamily(0))
            ids << *p.id;
        // The line's own product comes first, then the others in catalogue order: 10, 12, 13.
        // Product 14 has no link to them and stays out.
        QCOMPARE(ids, QList<qint64>({11, 10, 12, 13}));
        QVERIFY(cart.model.index(1, CartModel::UnitColumn).data(CartModel::TappableRole).toBool());
        // A product without relatives still counts itself, so a family of 1 means there is no
        // other unit to choose and the cell is not tappable.
        QCOMPARE(cart.model.unitFamilySize(1), 1);
        QVERIFY(!cart.model.index(0, CartModel::UnitColumn).data(CartModel::TappableRole).toBool());
    }

    void optionsText()
    {
        Product p = product(1, 10);
        Extras sugar;
        sugar.id = QStringLiteral("1");
        sugar.enText = QStringLiteral("Sugar");
        sugar.arText = QStringLiteral("سكر");
        SupOptions little;
        little.enText = QStringLiteral("Little");
        little.arText = QStringLiteral("قليل");
        SupOptions extra;
        extra.enText = QStringLiteral("Extra shot");
        extra.arText = QStringLiteral("إضافي");
        sugar.supOptions = {little, extra};
        Extras size;
        size.id = QStringLiteral("2");
        size.enText = QStringLiteral("Size");
        size.arText = QStringLiteral("الحجم");
        // The second group has no chosen options; it still gets its own line, ending at the colon.
        p.extras = {sugar, size};
        QCOMPARE(CartModel::optionsText(p, "Measurements", "en"), QStringLiteral("Sugar: Little, Extra shot\nSize:"));
        // Once a size is set, it replaces the option groups in the text, with the label passed as
        // the second argument in front of it.
        p.size = Size{};
        p.size->name = QStringLiteral("Ahmad's set");
        QCOMPARE(CartModel::optionsText(p, "Measurements", "en"), QStringLiteral("Measurements: Ahmad's set"));
        QCOMPARE(CartModel::optionsText(product(2, 1), "x", "en"), QString());
    }
};

// Supplies main with the application object. The moc file is included below it because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestCartModel)
#include "tst_cart_model.moc"
