// Parking the cart and bringing it back: the checks and questions, the
// stored list (on disk, exactly the entry restored leaves it), the order
// reported to the back office, and the parked cart's figures, which are the
// live cart's.
#include <QRegularExpression>
#include <QTest>

#include "../queue/queue_test_support.h"
#include "cart_hooks.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/repository/customers_repository.h"
#include "core/repository/init_data_repository.h"
#include "core/model/tables/order.h"
#include "core/repository/storage_keys.h"
#include "core/session/session.h"

using namespace queue_test;

namespace {

Customer customer(qint64 id, double discount = 0)
{
    Customer c;
    c.id = id;
    c.enName = QStringLiteral("Customer %1").arg(id);
    c.discount = JsonNumber(discount);
    return c;
}

// 100 with 15 % added on top.
Product taxed(qint64 id, double price = 100)
{
    Product p;
    p.id = id;
    p.oPrice = price;
    p.availableCount = 100;
    p.taxRate = 15;
    p.taxType = false;
    p.taxNum = 1;
    return p;
}

// A cart with customers (the first the default one), start-up data and
// answers to its questions.
struct Cart
{
    Session &session;
    InvoiceCubit cubit{session};
    CartRecorder feedback;
    std::optional<Init> init = Init{};
    std::optional<qint64> table;
    std::optional<qint64> order;
    QList<Order> leftOnTable; // what parking left on the table
    QStringList questions;
    bool answer = true;
    QStringList states;

    explicit Cart(Session &session) : session(session)
    {
        cubit.setFeedback(&feedback);
        CartContext context;
        context.startupData = startupFrom(init);
        context.tableId = [this] { return table; };
        context.orderId = [this] { return order; };
        context.parkOnTable = [this](const Order &o) {
            leftOnTable << o;
            return QtFuture::makeReadyFuture();
        };
        cubit.setContext(context);
        CartPrompts prompts;
        prompts.confirm = [this](const QString &title, const QString &) {
            questions << title;
            return QtFuture::makeReadyFuture(answer);
        };
        cubit.setPrompts(prompts);
        QVERIFY(CustomersRepository(session).saveCustomers({customer(1), customer(2, 10), customer(3)}));
        await(cubit.init());
        QObject::connect(&cubit, &Cubit::stateChanged, [this](const QString &s) { states << s; });
    }

    void fill(const QList<std::pair<Product, double>> &lines)
    {
        for (const auto &[product, count] : lines) {
            await(cubit.selectProduct(product));
            cubit.increaseCounter(cubit.selectedProducts().size() - 1, count);
        }
    }
};

QStringList storedTotals(Session &session)
{
    QStringList out;
    for (const PendingInvoice &p : InvoiceRepository(session).getPendingInvoices())
        out << QString::fromStdString(p.total.get<std::string>());
    return out;
}

} // namespace

class TestParkedCarts : public QObject
{
    Q_OBJECT
    std::unique_ptr<QueueFixture> fx;

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<QueueFixture>();
        fx->session.setInit(std::nullopt);
    }
    void cleanup() { fx.reset(); }

    // The parked cart, its sale form and the order the back office hears of
    // all carry the live cart's figures: 100 + 15 % with 10 % off is 103.50.
    void parkingKeepsTheLiveCartsFigures()
    {
        Cart cart(fx->session);
        cart.cubit.selectCustomer(customer(2, 10), false);
        cart.fill({{taxed(1), 1}});
        QCOMPARE(cart.cubit.total(), QStringLiteral("103.50"));
        QCOMPARE(cart.cubit.tax(), QStringLiteral("13.50"));

        QVERIFY(await(cart.cubit.suspendInvoice()));
        QCOMPARE(cart.questions, QStringList{"ensure_suspend"});
        QCOMPARE(cart.feedback.toasts.last(), QStringLiteral("invoiceSuspended"));
        QVERIFY(cart.cubit.selectedProducts().isEmpty());
        QVERIFY(cart.cubit.isDefaultCustomer());

        const QList<PendingInvoice> stored = InvoiceRepository(fx->session).getPendingInvoices();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].status, std::optional<bool>(true));
        QCOMPARE(stored[0].invoiceNo, std::optional<QString>(QString()));
        QCOMPARE(stored[0].total.get<std::string>(), std::string("103.50"));
        QVERIFY(stored[0].date->contains(QRegularExpression(QStringLiteral("\\.\\d{6}$"))));
        const Invoice sale = stored[0].toInv(std::nullopt, std::nullopt);
        QCOMPARE(sale.total.value_or(Money()).toDouble(), 103.5);
        QCOMPARE(sale.tax.value_or(Money()).toDouble(), 13.5);
        QCOMPARE(sale.discount->amount().toDouble(), 10.0);
        QCOMPARE(sale.taxesType.value(0).tax.value_or(Money()).toDouble(), 13.5);

        QTRY_COMPARE(fx->bo->requestsTo(InvoiceRepository::syncOrdersPath).size(), 1);
        const Json posted = fx->bo->requestsTo(InvoiceRepository::syncOrdersPath)[0].json;
        QCOMPARE(posted["total"].get<double>(), 103.5);
        QCOMPARE(posted["tax"].get<double>(), 13.5);

        // Back in the cart: the same figures again.
        QVERIFY(await(cart.cubit.selectPending(stored[0])));
        QCOMPARE(cart.cubit.total(), QStringLiteral("103.50"));
        QCOMPARE(cart.cubit.selectedCustomer().id, std::optional<qint64>(2));
        QCOMPARE(cart.feedback.toasts.last(), QStringLiteral("invoiceRestored"));
        QVERIFY(InvoiceRepository(fx->session).getPendingInvoices().isEmpty());
    }

    void parkingIsRefused_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<qint64>("customerId");
        QTest::addColumn<bool>("table");
        QTest::addColumn<int>("rights"); // 0 no start-up data, 1 may, 2 may not
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("toast"); // "" = declined without a notice
        QTest::newRow("empty cart") << 0 << qint64(2) << false << 1 << true << "thereAreNoSelectedProducts";
        QTest::newRow("default customer") << 1 << qint64(1) << false << 1 << true << "selectCustomerFirst";
        QTest::newRow("no start-up data") << 1 << qint64(2) << false << 0 << true << "cannotSuspendInvoice";
        QTest::newRow("not permitted") << 1 << qint64(2) << false << 2 << true << "cannotSuspendInvoice";
        QTest::newRow("cancelled") << 1 << qint64(2) << false << 1 << false << "";
    }
    void parkingIsRefused()
    {
        QFETCH(int, lines);
        QFETCH(qint64, customerId);
        QFETCH(bool, table);
        QFETCH(int, rights);
        QFETCH(bool, answer);
        QFETCH(QString, toast);
        Cart cart(fx->session);
        cart.cubit.selectCustomer(customer(customerId), false);
        if (lines)
            cart.fill({{taxed(1), 2}});
        if (rights == 0)
            cart.init.reset();
        else
            cart.init->userSettings.maySuspendInvoices = rights == 1;
        if (table)
            cart.table = 4;
        cart.answer = answer;
        const QString totalBefore = cart.cubit.total();

        QVERIFY(!await(cart.cubit.suspendInvoice()));
        QCOMPARE(cart.feedback.toasts.value(cart.feedback.toasts.size() - 1), toast.isEmpty() ? QString() : toast);
        QCOMPARE(cart.cubit.selectedProducts().size(), lines);
        QCOMPARE(cart.cubit.total(), totalBefore);
        QVERIFY(InvoiceRepository(fx->session).getPendingInvoices().isEmpty());
    }

    void aTableCartMayBeParkedForTheDefaultCustomer()
    {
        Cart cart(fx->session);
        cart.table = 4;
        cart.fill({{taxed(1), 1}});
        QVERIFY(await(cart.cubit.suspendInvoice()));
        QCOMPARE(InvoiceRepository(fx->session).getPendingInvoices().value(0).tableId, std::optional<qint64>(4));
    }

    // A table's order parked stays that order on its table; taken back from
    // the table it is the cart of that order, and the parked copy is gone
    // (it would be the same order sold twice).
    void aParkedTableOrderKeepsItsOrder()
    {
        setOnline(false);
        Cart cart(fx->session);
        cart.table = 5;
        cart.order = 9101;
        cart.fill({{taxed(1), 1}, {taxed(2, 10), 2}});
        QVERIFY(await(cart.cubit.suspendInvoice(nullptr, true)));
        QCOMPARE(cart.leftOnTable.size(), 1);
        QCOMPARE(cart.leftOnTable[0].id, std::optional<qint64>(9101));
        QCOMPARE(cart.leftOnTable[0].tableId, std::optional<qint64>(5));
        QCOMPARE(InvoiceRepository(fx->session).getPendingInvoices().size(), 1);

        cart.order.reset();
        const PendingInvoice fromTable = cart.leftOnTable[0].toPending();
        QCOMPARE(fromTable.orderId, std::optional<qint64>(9101));
        QVERIFY(await(cart.cubit.selectPending(fromTable)));
        QCOMPARE(cart.cubit.selectedProducts().size(), 2);
        QVERIFY(InvoiceRepository(fx->session).getPendingInvoices().isEmpty());
    }

    // A parked cart that cannot reach the disk is not parked: the cart stays.
    void aFailedWriteKeepsTheCart()
    {
        setOnline(false);
        Cart cart(fx->session);
        cart.cubit.selectCustomer(customer(2), false);
        cart.fill({{taxed(1), 2}});
        fx->store.close();
        QVERIFY(!await(cart.cubit.suspendInvoice()));
        QCOMPARE(cart.feedback.toasts.last(), QStringLiteral("invoiceNotSuspended"));
        QCOMPARE(cart.cubit.selectedProducts().size(), 1);
        QCOMPARE(cart.cubit.selectedCustomer().id, std::optional<qint64>(2));
        QVERIFY(fx->store.init(fx->storeFile));
    }

    // A line with a typed price and a measurement set comes back with both;
    // a set that cannot be read leaves the line without one, not the cart.
    void parkedLinesKeepTheirTypedPriceAndSet()
    {
        PendingInvoice parked;
        parked.customer = customer(3);
        Product typed = taxed(1, 0).copyWith({.customPrice = 12.5});
        typed.size = Size::fromJson(Json{{"id", 7}, {"name", "Summer"}});
        Product plain = taxed(2, 10);
        parked.products = {typed, plain};
        Json stored = parked.toJson();
        const PendingInvoice back = PendingInvoice::fromJson(stored);
        QCOMPARE(back.products[0].price(back.customer->customPrice), 12.5);
        QVERIFY(back.products[0].size && back.products[0].size->id);
        QCOMPARE(back.products[0].size->id->toJson().get<int>(), 7);
        QVERIFY(!back.products[1].customPrice);
        QVERIFY(!back.products[1].size);

        stored["products"][0]["size"] = Json{{"id", "not a number"}, {"sizes", 5}};
        const PendingInvoice damaged = PendingInvoice::fromJson(stored);
        QCOMPARE(damaged.products.size(), 2);
        QCOMPARE(damaged.products[0].price(damaged.customer->customPrice), 12.5);
    }

    void restoringTheSecondOfThreeTakesOutOnlyThatOne()
    {
        setOnline(false);
        Cart cart(fx->session);
        for (int n = 1; n <= 3; ++n) {
            cart.cubit.selectCustomer(customer(3), false);
            cart.fill({{taxed(n, 10 * n), 1}});
            QVERIFY(await(cart.cubit.suspendInvoice(nullptr, true)));
        }
        QCOMPARE(storedTotals(fx->session), (QStringList{"11.50", "23.00", "34.50"}));
        const PendingInvoice second = InvoiceRepository(fx->session).getPendingInvoices()[1];
        QVERIFY(await(cart.cubit.selectPending(second)));
        QCOMPARE(cart.cubit.total(), QStringLiteral("23.00"));
        QCOMPARE(storedTotals(fx->session), (QStringList{"11.50", "34.50"}));
    }

    // Restoring into a cart with lines asks; "cancel" changes nothing, "yes"
    // parks the cart first (even one that may not be parked is replaced).
    void restoringIntoAFullCartAsksFirst()
    {
        setOnline(false);
        Cart cart(fx->session);
        cart.cubit.selectCustomer(customer(3), false);
        cart.fill({{taxed(1, 10), 1}});
        QVERIFY(await(cart.cubit.suspendInvoice(nullptr, true)));
        const PendingInvoice parked = InvoiceRepository(fx->session).getPendingInvoices()[0];

        cart.cubit.selectCustomer(customer(3), false);
        cart.fill({{taxed(2, 20), 1}});
        cart.answer = false;
        int closed = 0;
        QVERIFY(!await(cart.cubit.selectPending(parked, [&closed] { ++closed; })));
        QCOMPARE(cart.questions, QStringList{"ensure_show"});
        QCOMPARE(cart.cubit.total(), QStringLiteral("23.00"));
        QCOMPARE(storedTotals(fx->session), QStringList{"11.50"});
        QCOMPARE(closed, 0);

        cart.answer = true;
        cart.states.clear();
        QVERIFY(await(cart.cubit.selectPending(parked, [&closed] { ++closed; })));
        QCOMPARE(closed, 1);
        QCOMPARE(cart.cubit.total(), QStringLiteral("11.50"));
        QCOMPARE(storedTotals(fx->session), QStringList{"23.00"});
        QCOMPARE(cart.states.mid(cart.states.indexOf("DeleteData")),
                 (QStringList{"DeleteData", "GetTotal", "SelectPending", "GetTotal"}));
    }

    // A parked cart stored with its customer's discount outside 0-100 (an
    // older version's file, or a damaged one) never prices a sale with it:
    // printed or brought back it is priced without that discount (2 x 100 +
    // 15 % = 230.00), the cashier is told, and its customer (not among the
    // listed ones), lines and counts come back as stored. An order for such
    // a customer is printed at the same figures.
    void aParkedDiscountBeyondBoundsIsNeverPriced_data()
    {
        QTest::addColumn<QByteArray>("discount"); // as the stored file has it
        QTest::newRow("150 %") << QByteArray("150");
        QTest::newRow("-20 %") << QByteArray("-20");
        QTest::newRow("100.5 %") << QByteArray("100.5");
        QTest::newRow("10^300 %") << QByteArray("1e300");
    }
    void aParkedDiscountBeyondBoundsIsNeverPriced()
    {
        QFETCH(QByteArray, discount);
        setOnline(false);
        Cart cart(fx->session);
        PendingInvoice parked;
        parked.customer = customer(4); // not among the listed customers
        parked.products = {taxed(1)};
        parked.counters = {2};
        parked.total = "230.00";
        parked.date = QStringLiteral("2026-12-17 10:00:00.000001");
        parked.status = true;
        parked.invoiceNo = QString();
        Json entry = parked.toJson();
        entry["customer"]["discount"] = "@discount@";
        const QByteArray text = QByteArray::fromStdString(Json::array({entry}).dump()).replace("\"@discount@\"", discount);
        QVERIFY(fx->store.saveData(StorageKeys::pendingInvoice, QString::fromUtf8(text)));

        const QList<PendingInvoice> stored = InvoiceRepository(fx->session).getPendingInvoices();
        QCOMPARE(stored.size(), 1);
        const Invoice sale = stored[0].toInv(std::nullopt, std::nullopt); // as printed from the parked carts
        QCOMPARE(sale.total.value_or(Money()).toDouble(), 230.0);
        QCOMPARE(sale.tax.value_or(Money()).toDouble(), 30.0);

        QVERIFY(await(cart.cubit.selectPending(stored[0])));
        QVERIFY(cart.feedback.toasts.contains(QStringLiteral("parkedDiscountDropped")));
        QCOMPARE(cart.cubit.selectedCustomer().id, std::optional<qint64>(4));
        QCOMPARE(cart.cubit.selectedProducts().size(), 1);
        QCOMPARE(cart.cubit.counters(), QList<double>{2});
        QCOMPARE(cart.cubit.total(), QStringLiteral("230.00"));
        QCOMPARE(cart.cubit.tax(), QStringLiteral("30.00"));
        QVERIFY(InvoiceRepository(fx->session).getPendingInvoices().isEmpty());

        // A table's or menu order for that customer, printed, is priced so too.
        Order order;
        order.customer = Customer::fromJson(Json::parse(text.toStdString())[0]["customer"]);
        order.products = {taxed(1).copyWith({.count = 2})};
        QCOMPARE(order.toInvoice(std::nullopt, std::nullopt).total.value_or(Money()).toDouble(), 230.0);
    }

    // Parked carts live on disk: a new process finds them.
    void parkedCartsOutliveTheProcess()
    {
        setOnline(false);
        {
            Cart cart(fx->session);
            cart.cubit.selectCustomer(customer(2), false);
            cart.fill({{taxed(1, 10), 3}});
            QVERIFY(await(cart.cubit.suspendInvoice(nullptr, true)));
        }
        fx->store.close();
        QVERIFY(fx->store.init(fx->storeFile));
        QCOMPARE(storedTotals(fx->session), QStringList{"34.50"});
        QCOMPARE(InvoiceRepository(fx->session).getPendingInvoices()[0].counters, QList<double>{3});
    }
};

QTEST_GUILESS_MAIN(TestParkedCarts)
#include "tst_parked_carts.moc"
