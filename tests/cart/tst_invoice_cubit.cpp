#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <utility>

#include "cart_hooks.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/model/product_catalogue.h"
#include "core/pricing/zatca.h"
#include "core/model/customer_pov_model.h"
#include "core/repository/customers_repository.h"
#include "core/repository/init_data_repository.h"
#include "core/utils/multi_window_service.h"
#include "store_fixture.h"
#include "test_support.h"
#include "core/session/session.h"

namespace {

Product makeProduct(qint64 id, double price, qint64 stock = 100)
{
    Product p;
    p.id = id;
    p.oPrice = price;
    p.availableCount = stock;
    p.barcode = QStringLiteral("P%1").arg(id);
    return p;
}

Extras group(const QString &id, const QStringList &chosen)
{
    Extras e;
    e.id = id;
    e.inputType = QStringLiteral("checkbox");
    e.options = Options::checkBox;
    for (const QString &text : chosen) {
        SupOptions o;
        o.arText = text;
        e.supOptions.append(o);
    }
    return e;
}

Category category(qint64 id)
{
    Category c;
    c.id = id;
    return c;
}

Offer offer(std::optional<double> discount, const QString &type, const QStringList &products, const QStringList &cats)
{
    Offer o;
    o.discount = discount;
    o.discountType = type;
    o.attribute = Attribute{products, cats};
    return o;
}

// A cart with its neighbours: start-up data, catalogue, pop-ups and display.
struct Cart : StoreFixture // the cart's own store and session
{
    InvoiceCubit cubit{session};
    CartRecorder feedback;
    std::optional<Init> init = Init{};
    ProductCatalogue catalogue;
    QStringList states;
    QStringList messages; // customer-display texts
    int tablesReleased = 0;
    int priceAsked = 0;
    std::optional<double> typedPrice = 25.0;
    std::function<std::optional<Product>(const Product &, const std::optional<Product> &)> options;
    std::optional<QTemporaryDir> storeDir;

    Cart()
    {
        cubit.setFeedback(&feedback);
        cubit.setContext(CartContext{.startupData = startupFrom(init),
                                     .catalogue = [this]() -> const ProductCatalogue * { return &catalogue; },
                                     .releaseTable = [this] { ++tablesReleased; }});
        CartPrompts prompts;
        prompts.chooseOptions = [this](const Product &p, const std::optional<Product> &line) {
            return QtFuture::makeReadyFuture(options ? options(p, line) : std::optional<Product>(p));
        };
        prompts.customerSizes = [] { return QtFuture::makeReadyFuture(std::optional<Size>(Size::fromJson(Json{{"id", 7}, {"name", "Ali"}}))); };
        prompts.addPrice = [this] {
            ++priceAsked;
            return QtFuture::makeReadyFuture(typedPrice);
        };
        cubit.setPrompts(prompts);
        QObject::connect(&cubit, &Cubit::stateChanged, [this](const QString &s) { states << s; });
        MultiWindowService::setDisplayChannel([this](const QString &method, const QString &text) {
            QCOMPARE(method, QStringLiteral("products"));
            messages << text;
        });
    }
    ~Cart()
    {
        MultiWindowService::setDisplayChannel({});
        if (storeDir)
            store.close(); // before its folder goes
    }

    // Makes the list the cached customers (in a data folder of the cart's
    // own) and lets the cart load them.
    void useCustomers(const QList<Customer> &list)
    {
        storeDir.emplace();
        useFreshDataDir(storeDir->path());
        QVERIFY(store.init(storeDir->filePath("store.sqlite")));
        QVERIFY(CustomersRepository(session).saveCustomers(list));
        await(cubit.init());
        QCOMPARE(cubit.customers().size(), list.size());
    }

    void select(const Product &p, bool scale = false) { await(cubit.selectProduct(p, scale)); }
    Json lastMessage() const { return Json::parse(messages.last().toStdString()); }
    double count(qsizetype i) const { return cubit.counters().at(i); }
};

} // namespace

class TestInvoiceCubit : public QObject
{
    Q_OBJECT
private Q_SLOTS:

    void equalLines_data()
    {
        QTest::addColumn<QList<Extras>>("first");
        QTest::addColumn<QList<Extras>>("second");
        QTest::addColumn<int>("lines");
        QTest::newRow("no options") << QList<Extras>{} << QList<Extras>{} << 1;
        QTest::newRow("same options in order") << QList<Extras>{group("g", {"a", "b"})} << QList<Extras>{group("g", {"a", "b"})} << 1;
        QTest::newRow("options in another order") << QList<Extras>{group("g", {"a", "b"})} << QList<Extras>{group("g", {"b", "a"})} << 2;
        QTest::newRow("another option") << QList<Extras>{group("g", {"a"})} << QList<Extras>{group("g", {"c"})} << 2;
        QTest::newRow("another group id") << QList<Extras>{group("g", {"a"})} << QList<Extras>{group("h", {"a"})} << 2;
    }
    void equalLines()
    {
        QFETCH(QList<Extras>, first);
        QFETCH(QList<Extras>, second);
        QFETCH(int, lines);
        Cart cart;
        Product p = makeProduct(1, 10);
        p.extras = {group("g", {})};
        QList<QList<Extras>> choices{first, second};
        cart.options = [&](const Product &offered, const std::optional<Product> &) {
            Product chosen = offered;
            chosen.extras = choices.takeFirst();
            return std::optional<Product>(chosen);
        };
        cart.select(p);
        cart.select(p);
        QCOMPARE(cart.cubit.selectedProducts().size(), lines);
        QCOMPARE(cart.count(0), lines == 1 ? 2.0 : 1.0);
        QVERIFY(p.count == 0); // the caller's product is untouched
    }

    void sizesMakeLinesApart()
    {
        Cart cart;
        Product suit = makeProduct(9, 300);
        suit.typeId = Product::madeToMeasureType;
        cart.select(suit);
        cart.select(suit);
        QCOMPARE(cart.cubit.selectedProducts().size(), 1); // the same set both times
        QVERIFY(cart.cubit.selectedProducts().first().sizeId() == Json(7));
        Product other = suit;
        other.size = Size::fromJson(Json{{"id", 8}});
        QVERIFY(!(other == cart.cubit.selectedProducts().first()));
    }

    void stockOnSelection_data()
    {
        QTest::addColumn<int>("startup"); // 0 none loaded, 1 selling beyond stock barred, 2 allowed
        QTest::addColumn<bool>("added");
        QTest::newRow("barred") << 1 << false;
        QTest::newRow("allowed") << 2 << true;
        QTest::newRow("no start-up data fails closed") << 0 << false;
    }
    void stockOnSelection()
    {
        QFETCH(int, startup);
        QFETCH(bool, added);
        Cart cart;
        if (startup == 0)
            cart.init.reset();
        else
            cart.init->userSettings.cannotAllowSell = startup == 1;
        cart.select(makeProduct(1, 10, 0));
        QCOMPARE(cart.cubit.selectedProducts().size(), added ? 1 : 0);
        if (added) {
            QCOMPARE(cart.feedback.sounds, QStringList{"audio/add_to_cart.mp3"});
            QCOMPARE(cart.states, QStringList({"GetTotal", "SelectProduct"}));
        } else {
            QCOMPARE(cart.feedback.sounds, QStringList{"audio/add_to_cart_failed.mp3"});
            QCOMPARE(cart.feedback.toasts, QStringList{"exceededProductsCount"});
            QVERIFY(cart.states.isEmpty());
        }
    }

    void countsWithinStock()
    {
        Cart cart;
        cart.init->userSettings.cannotAllowSell = true;
        cart.select(makeProduct(1, 10, 3));
        cart.cubit.increaseCounter(0, 3.0);
        QCOMPARE(cart.count(0), 3.0);
        cart.states.clear();
        cart.cubit.increaseCounter(0); // plus at the stock
        QCOMPARE(cart.count(0), 3.0);
        QCOMPARE(cart.feedback.toasts, QStringList{"exceededProductsCount"});
        QCOMPARE(cart.states, QStringList({"GetTotal", "IncreaseCounter"}));
        cart.cubit.submitCount(0, QStringLiteral("4"));
        QCOMPARE(cart.count(0), 3.0);
        QCOMPARE(cart.cubit.counterControllers().at(0).text, QStringLiteral("3"));
        QCOMPARE(cart.feedback.toasts.size(), 2);

        cart.init->userSettings.cannotAllowSell = false; // selling beyond stock allowed
        cart.cubit.increaseCounter(0);
        QCOMPARE(cart.count(0), 4.0);
    }

    void typedCounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("count");
        QTest::addColumn<QString>("field");
        QTest::newRow("2.5") << "2.5" << 2.5 << "2.50";
        QTest::newRow("7") << "7" << 7.0 << "7";
        QTest::newRow("zero refused") << "0" << 2.0 << "2";
        QTest::newRow("negative refused") << "-3" << 2.0 << "2";
        QTest::newRow("0.0004 refused") << "0.0004" << 2.0 << "2";
        QTest::newRow("letters add one") << "abc" << 3.0 << "3";
    }
    void typedCounts()
    {
        QFETCH(QString, typed);
        QFETCH(double, count);
        QFETCH(QString, field);
        Cart cart;
        cart.select(makeProduct(1, 10));
        cart.cubit.increaseCounter(0);
        QCOMPARE(cart.count(0), 2.0);
        cart.cubit.submitCount(0, typed);
        QCOMPARE(cart.count(0), count);
        QCOMPARE(cart.cubit.counterControllers().at(0).text, field);
        QCOMPARE(cart.states.last(), QStringLiteral("RefreshFocus"));
    }

    void decrease_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("after"); // -1: line removed
        QTest::newRow("1 removes") << 1.0 << -1.0;
        QTest::newRow("2.5 to 1.5") << 2.5 << 1.5;
        QTest::newRow("weighed 0.75 removes") << 0.75 << -1.0;
        QTest::newRow("1.25 to 0.25") << 1.25 << 0.25;
    }
    void decrease()
    {
        QFETCH(double, start);
        QFETCH(double, after);
        Cart cart;
        cart.select(makeProduct(1, 10));
        cart.select(makeProduct(2, 10));
        cart.cubit.increaseCounter(0, start);
        cart.states.clear();
        cart.feedback.sounds.clear();
        cart.cubit.decreaseCounter(0);
        if (after < 0) {
            QCOMPARE(cart.cubit.selectedProducts().size(), 1);
            QCOMPARE(*cart.cubit.selectedProducts().first().id, qint64(2));
            QCOMPARE(cart.cubit.counters().size(), 1);
            QCOMPARE(cart.cubit.priceControllers().size(), 1);
            QCOMPARE(cart.cubit.counterControllers().size(), 1);
            QCOMPARE(cart.feedback.sounds, QStringList{"audio/clear_cart.mp3"});
            QCOMPARE(cart.states, QStringList({"GetTotal", "DeleteProduct", "DecreaseCounter"}));
        } else {
            QCOMPARE(cart.count(0), after);
            QCOMPARE(cart.states, QStringList({"GetTotal", "DecreaseCounter"}));
        }
    }

    void deleteProductReportsLine()
    {
        Cart cart;
        for (qint64 id : {1, 2, 3})
            cart.select(makeProduct(id, 10));
        cart.cubit.increaseCounter(2, 3.0);
        const QVariantMap removed = cart.cubit.deleteProduct(2);
        QCOMPARE(removed.value("index").toInt(), 2);
        QCOMPARE(removed.value("count").toDouble(), 3.0);
        QCOMPARE(cart.cubit.selectedProducts().size(), 2);
    }

    void priceZeroAsksOnce()
    {
        Cart cart;
        const Product free = makeProduct(5, 0);
        cart.select(free);
        QCOMPARE(cart.priceAsked, 1);
        QVERIFY(cart.feedback.sounds.isEmpty()); // no add sound for a product without price
        QCOMPARE(cart.cubit.selectedProducts().first().price(cart.cubit.priceList()), 25.0);
        QCOMPARE(cart.cubit.selectedProducts().first().oPrice, 25.0);
        cart.select(free);
        QCOMPARE(cart.priceAsked, 1);
        QCOMPARE(cart.count(0), 2.0);
        QCOMPARE(cart.cubit.total(), QStringLiteral("50.00"));

        cart.typedPrice.reset(); // dismissed: nothing added, nothing emitted
        cart.states.clear();
        cart.select(makeProduct(6, 0));
        QCOMPARE(cart.priceAsked, 2);
        QCOMPARE(cart.cubit.selectedProducts().size(), 1);
        QVERIFY(cart.states.isEmpty());
    }

    void dismissedOptionsAddNothing()
    {
        Cart cart;
        Product p = makeProduct(1, 10);
        p.extras = {group("g", {})};
        cart.options = [](const Product &, const std::optional<Product> &) { return std::optional<Product>(); };
        cart.select(p);
        QVERIFY(cart.cubit.selectedProducts().isEmpty());
        QVERIFY(cart.states.isEmpty());
    }

    // The equal line is looked up after the pop-up closes: a scan meanwhile
    // added the product, so the selection counts that line up.
    void popupWaitSeesLaterChanges()
    {
        Cart cart;
        QPromise<std::optional<double>> typed;
        CartPrompts prompts;
        prompts.addPrice = [&] { return typed.future(); };
        cart.cubit.setPrompts(prompts);
        const Product free = makeProduct(5, 0);
        typed.start();
        QFuture<void> pending = cart.cubit.selectProduct(free);
        Product priced = free;
        priced.customPrice = 8;
        cart.select(priced);
        QCOMPARE(cart.cubit.selectedProducts().size(), 1);
        typed.addResult(std::optional<double>(9.0));
        typed.finish();
        await(pending);
        QCOMPARE(cart.cubit.selectedProducts().size(), 2); // no equal line at the time of asking
        await(cart.cubit.selectProduct(free));             // the line exists now: counted, not asked
        QCOMPARE(cart.count(0), 2.0);
    }

    void scaleBarcodes_data()
    {
        QTest::addColumn<int>("scaleType"); // 0 weight, 1 price, -1 no scale settings
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<qint64>("expectedId"); // 0: nothing
        QTest::addColumn<double>("count");
        QTest::addColumn<double>("price");
        QTest::newRow("weight") << 0 << "2101234007507" << qint64(1) << 0.75 << 10.0;
        QTest::newRow("price") << 1 << "2101234012509" << qint64(1) << 0.0 << 12.5;
        QTest::newRow("too short") << 0 << "21012340" << qint64(0) << 0.0 << 0.0;
        QTest::newRow("code only") << 0 << "2101234" << qint64(0) << 0.0 << 0.0;
        QTest::newRow("value not numeric") << 0 << "21012340x7507" << qint64(0) << 0.0 << 0.0;
        QTest::newRow("value signed") << 0 << "2101234-07507" << qint64(0) << 0.0 << 0.0;
        QTest::newRow("unknown item") << 0 << "2199999007507" << qint64(0) << 0.0 << 0.0;
        QTest::newRow("no prefix: whole barcode, last match") << 0 << "P7" << qint64(8) << 0.0 << 3.0;
        QTest::newRow("no settings: whole barcode") << -1 << "2101234007507" << qint64(0) << 0.0 << 0.0;
        QTest::newRow("empty") << 0 << "" << qint64(0) << 0.0 << 0.0;
        // A label's value has at most seven digits: a longer text of the
        // prefix is no label (29 characters priced 10^19 riyals), nor one
        // with other characters.
        QTest::newRow("value of seven digits") << 0 << "210123400075007" << qint64(1) << 7.5 << 10.0;
        QTest::newRow("value of eight digits") << 0 << "2101234000750707" << qint64(0) << 0.0 << 0.0;
        QTest::newRow("29 characters, price") << 1 << "21012341000000000000000000000" << qint64(0) << 0.0 << 0.0;
        QTest::newRow("29 characters, weight") << 0 << "21012341000000000000000000000" << qint64(0) << 0.0 << 0.0;
        QTest::newRow("check not a digit") << 0 << "210123400750x" << qint64(0) << 0.0 << 0.0;
    }
    void scaleBarcodes()
    {
        QFETCH(int, scaleType);
        QFETCH(QString, barcode);
        QFETCH(qint64, expectedId);
        QFETCH(double, count);
        QFETCH(double, price);
        Product weighed = makeProduct(1, 10);
        weighed.barcode = QStringLiteral("01234");
        weighed.prices.insert(QStringLiteral("price"), 10); // price lists are read before the base price
        Product a = makeProduct(7, 2);
        Product b = makeProduct(8, 3);
        b.barcode = a.barcode;
        const ProductCatalogue products(QList<Product>{weighed, a, b});
        std::optional<ScaleSettings> scale;
        if (scaleType >= 0)
            scale = ScaleSettings{scaleType == 1 ? ScaleType::price : ScaleType::weight, std::nullopt, 21};
        const auto found = getScaleProduct(products, barcode, scale);
        QCOMPARE(found.has_value(), expectedId != 0);
        if (!found)
            return;
        QCOMPARE(*found->id, expectedId);
        QCOMPARE(found->count, count);
        QCOMPARE(found->price(PriceList::baseKey()), price);
    }

    void scannedWeightsAddUp()
    {
        Cart cart;
        Product weighed = makeProduct(1, 40);
        weighed.barcode = QStringLiteral("01234");
        cart.catalogue = ProductCatalogue(QList<Product>{weighed});
        PosSettings pos;
        pos.scaleSettings = ScaleSettings{ScaleType::weight, false, 21};
        Store store;
        store.posSettings = pos;
        cart.init->store = store;

        await(cart.cubit.scanBarcode(QStringLiteral("2101234007507")));
        QCOMPARE(cart.count(0), 0.75);
        QCOMPARE(cart.cubit.counterControllers().at(0).text, QStringLiteral("0.75"));
        await(cart.cubit.scanBarcode(QStringLiteral("2101234005003")));
        QCOMPARE(cart.cubit.selectedProducts().size(), 1);
        QCOMPARE(cart.count(0), 1.25);
        await(cart.cubit.scanBarcode(QStringLiteral("01234"))); // the plain barcode: one more unit
        QCOMPARE(cart.count(0), 2.25);
        QCOMPARE(cart.cubit.total(), QStringLiteral("90.00"));

        const int before = cart.states.size();
        cart.feedback.sounds.clear();
        await(cart.cubit.scanBarcode(QStringLiteral("21012")));   // too short: names nothing
        await(cart.cubit.scanBarcode(QStringLiteral("999999"))); // unknown
        QCOMPARE(cart.states.size(), before);
        QCOMPARE(cart.count(0), 2.25);
        QCOMPARE(cart.feedback.toasts, QStringList({QStringLiteral("noProductsFound"), QStringLiteral("noProductsFound")}));
        QCOMPARE(cart.feedback.sounds, QStringList({QStringLiteral("audio/add_to_cart_failed.mp3"),
                                                    QStringLiteral("audio/add_to_cart_failed.mp3")}));
    }

    // Scans look barcodes up in the catalogue's index; the index follows a
    // new catalogue of the same size and an appended product, and the last
    // product of a barcode wins as in a search.
    void scansFollowTheCatalogue()
    {
        Cart cart;
        Product first = makeProduct(1, 10);
        first.barcode = QStringLiteral("111");
        Product second = makeProduct(2, 20);
        second.barcode = QStringLiteral("111");
        cart.catalogue = ProductCatalogue(QList<Product>{first, second});
        await(cart.cubit.scanBarcode(QStringLiteral("111")));
        QCOMPARE(cart.cubit.selectedProducts().last().id, std::optional<qint64>(2));
        second.barcode = QStringLiteral("222");
        cart.catalogue = ProductCatalogue(QList<Product>{first, second}); // same size
        await(cart.cubit.scanBarcode(QStringLiteral("222")));
        QCOMPARE(cart.count(0), 2.0);
        await(cart.cubit.scanBarcode(QStringLiteral("111")));
        QCOMPARE(cart.cubit.selectedProducts().size(), 2);
        QCOMPARE(cart.cubit.selectedProducts().last().id, std::optional<qint64>(1));
        Product third = makeProduct(3, 30);
        third.barcode = QStringLiteral("333");
        cart.catalogue.append(third);
        await(cart.cubit.scanBarcode(QStringLiteral("333")));
        QCOMPARE(cart.cubit.selectedProducts().size(), 3);
    }

    // A stored product whose record cannot be read whole (a tax rate, tax,
    // count or price list beyond what a till takes, or no JSON at all: an
    // older version wrote it, or the disk changed it) is never sold with a
    // part of it defaulted: its barcode scans nothing, and picked from its
    // tile it is refused with a notice. The readable product beside it sells
    // at its price with its tax (10 + 15 % = 11.50).
    void productsNotReadWholeAreNeverSold()
    {
        Cart cart;
        const QByteArray taxed = R"("price": 10, "available_count": 100, "tax_type": false, "tax_id": 1)";
        const QList<QByteArray> unreadable = {
            R"("tax_rate": -100)", R"("tax_rate": 1000)", R"("tax_rate": NaN)", R"("tax_rate": 15, "tax": 1e17)",
            R"("tax_rate": 15, "count": 1e7)", R"("tax_rate": 15, "prices": {"price": 10, "wholesale_price": 1e17})"};
        QByteArray stored = "[{\"id\": 1, \"en_name\": \"Tea\", \"barcode\": \"P1\", \"tax_rate\": 15, " + taxed + "}";
        for (qsizetype i = 0; i < unreadable.size(); ++i)
            stored += ", {\"id\": " + QByteArray::number(i + 2) + ", \"en_name\": \"Juice\", \"barcode\": \"P"
                + QByteArray::number(i + 2) + "\", " + taxed + ", " + unreadable[i] + "}";
        cart.catalogue = ProductCatalogue::read(stored + "]");
        QCOMPARE(cart.catalogue.size(), unreadable.size() + 1);

        for (qsizetype i = 1; i < cart.catalogue.size(); ++i) {
            const QString barcode = QStringLiteral("P%1").arg(i + 1);
            await(cart.cubit.scanBarcode(barcode));
            QVERIFY2(cart.cubit.selectedProducts().isEmpty(), qPrintable(barcode + QStringLiteral(" was sold by its scan")));
            QCOMPARE(cart.feedback.toasts.last(), QStringLiteral("noProductsFound"));
            cart.select(cart.catalogue.at(i));
            QVERIFY2(cart.cubit.selectedProducts().isEmpty(), qPrintable(barcode + QStringLiteral(" was sold from its tile")));
            QCOMPARE(cart.feedback.toasts.last(), QStringLiteral("productUnreadable"));
        }
        await(cart.cubit.scanBarcode(QStringLiteral("P1")));
        QCOMPARE(cart.cubit.selectedProducts().size(), 1);
        QCOMPARE(cart.cubit.total(), QStringLiteral("11.50"));
    }

    // A scan while the catalogue is still being read waits for it instead
    // of missing, and is then answered from the whole catalogue, in the
    // order scanned.
    void scansWaitForTheCatalogueBeingRead()
    {
        Cart cart;
        bool reading = true;
        QList<std::function<void()>> waiting;
        CartContext context{.startupData = [&cart]() -> const Init * { return &*cart.init; },
                            .catalogue = [&cart]() -> const ProductCatalogue * { return &cart.catalogue; }};
        context.deferUntilLoaded = [&](std::function<void()> work) {
            if (!reading)
                return false;
            waiting << std::move(work);
            return true;
        };
        cart.cubit.setContext(context);
        const QFuture<void> first = cart.cubit.scanBarcode(QStringLiteral("111"));
        const QFuture<void> second = cart.cubit.scanBarcode(QStringLiteral("222"));
        QVERIFY(!first.isFinished() && !second.isFinished());
        QVERIFY(cart.cubit.selectedProducts().isEmpty());
        QVERIFY(cart.feedback.toasts.isEmpty()); // no "not found" meanwhile

        Product one = makeProduct(1, 10);
        one.barcode = QStringLiteral("111");
        Product two = makeProduct(2, 20);
        two.barcode = QStringLiteral("222");
        cart.catalogue = ProductCatalogue(QList<Product>{one, two});
        reading = false;
        for (const std::function<void()> &work : std::exchange(waiting, {}))
            work();
        await(first);
        await(second);
        QCOMPARE(cart.cubit.selectedProducts().size(), 2);
        QCOMPARE(cart.cubit.selectedProducts()[0].id, std::optional<qint64>(1));
        QCOMPARE(cart.cubit.selectedProducts()[1].id, std::optional<qint64>(2));
        QVERIFY(cart.feedback.toasts.isEmpty());
    }

    // The store's prefix on a text longer than a label: nothing goes into
    // the cart and the cashier hears and reads that the scan found nothing;
    // the next true label sells as before.
    void overlongScaleLabelsAddNothing()
    {
        Cart cart;
        Product weighed = makeProduct(1, 40);
        weighed.barcode = QStringLiteral("00012");
        cart.catalogue = ProductCatalogue(QList<Product>{weighed});
        PosSettings pos;
        pos.scaleSettings = ScaleSettings{ScaleType::price, true, 27};
        Store store;
        store.posSettings = pos;
        cart.init->store = store;
        await(cart.cubit.scanBarcode(QStringLiteral("27000121000000000000000000000")));
        QVERIFY(cart.cubit.selectedProducts().isEmpty());
        QCOMPARE(cart.cubit.total(), QStringLiteral("0.00"));
        QCOMPARE(cart.feedback.toasts, QStringList{"noProductsFound"});
        await(cart.cubit.scanBarcode(QStringLiteral("2700012012509"))); // 12.50
        QCOMPARE(cart.cubit.total(), QStringLiteral("12.50"));
    }

    // A price typed for a product the catalogue sells at 0, beyond what a
    // till takes, adds no line and says why.
    void askedPriceBeyondATillIsRefused()
    {
        Cart cart;
        cart.typedPrice = 1e17;
        cart.select(makeProduct(1, 0));
        QCOMPARE(cart.priceAsked, 1);
        QVERIFY(cart.cubit.selectedProducts().isEmpty());
        QCOMPARE(cart.cubit.total(), QStringLiteral("0.00"));
        QCOMPARE(cart.feedback.toasts, QStringList{"amountTooLarge"});
        cart.typedPrice = 1e9; // the largest a till takes
        cart.select(makeProduct(1, 0));
        QCOMPARE(cart.cubit.total(), QStringLiteral("1000000000.00"));
    }

    void priceLabelsOfOtherPricesStayApart()
    {
        Cart cart;
        Product weighed = makeProduct(1, 40);
        weighed.barcode = QStringLiteral("01234");
        weighed.prices.insert(QStringLiteral("price"), 40);
        cart.catalogue = ProductCatalogue(QList<Product>{weighed});
        PosSettings pos;
        pos.scaleSettings = ScaleSettings{ScaleType::price, true, 22};
        Store store;
        store.posSettings = pos;
        cart.init->store = store;
        await(cart.cubit.scanBarcode(QStringLiteral("2201234012509"))); // 12.50
        await(cart.cubit.scanBarcode(QStringLiteral("2201234012509"))); // 12.50 again
        await(cart.cubit.scanBarcode(QStringLiteral("2201234020009"))); // 20.00
        QCOMPARE(cart.cubit.selectedProducts().size(), 2);
        QCOMPARE(cart.count(0), 2.0);
        QCOMPARE(cart.cubit.total(), QStringLiteral("45.00"));
    }

    // Totals of the cart: offers, customer discounts, taxes on the discounted base.
    void totals_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("count");
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("included");
        QTest::addColumn<double>("customerRate");
        QTest::addColumn<QList<Offer>>("offers");
        QTest::addColumn<bool>("barred"); // the product is in the customer's not_allow_products
        QTest::addColumn<bool>("barredCategory");
        QTest::addColumn<QStringList>("expected"); // sub total, discount, tax, total
        QTest::addColumn<double>("gross");

        const QList<Offer> none;
        QTest::newRow("customer 10%") << 100.0 << 1.0 << 0 << false << 10.0 << none << false << false
                                      << QStringList{"100.00", "10.00", "0.00", "90.00"} << 100.0;
        QTest::newRow("amount offer replaces customer discount")
            << 100.0 << 1.0 << 0 << false << 10.0 << QList<Offer>{offer(5, "amount", {"1"}, {})} << false << false
            << QStringList{"100.00", "5.00", "0.00", "95.00"} << 100.0;
        QTest::newRow("rate offer on a category") << 50.0 << 2.0 << 0 << false << 0.0
                                                  << QList<Offer>{offer(20, "rate", {}, {"30"})} << false << false
                                                  << QStringList{"100.00", "20.00", "0.00", "80.00"} << 100.0;
        QTest::newRow("first offer without discount ends the walk")
            << 100.0 << 1.0 << 0 << false << 10.0
            << QList<Offer>{offer(std::nullopt, "rate", {"2"}, {}), offer(5, "amount", {"1"}, {})} << false << false
            << QStringList{"100.00", "10.00", "0.00", "90.00"} << 100.0;
        QTest::newRow("offers for others: customer discount")
            << 100.0 << 1.0 << 0 << false << 10.0 << QList<Offer>{offer(5, "amount", {"2"}, {"31"})} << false << false
            << QStringList{"100.00", "10.00", "0.00", "90.00"} << 100.0;
        QTest::newRow("barred product keeps the offer")
            << 100.0 << 1.0 << 0 << false << 10.0 << QList<Offer>{offer(5, "amount", {"1"}, {})} << true << false
            << QStringList{"100.00", "5.00", "0.00", "95.00"} << 100.0;
        QTest::newRow("barred product, no offer") << 100.0 << 1.0 << 0 << false << 10.0 << none << true << false
                                                  << QStringList{"100.00", "0.00", "0.00", "100.00"} << 100.0;
        QTest::newRow("barred category") << 100.0 << 1.0 << 0 << false << 10.0 << none << false << true
                                         << QStringList{"100.00", "0.00", "0.00", "100.00"} << 100.0;
        QTest::newRow("15% added, 10% off: tax on the discounted price")
            << 100.0 << 2.0 << 15 << false << 10.0 << none << false << false
            << QStringList{"200.00", "20.00", "27.00", "207.00"} << 230.0;
        QTest::newRow("15% included") << 115.0 << 1.0 << 15 << true << 0.0 << none << false << false
                                      << QStringList{"100.00", "0.00", "15.00", "115.00"} << 115.0;
        QTest::newRow("15% included, 10% off: total as before, tax of the discounted price")
            << 115.0 << 1.0 << 15 << true << 10.0 << none << false << false
            << QStringList{"100.00", "10.00", "13.50", "103.50"} << 115.0;
        QTest::newRow("offer above the price is capped") << 4.0 << 1.0 << 0 << false << 0.0
                                                        << QList<Offer>{offer(5, "amount", {"1"}, {})} << false << false
                                                        << QStringList{"4.00", "4.00", "0.00", "0.00"} << 4.0;
    }
    void totals()
    {
        QFETCH(double, price);
        QFETCH(double, count);
        QFETCH(int, rate);
        QFETCH(bool, included);
        QFETCH(double, customerRate);
        QFETCH(QList<Offer>, offers);
        QFETCH(bool, barred);
        QFETCH(bool, barredCategory);
        QFETCH(QStringList, expected);
        QFETCH(double, gross);

        Cart cart;
        cart.init->zatcaPhase2 = true;
        cart.init->offersStore = offers;
        Customer walkIn;
        Customer named;
        named.id = 77;
        named.discount = JsonNumber(customerRate);
        if (barred)
            named.notAllowProducts = Json::array({1});
        if (barredCategory)
            named.notAllowCats = Json::array({"30"});
        cart.useCustomers({walkIn, named});
        cart.cubit.selectCustomer(named, false);

        Product p = makeProduct(1, price);
        p.taxRate = rate;
        p.taxType = included;
        p.categories = {category(30)};
        cart.select(p);
        if (count != 1)
            cart.cubit.increaseCounter(0, count);
        QCOMPARE(QStringList({cart.cubit.subTotal(), cart.cubit.discount(), cart.cubit.tax(), cart.cubit.total()}),
                 expected);
        QCOMPARE(cart.cubit.grossTotal().toDouble(), gross);
    }

    void customerPriceListAndReturnToDefault()
    {
        Cart cart;
        Customer walkIn;
        Customer wholesale;
        wholesale.id = 5;
        wholesale.customPrice = QStringLiteral("wholesale_price");
        wholesale.notes = QStringList{"pays monthly"};
        cart.useCustomers({walkIn, wholesale});
        Product p = makeProduct(1, 10);
        p.prices.insert(QStringLiteral("price"), 10);
        p.prices.insert(QStringLiteral("wholesale_price"), 8);
        cart.select(p);
        cart.states.clear();
        QCOMPARE(*cart.cubit.selectCustomer(wholesale).id, qint64(5));
        QCOMPARE(cart.states, QStringList({"GetTotal", "GetDiscount"}));
        QCOMPARE(cart.cubit.total(), QStringLiteral("8.00"));
        QCOMPARE(cart.cubit.priceControllers().at(0).text, QStringLiteral("8.00"));
        QCOMPARE(*cart.cubit.selectedCustomer().id, qint64(5));
        QTRY_COMPARE(cart.feedback.notesShown, 1);

        cart.states.clear();
        cart.cubit.deleteData();
        QCOMPARE(cart.states, QStringList({"GetTotal", "GetDiscount", "DeleteData", "GetTotal"}));
        QVERIFY(!cart.cubit.selectedCustomer().id);
        QVERIFY(cart.cubit.selectedProducts().isEmpty());
        QTest::qWait(150);
        QCOMPARE(cart.feedback.notesShown, 1); // no notes after a sale
    }

    void priceEdits_data()
    {
        QTest::addColumn<int>("startup"); // 0 none, 1 loaded
        QTest::addColumn<bool>("canUpdate");
        QTest::addColumn<bool>("sealBelowCost");
        QTest::addColumn<bool>("soldByAmount");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("field");

        using E = InvoiceCubit::PriceEdit;
        QTest::newRow("accepted") << 1 << true << false << false << "12.01" << int(E::accepted) << "12.01";
        QTest::newRow("equal to cost") << 1 << true << false << false << "12" << int(E::belowCost) << "20.00";
        QTest::newRow("below cost allowed") << 1 << true << true << false << "5" << int(E::accepted) << "5.00";
        QTest::newRow("no right") << 1 << false << false << false << "30" << int(E::noAccess) << "20.00";
        QTest::newRow("no start-up data") << 0 << true << true << false << "30" << int(E::noAccess) << "20.00";
        QTest::newRow("not a number") << 1 << true << false << false << "1x" << int(E::notANumber) << "20.00";
        QTest::newRow("negative") << 1 << true << true << false << "-5" << int(E::refused) << "20.00";
        QTest::newRow("amount without right") << 1 << false << false << true << "50" << int(E::amountSet) << "20.00";
        QTest::newRow("zero amount") << 1 << true << false << true << "0" << int(E::refused) << "20.00";
    }
    void priceEdits()
    {
        QFETCH(int, startup);
        QFETCH(bool, canUpdate);
        QFETCH(bool, sealBelowCost);
        QFETCH(bool, soldByAmount);
        QFETCH(QString, typed);
        QFETCH(int, outcome);
        QFETCH(QString, field);
        Cart cart;
        cart.init->userSettings.canUpdatePrice = canUpdate;
        cart.init->userSettings.sealBelowCost = sealBelowCost;
        Product p = makeProduct(1, 20);
        p.cost = 12;
        if (soldByAmount)
            p.typeId = Product::soldByAmountType;
        cart.select(p);
        if (startup == 0)
            cart.init.reset();
        const auto result = cart.cubit.submitPrice(0, typed);
        QCOMPARE(int(result), outcome);
        QCOMPARE(cart.cubit.priceControllers().at(0).text, field);
        QCOMPARE(cart.feedback.noAccessShown, outcome == int(InvoiceCubit::PriceEdit::noAccess) ? 1 : 0);
        if (outcome == int(InvoiceCubit::PriceEdit::accepted)) {
            QCOMPARE(cart.cubit.selectedProducts().first().oPrice, typed.toDouble());
            QCOMPARE(*cart.cubit.selectedProducts().first().customPrice, typed.toDouble());
            QCOMPARE(cart.cubit.total(), field);
        }
        if (outcome == int(InvoiceCubit::PriceEdit::belowCost))
            QCOMPARE(cart.feedback.toasts, QStringList{"priceLessThanCost"});
        if (outcome == int(InvoiceCubit::PriceEdit::amountSet)) {
            QCOMPARE(cart.count(0), 2.5); // 50 / 20
            QCOMPARE(cart.cubit.counterControllers().at(0).text, QStringLiteral("2.50"));
            QCOMPARE(cart.cubit.total(), QStringLiteral("50.00"));
        }
    }

    void amountLinesShowTheirAmount()
    {
        Cart cart;
        Product gas = makeProduct(1, 20);
        gas.typeId = Product::soldByAmountType;
        cart.select(gas);
        cart.cubit.increaseCounter(0);
        QCOMPARE(cart.cubit.priceControllers().at(0).text, QStringLiteral("40.00"));
        cart.cubit.getTotal();
        QCOMPARE(cart.cubit.priceControllers().at(0).text, QStringLiteral("20.00"));
        cart.cubit.selectedProducts(); // a zero unit price cannot turn an amount into a count
        Product freeGas = makeProduct(2, 0);
        freeGas.typeId = Product::soldByAmountType;
        freeGas.customPrice = 0.0;
        cart.typedPrice = 0.0;
        cart.select(freeGas); // the price pop-up gives no usable price: nothing added
        QCOMPARE(cart.cubit.selectedProducts().size(), 1);
    }

    void clearProducts()
    {
        Cart cart;
        cart.cubit.clearProducts(); // empty cart: the table is released, no cart state
        QCOMPARE(cart.tablesReleased, 1);
        QVERIFY(cart.states.isEmpty());
        Customer walkIn;
        Customer named;
        named.id = 3;
        cart.useCustomers({walkIn, named});
        cart.cubit.selectCustomer(named, false);
        cart.select(makeProduct(1, 10));
        cart.states.clear();
        cart.feedback.sounds.clear();
        cart.cubit.clearProducts(true);
        QCOMPARE(cart.tablesReleased, 2);
        QVERIFY(!cart.cubit.selectedCustomer().id);
        QCOMPARE(cart.states, QStringList({"GetTotal", "GetDiscount", "GetTotal", "ClearProducts"}));
        QCOMPARE(cart.feedback.sounds, QStringList{"audio/clear_cart.mp3"});
        QCOMPARE(cart.cubit.total(), QStringLiteral("0.00"));
    }

    void editOptionsWritesBackOnTheSameLine()
    {
        Cart cart;
        Product p = makeProduct(1, 10);
        p.extras = {group("g", {})};
        cart.catalogue = ProductCatalogue(QList<Product>{p});
        cart.options = [](const Product &offered, const std::optional<Product> &line) {
            Product chosen = offered;
            chosen.extras = {group("g", {line ? "b" : "a"})};
            chosen.customPrice = line ? 12.0 : 10.0;
            return std::optional<Product>(chosen);
        };
        cart.select(p);
        cart.cubit.increaseCounter(0, 2.0);
        cart.states.clear();
        await(cart.cubit.editProdOptions(0));
        QCOMPARE(cart.states, QStringList({"GetTotal", "EditProductOptions"}));
        QCOMPARE(*cart.cubit.selectedProducts().first().extras.first().supOptions.first().arText, QStringLiteral("b"));
        QCOMPARE(cart.count(0), 2.0);
        QCOMPARE(cart.cubit.total(), QStringLiteral("24.00"));

        // The line went away while the pop-up was open: nothing is written back.
        QPromise<std::optional<Product>> answer;
        answer.start();
        CartPrompts prompts;
        prompts.chooseOptions = [&](const Product &, const std::optional<Product> &) { return answer.future(); };
        cart.cubit.setPrompts(prompts);
        QFuture<void> editing = cart.cubit.editProdOptions(0);
        cart.cubit.deleteProduct(0);
        cart.select(makeProduct(2, 5));
        answer.addResult(std::optional<Product>(p));
        answer.finish();
        await(editing);
        QCOMPARE(*cart.cubit.selectedProducts().first().id, qint64(2));
    }

    void popUpAnsweredAfterTheCartClosed()
    {
        // The home screen can go (sign-out) while a pop-up still waits for the
        // cashier; its late answer must neither crash nor touch the gone cart.
        QPromise<std::optional<Product>> answer;
        answer.start();
        QFuture<void> editing;
        {
            auto cart = std::make_unique<Cart>();
            Product p = makeProduct(1, 10);
            cart->select(p);
            CartPrompts prompts;
            prompts.chooseOptions = [&](const Product &, const std::optional<Product> &) { return answer.future(); };
            cart->cubit.setPrompts(prompts);
            editing = cart->cubit.editProdOptions(0);
        }
        answer.addResult(std::optional<Product>(makeProduct(1, 10)));
        answer.finish();
        QTest::qWait(50);
        QVERIFY(editing.isFinished());
    }

    void displayMessageFollowsEveryChange()
    {
        QTemporaryDir dir;
        useFreshDataDir(dir.path());
        Cart cart;
        QVERIFY(cart.store.init(dir.filePath("store.sqlite")));
        cart.cubit.getTotal();
        Json empty = cart.lastMessage();
        QCOMPARE(empty.dump(), Json::parse(R"({"total":{"total":"0.00","sub_total":"0.00","discount":"0.00",)"
                                           R"("count":"0","tax":"0.00"},"products":[],)"
                                           R"("slider_images":{"ar":[],"en":[]}})")
                                   .dump());

        QVERIFY(cart.store.saveData("slider", QStringLiteral(R"({"ar":["a1.png","a2.png"],"en":[]})")));
        Product p = makeProduct(1, 10);
        p.taxRate = 15;
        cart.select(p);
        cart.cubit.increaseCounter(0, 2.5);
        cart.select(makeProduct(2, 4));
        const int afterChanges = cart.messages.size();
        QCOMPARE(afterChanges, 4); // one per getTotal: empty, select, count, select

        const CustomerPOVModel model = CustomerPOVModel::fromJson(cart.lastMessage());
        QCOMPARE(*model.total->total, QStringLiteral("32.75"));
        QCOMPARE(*model.total->subTotal, QStringLiteral("29.00"));
        QCOMPARE(*model.total->tax, QStringLiteral("3.75"));
        QCOMPARE(*model.total->discount, QStringLiteral("0.00"));
        QCOMPARE(*model.total->count, QStringLiteral("3.50"));
        QCOMPARE(model.products.size(), 2);
        QCOMPARE(model.products.at(0).count, 2.5);
        QCOMPARE(model.products.at(1).count, 1.0);
        QCOMPARE(model.sliderImages->ar, QStringList({"a1.png", "a2.png"}));
        QStringList keys;
        const Json last = cart.lastMessage();
        for (auto it = last.begin(); it != last.end(); ++it)
            keys << QString::fromStdString(it.key());
        QCOMPARE(keys, QStringList({"total", "products", "slider_images"}));

        cart.cubit.decreaseCounter(1);
        QCOMPARE(cart.messages.size(), afterChanges + 1);
        QCOMPARE(CustomerPOVModel::fromJson(cart.lastMessage()).products.size(), 1);
        cart.store.close();
    }

    // Each change re-writes only its own line's part of the message; after
    // any sequence the text equals the whole model written afresh.
    void displayMessageStaysWhole()
    {
        Cart cart;
        Customer walkIn;
        Customer wholesale;
        wholesale.id = 2;
        wholesale.customPrice = QStringLiteral("wholesale_price");
        cart.useCustomers({walkIn, wholesale});
        Product listed = makeProduct(1, 10);
        listed.prices.insert(QStringLiteral("price"), 10);
        listed.prices.insert(QStringLiteral("wholesale_price"), 9);
        Product optional = makeProduct(2, 6);
        optional.extras = {group("g", {})};
        cart.catalogue = ProductCatalogue(QList<Product>{listed, optional});
        cart.options = [](const Product &offered, const std::optional<Product> &line) {
            Product chosen = offered;
            chosen.extras = {group("g", {line ? "second" : "first"})};
            chosen.customPrice = 6.0; // the same price either way
            return std::optional<Product>(chosen);
        };
        const auto same = [&] {
            return cart.messages.last() == QString::fromStdString(cart.cubit.customerDisplayModel().toJson().dump());
        };
        cart.select(listed);
        cart.select(optional);
        cart.select(makeProduct(3, 4));
        QVERIFY(same());
        cart.cubit.selectCustomer(wholesale, false); // prices follow the price list
        QVERIFY(same());
        await(cart.cubit.editProdOptions(1)); // same count and price, other options
        QVERIFY(cart.messages.last().contains(QStringLiteral("second")));
        QVERIFY(same());
        cart.cubit.increaseCounter(2, 0.5);
        cart.cubit.deleteProduct(0);
        QVERIFY(same());
        QCOMPARE(cart.cubit.submitPrice(1, QStringLiteral("4.5")), InvoiceCubit::PriceEdit::accepted);
        QVERIFY(same());
        cart.cubit.clearProducts();
        cart.select(listed);
        QVERIFY(same());
    }

    void displayMessageReader_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::newRow("no products key") << R"({"total":{}})" << true;
        QTest::newRow("null total") << R"({"total":null,"products":[]})" << false;
        QTest::newRow("no total") << R"({"products":[]})" << false;
        QTest::newRow("number as total text") << R"({"total":{"total":5}})" << false;
        QTest::newRow("product not an object") << R"({"total":{},"products":[1]})" << false;
        QTest::newRow("products not a list") << R"({"total":{},"products":{}})" << false;
    }
    void displayMessageReader()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        bool read = true;
        try {
            const CustomerPOVModel m = CustomerPOVModel::fromJson(Json::parse(text.toStdString()));
            QVERIFY(m.products.isEmpty());
        } catch (const DataFormatError &) {
            read = false;
        }
        QCOMPARE(read, readable);

        // A model without totals or pictures writes five nulls and null pictures.
        const Json blank = CustomerPOVModel{}.toJson();
        QCOMPARE(blank.dump(), std::string(R"({"total":{"total":null,"sub_total":null,"discount":null,"count":null,"tax":null},"products":[],"slider_images":null})"));
    }

    void noDisplayWindowSendsNothing()
    {
        Cart cart;
        MultiWindowService::setDisplayChannel({});
        cart.select(makeProduct(1, 10));
        QVERIFY(cart.messages.isEmpty());
        QCOMPARE(cart.cubit.total(), QStringLiteral("10.00"));
    }
};

QTEST_GUILESS_MAIN(TestInvoiceCubit)
#include "tst_invoice_cubit.moc"
