/*
 * Checks how a product being configured keeps its running price, and how switching its unit
 * rewrites the matching cart line. The first tests feed a UnitCubit with extras built by the
 * helpers below and compare its price, chosen options and emitted states. The later ones pair it
 * with an InvoiceCubit held by Cart: a line is added, its product goes into the unit family, and
 * selectUnit() is awaited before the cart is read again. init() has to come before any choice,
 * since it supplies the product or the family that the later calls work on.
 */
#include <QSignalSpy>
#include <QTest>

#include "cart_hooks.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/unit_cubit.h"
#include "core/utils/multi_window_service.h"
#include "test_support.h"
#include "core/session/session.h"

namespace {

// A type of "+" adds the price and "-" subtracts it, so the amount itself stays positive:
// choice("B", 1, "-") turns 10 into 9. An empty price counts as 0.
SupOptions choice(const QString &name, std::optional<double> price, const QString &type = QStringLiteral("+"))
{
    SupOptions o;
    o.arText = name;
    o.enText = name;
    o.price = price;
    o.priceType = type;
    return o;
}

Extras groupOf(const QString &id, Options kind, const QList<SupOptions> &choices)
{
    Extras e;
    e.id = id;
    e.options = kind;
    e.supOptions = choices;
    return e;
}

// Base price 10: a radio group (A +2, B -1), a check-box group (+1.5, +2,
// one without price) and a note.
Product optionsProduct()
{
    Product p;
    p.id = 1;
    p.oPrice = 10;
    p.availableCount = 100;
    // Tests address the groups by position: 0 is the radio group, 1 the check boxes and 2 the
    // note. Reordering them breaks the indices used below.
    p.extras = {groupOf("size", Options::radio, {choice("A", 2), choice("B", 1, "-")}),
                groupOf("extra", Options::checkBox, {choice("cheese", 1.5), choice("sauce", 2), choice("salt", std::nullopt)}),
                groupOf("note", Options::text, {})};
    return p;
}

Product unitProduct(qint64 id, double price, const QString &barcode)
{
    Product p;
    p.id = id;
    p.oPrice = price;
    p.availableCount = 100;
    p.barcode = barcode;
    return p;
}

// A cart that grants every right and asks nothing.
struct Cart
{
    Session session; // the cart's own
    // Must stay below session: members are built in declaration order and destroyed in reverse, so
    // the session exists for as long as the cubit refers to it.
    InvoiceCubit cubit{session};
    Init init;
    bool dismissOptions = false;
    Cart()
    {
        cubit.setContext(CartContext{.startupData = startupFrom(init)});
        CartPrompts prompts;
        // Answers at once with a finished future, either the product unchanged or an empty
        // optional for a dismissed dialog. The flag is read on each call, so a test can set it
        // after construction; the captured pointer means a Cart must not be copied or moved.
        prompts.chooseOptions = [this](const Product &p, const std::optional<Product> &) {
            return QtFuture::makeReadyFuture(dismissOptions ? std::optional<Product>{} : std::optional<Product>(p));
        };
        cubit.setPrompts(prompts);
    }
    void add(const Product &p, double count)
    {
        // The line has to exist before it can be counted. The count then goes to the last line, so
        // the product passed in must be one that opens a new line at the end.
        await(cubit.selectProduct(p));
        cubit.increaseCounter(cubit.selectedProducts().size() - 1, count);
    }
};

} // namespace

class TestUnitCubit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test row, so no display channel set earlier carries over.
    void init() { MultiWindowService::setDisplayChannel({}); }

    void runningPrice_data()
    {
        QTest::addColumn<QList<int>>("radio");      // radio choices in order (index into the group)
        // Each inner list is the complete selection after one change, not a difference: {0, 1}
        // followed by {1} leaves only the sauce, 10 + 2 = 12.
        QTest::addColumn<QList<QList<int>>>("boxes"); // check-box selections in order
        QTest::addColumn<double>("price");
        QTest::newRow("nothing chosen yet") << QList<int>{} << QList<QList<int>>{} << 10.0;
        QTest::newRow("A adds") << QList<int>{0} << QList<QList<int>>{} << 12.0;
        QTest::newRow("switching to B subtracts") << QList<int>{0, 1} << QList<QList<int>>{} << 9.0;
        QTest::newRow("two boxes") << QList<int>{} << QList<QList<int>>{{0, 1}} << 13.5;
        QTest::newRow("clearing one box") << QList<int>{} << QList<QList<int>>{{0, 1}, {1}} << 12.0;
        QTest::newRow("a choice without price is free") << QList<int>{} << QList<QList<int>>{{2}} << 10.0;
        // 10 - 1 + 1.5 + 2 = 12.5.
        QTest::newRow("radio and boxes") << QList<int>{1} << QList<QList<int>>{{0, 1}} << 12.5;
    }
    void runningPrice()
    {
        QFETCH(QList<int>, radio);
        QFETCH(QList<QList<int>>, boxes);
        QFETCH(double, price);
        const Product product = optionsProduct();
        UnitCubit unit;
        // Connected before init() so that the Init state is recorded too. Taking it out of the
        // list below leaves only price changes to count.
        QSignalSpy states(&unit, &Cubit::stateChanged);
        unit.init(product);
        QCOMPARE(states.takeFirst().at(0).toString(), QStringLiteral("Init"));
        QCOMPARE(unit.extras().size(), 3);
        for (const Extras &g : unit.extras())
            QVERIFY(g.supOptions.isEmpty()); // the offered choices are not chosen ones
        // A later radio choice replaces the earlier one: A then B gives 10 - 1 = 9, not 10 + 2 - 1
        // = 11.
        for (int r : radio)
            unit.chooseRadioOption(0, product.extras[0].supOptions[r]);
        for (const QList<int> &selection : boxes) {
            QList<SupOptions> chosen;
            for (int b : selection)
                chosen << product.extras[1].supOptions[b];
            unit.chooseCheckBoxOption(1, chosen);
        }
        QCOMPARE(unit.price(), price);
        QCOMPARE(states.size(), radio.size() + boxes.size()); // one ChangePrice each
        // A note changes neither the price nor the state.
        unit.addAdditionalText(2, QStringLiteral("no onions"));
        QCOMPARE(unit.price(), price);
        QCOMPARE(states.size(), radio.size() + boxes.size());

        const Product configured = unit.configuredProduct();
        // The running price travels as the custom price, and the lookup under the base key returns
        // it instead of the catalogue's 10.
        QCOMPARE(configured.customPrice, std::optional<double>(price));
        QCOMPARE(configured.price(PriceList::baseKey()), price);
        QCOMPARE(configured.extras[2].supOptions.value(0).arText, std::optional<QString>("no onions"));
        // However many radio choices were made, at most one is kept.
        QCOMPARE(configured.extras[0].supOptions.size(), radio.isEmpty() ? 0 : 1);
        // Out-of-range groups are ignored, not a crash.
        unit.chooseRadioOption(7, choice("x", 1));
        unit.chooseCheckBoxOption(-1, {});
        unit.addAdditionalText(3, QStringLiteral("x"));
        // The valid groups are 0 to 2, so 7, -1 and 3 must all leave the price untouched.
        QCOMPARE(unit.price(), price);
    }

    void editedLineStartsFromItsOwnPrice()
    {
        const Product product = optionsProduct();
        // 14 is the catalogue's 10 plus A (2) and sauce (2), the price this line was configured
        // with.
        Product line = product.copyWith(ProductChanges{.customPrice = 14.0});
        line.extras[0].supOptions = {choice("A", 2)};
        line.extras[1].supOptions = {choice("sauce", 2)};
        UnitCubit unit;
        unit.init(product, line);
        QCOMPARE(unit.price(), 14.0);
        QCOMPARE(unit.extras()[1].supOptions.size(), 1);
        // The first change recomputes from the catalogue price with the line's other choices.
        unit.chooseRadioOption(0, choice("B", 1, "-"));
        // 10 - 1 for B + 2 for the sauce = 11. Applying B on top of the stored 14 would give 13.
        QCOMPARE(unit.price(), 11.0);
        // An emptied note is no note.
        unit.addAdditionalText(2, QStringLiteral("hot"));
        unit.addAdditionalText(2, QString());
        QVERIFY(unit.extras()[2].supOptions.isEmpty());
    }

    void initKeepsWhatItIsNotGiven()
    {
        UnitCubit unit;
        const QList<Product> family{unitProduct(1, 5, "U1"), unitProduct(2, 50, "U2")};
        // Only the family is given here; the product follows in a second call, which must not
        // clear the family.
        unit.init(std::nullopt, std::nullopt, family);
        QCOMPARE(unit.selectedUnit(), 0);
        QCOMPARE(unit.products().size(), 2);
        unit.init(optionsProduct());
        QCOMPARE(unit.products().size(), 2); // the family stays
        QCOMPARE(unit.price(), 10.0);
    }

    void selectUnit_data()
    {
        QTest::addColumn<double>("count");
        QTest::addColumn<bool>("dismissed");
        QTest::newRow("whole count") << 3.0 << false;
        QTest::newRow("weighed count is kept exactly") << 2.5 << false;
        QTest::newRow("dismissed options keep the old line") << 3.0 << true;
    }
    void selectUnit()
    {
        QFETCH(double, count);
        QFETCH(bool, dismissed);
        Cart cart;
        cart.dismissOptions = dismissed;
        const Product piece = unitProduct(1, 5, "U1");
        Product box = unitProduct(2, 50, "U2");
        // Having a choice to offer sends the switch through chooseOptions, which this row answers
        // with nothing.
        if (dismissed)
            box.extras = {groupOf("size", Options::radio, {choice("A", 2)})};
        const Product pallet = unitProduct(3, 400, "U3");
        // Products 9 and 8 surround the line under test, so a replacement that moved to another
        // position would show up in the id checks.
        cart.add(unitProduct(9, 1, "other"), 1);
        cart.add(piece, count);
        cart.add(unitProduct(8, 2, "last"), 1);
        QCOMPARE(cart.cubit.counters().value(1), count);

        UnitCubit unit;
        unit.init(std::nullopt, std::nullopt, QList<Product>{cart.cubit.selectedProducts()[1], box, pallet});
        QSignalSpy states(&unit, &Cubit::stateChanged);
        await(unit.selectUnit(1, &cart.cubit));
        // SelectUnit is the last state in the dismissed row as well, although the selected unit
        // stays at 0 there.
        QCOMPARE(states.last().at(0).toString(), QStringLiteral("SelectUnit"));
        QCOMPARE(cart.cubit.selectedProducts().size(), 3);
        QCOMPARE(cart.cubit.selectedProducts()[0].id, std::optional<qint64>(9));
        QCOMPARE(cart.cubit.selectedProducts()[2].id, std::optional<qint64>(8));
        if (dismissed) {
            QCOMPARE(cart.cubit.selectedProducts()[1].id, std::optional<qint64>(1));
            QCOMPARE(unit.selectedUnit(), 0);
        } else {
            QCOMPARE(cart.cubit.selectedProducts()[1].id, std::optional<qint64>(2));
            QCOMPARE(unit.selectedUnit(), 1);
            // Then once more, to the third unit: the line is found by its new unit.
            await(unit.selectUnit(2, &cart.cubit));
            QCOMPARE(cart.cubit.selectedProducts()[1].id, std::optional<qint64>(3));
            QCOMPARE(cart.cubit.selectedProducts().size(), 3);
        }
        // Holds for every row, so 2.5 must survive two switches without being rounded or reset to
        // 1.
        QCOMPARE(cart.cubit.counters().value(1), count);
    }

    void selectUnitMergesIntoALineOfThatUnit()
    {
        Cart cart;
        const Product piece = unitProduct(1, 5, "U1");
        const Product box = unitProduct(2, 50, "U2");
        cart.add(box, 2);
        cart.add(piece, 3);
        UnitCubit unit;
        unit.init(std::nullopt, std::nullopt, QList<Product>{cart.cubit.selectedProducts()[1], box});
        await(unit.selectUnit(1, &cart.cubit));
        QCOMPARE(cart.cubit.selectedProducts().size(), 1);
        QCOMPARE(cart.cubit.selectedProducts()[0].id, std::optional<qint64>(2));
        // The cart already holds 2 of the box, and the 3 pieces join that line: 2 + 3 = 5, with no
        // conversion between units.
        QCOMPARE(cart.cubit.counters()[0], 5.0);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it for the
// meta-object code to be built.
QTEST_MAIN(TestUnitCubit)
#include "tst_unit_cubit.moc"
