#include <QTest>

#include "../repository/repository_fixture.h"
#include "cart_hooks.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/network/my_connectivity.h"
#include "core/repository/customers_repository.h"
#include "core/repository/init_data_repository.h"
#include "core/model/safe_json.h"
#include "ui_watch.h"
#include "core/session/session.h"

namespace {

const QString customersPath = QStringLiteral("/app/customers");

struct Cart
{
    InvoiceCubit cubit;
    CartRecorder feedback;
    Init init;
    QStringList states;

    explicit Cart(Session &session) : cubit(session)
    {
        cubit.setFeedback(&feedback);
        cubit.setContext(CartContext{.startupData = startupFrom(init)});
        QObject::connect(&cubit, &Cubit::stateChanged, [this](const QString &s) { states << s; });
    }
};

Customer customer(qint64 id, const QString &priceList = QStringLiteral("price"))
{
    Customer c;
    c.id = id;
    c.enName = QStringLiteral("Customer %1").arg(id);
    c.customPrice = priceList;
    return c;
}

QList<qint64> idsOf(const QList<Customer> &customers)
{
    QList<qint64> ids;
    for (const Customer &c : customers)
        ids << c.id.value_or(-1);
    return ids;
}

Product product(qint64 id, double price)
{
    Product p;
    p.id = id;
    p.oPrice = price;
    p.availableCount = 100;
    return p;
}

} // namespace

class TestInvoiceCubitCustomers : public QObject
{
    Q_OBJECT
    RepositoryFixture bo;

    qsizetype loads() { return bo->requestsTo(customersPath).size(); }
    QList<qint64> serverIds()
    {
        QList<qint64> ids;
        for (const Json &c : bo->data(QStringLiteral("customers")))
            ids << c["id"].get<qint64>();
        return ids;
    }

private Q_SLOTS:
    void init()
    {
        bo.startOnline();
        bo.session.setInit(std::nullopt);
    }
    void cleanup()
    {
        connectivity().handleChange(MyConnectivity::Kind::Ethernet);
        bo.stop();
    }

    // The cached list serves the same site without a request; another
    // site's cache is never shown: the list comes from the server.
    void cacheServesOnlyTheSameSite()
    {
        QVERIFY(CustomersRepository(bo.session).saveCustomers({customer(90), customer(91, "wholesale_price")}));
        {
            Cart cart(bo.session);
            await(cart.cubit.init());
            QCOMPARE(cart.states, QStringList{"Init"});
            QCOMPARE(loads(), 0);
            QCOMPARE(idsOf(cart.cubit.customers()), QList<qint64>({90, 91}));
            QCOMPARE(*cart.cubit.selectedCustomer().id, qint64(90));
        }
        Cart cart(bo.session);
        await(cart.cubit.init(nullptr, false, false));
        QCOMPARE(cart.states, QStringList({"GetCustomersLoading", "GetCustomersSuccess", "Init"}));
        QCOMPARE(loads(), 1);
        QCOMPARE(idsOf(cart.cubit.customers()), serverIds());
        QCOMPARE(*cart.cubit.selectedCustomer().id, serverIds().first());
        QCOMPARE(idsOf(*CustomersRepository(bo.session).getCachedCustomers()), serverIds());
        QVERIFY(cart.feedback.errors.isEmpty());
        QCOMPARE(cart.feedback.networkErrors, 0);
    }

    // A store's list of 10 MB (it once held the window 15 s): read into
    // customers and stored, and read again from the store at the next
    // start, while the window's thread keeps answering; the list arrives
    // whole each time. (The back office of the tests sends from this very
    // thread: the reply is handed to the repository as the REST client
    // hands it over, parsed, for the first watch.)
    void tenMegabyteListLeavesTheWindowAnswering()
    {
        Json &served = bo->data(QStringLiteral("customers"));
        served = Json::array();
        for (int i = 0; served.size() < 40000; ++i)
            served.push_back(Json{{"id", 1000 + i},
                                  {"ar_name", "عميل رقم " + std::to_string(i)},
                                  {"en_name", "Customer of the store number " + std::to_string(i)},
                                  {"phone", "05" + std::to_string(10000000 + i)},
                                  {"address", "Street " + std::to_string(i) + ", District of the north, Riyadh"},
                                  {"discount", i % 10},
                                  {"points", i % 1000},
                                  {"notes", Json::array({"a note about this customer " + std::to_string(i)})},
                                  {"custom_price", "price"}});
        const QByteArray body = QByteArray::fromStdString(served.dump());
        QVERIFY2(body.size() > 10 * 1000 * 1000, qPrintable(QString::number(body.size())));
        {
            ApiReply reply;
            reply.status = 200;
            reply.body = SafeJson::parse(body);
            UiWatch watch;
            const QList<Customer> read = await(CustomersRepository(bo.session).readReply(reply), 300000);
            qInfo() << "read and stored: latest tick" << watch.latestTickMs() << "ms, CPU" << watch.latestTickCpuMs()
                    << "ms";
            QCOMPARE(read.size(), 40000);
            // What is left on this thread is the store's own write of the
            // text (about a second under the sanitizers; the whole took 15 s
            // optimized before).
            QVERIFY2(watch.latestTickCpuMs() < 2000, qPrintable(QString::number(watch.latestTickCpuMs())));
        }
        {
            // The same through the cart, from the back office.
            Cart cart(bo.session);
            await(cart.cubit.init(nullptr, false, false), 300000);
            QCOMPARE(cart.cubit.customers().size(), 40000);
            QCOMPARE(*cart.cubit.customers().last().id, qint64(40999));
        }
        Cart again(bo.session);
        UiWatch watch;
        await(again.cubit.init(), 300000);
        qInfo() << "from the store: latest tick" << watch.latestTickMs() << "ms, CPU" << watch.latestTickCpuMs() << "ms";
        QCOMPARE(loads(), 1);
        QCOMPARE(again.cubit.customers().size(), 40000);
        QCOMPARE(again.cubit.customers()[39999].phone, std::optional<QString>(QStringLiteral("0510039999")));
        QVERIFY2(watch.latestTickCpuMs() < 400, qPrintable(QString::number(watch.latestTickCpuMs())));
    }

    void offlineWithoutCacheShowsTheErrorAndStillLoads()
    {
        connectivity().handleChange(MyConnectivity::Kind::None);
        Cart cart(bo.session);
        await(cart.cubit.init());
        QCOMPARE(cart.feedback.networkErrors, 1);
        QCOMPARE(loads(), 1); // tried anyway (loopback still answers)
        QCOMPARE(cart.states, QStringList({"GetCustomersLoading", "GetCustomersSuccess", "Init"}));
        QCOMPARE(idsOf(cart.cubit.customers()), serverIds());

        // With a cache, being offline is no matter: the cache serves.
        Cart again(bo.session);
        await(again.cubit.init());
        QCOMPARE(again.feedback.networkErrors, 0);
        QCOMPARE(loads(), 1);
    }

    // A failed load is reported and keeps the list, the customer and the cache there were.
    void failedLoadKeepsTheList_data()
    {
        QTest::addColumn<int>("kind"); // BackOffice::Fault::Kind
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("error"); // the dialog's text: the locale key of the failure's kind
        using K = BackOffice::Fault::Kind;
        QTest::newRow("500") << int(K::Status) << 500 << R"({"message": "Server Error"})" << "failureServer";
        QTest::newRow("403") << int(K::Status) << 403 << "{}" << "failureRefused";
        QTest::newRow("not a list") << int(K::Status) << 200 << R"({"data": []})" << "failureUnreadable";
        QTest::newRow("unreadable customer") << int(K::Status) << 200 << R"([{"id": 1}, {"id": "2"}])"
                                             << "failureUnreadable";
        QTest::newRow("cut body") << int(K::Malformed) << 200 << "{}" << "failureUnreadable";
        QTest::newRow("html page") << int(K::Ok2xxGarbage) << 200 << "{}" << "failureUnreadable";
        QTest::newRow("dropped") << int(K::Drop) << 0 << "{}" << "failureNoNetwork";
    }
    void failedLoadKeepsTheList()
    {
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, error);
        Cart cart(bo.session);
        await(cart.cubit.getCustomers());
        cart.cubit.selectCustomer(cart.cubit.customers().at(2), false);
        const QList<qint64> before = idsOf(cart.cubit.customers());
        const QString cached = bo.store.getData(CustomersRepository::customersKey).toString();

        BackOffice::Fault fault;
        fault.kind = BackOffice::Fault::Kind(kind);
        fault.status = status;
        fault.body = Json::parse(body.toStdString());
        // The network layer sends a dropped GET once more by itself.
        bo->failNext(QStringLiteral("GET"), customersPath, fault, fault.kind == BackOffice::Fault::Kind::Drop ? 5 : 1);
        cart.states.clear();
        await(cart.cubit.getCustomers());

        QCOMPARE(cart.states, QStringList({"GetCustomersLoading", "GetCustomersFailed"}));
        QCOMPARE(cart.feedback.errors.size(), 1);
        const QString shown = cart.feedback.errors.first();
        QVERIFY2(!shown.isEmpty() && shown.startsWith(error), qPrintable(shown));
        QCOMPARE(idsOf(cart.cubit.customers()), before);
        QCOMPARE(*cart.cubit.selectedCustomer().id, before.at(2));
        QCOMPARE(bo.store.getData(CustomersRepository::customersKey).toString(), cached);
    }

    // A store without customers: the walk-in customer stands in, nothing breaks.
    void emptyListSelectsTheWalkInCustomer()
    {
        bo->data(QStringLiteral("customers")) = Json::array();
        Cart cart(bo.session);
        await(cart.cubit.init(nullptr, true, false));
        QCOMPARE(cart.states, QStringList({"GetCustomersLoading", "GetCustomersSuccess", "Init"}));
        QVERIFY(cart.cubit.customers().isEmpty());
        QVERIFY(!cart.cubit.selectedCustomer().id);
        QCOMPARE(cart.cubit.priceList(), QStringLiteral("price"));
        QVERIFY(cart.feedback.errors.isEmpty());
    }

    // Each cart prices its lines at its own customer's price list, whatever
    // another cart in the same program chose since.
    void twoCartsPriceAtTheirOwnCustomersLists()
    {
        Product listed = product(1, 100);
        listed.prices.insert(QStringLiteral("price"), 100);
        listed.prices.insert(QStringLiteral("wholesale_price"), 80);
        Cart wholesale(bo.session);
        Cart walkIn(bo.session);
        wholesale.cubit.selectCustomer(customer(7, QStringLiteral("wholesale_price")), false);
        await(wholesale.cubit.selectProduct(listed));
        walkIn.cubit.selectCustomer(customer(8), false);
        await(walkIn.cubit.selectProduct(listed));
        wholesale.cubit.increaseCounter(0); // priced again after the other cart chose
        QCOMPARE(wholesale.cubit.priceControllers().at(0).text, QStringLiteral("80.00"));
        QCOMPARE(wholesale.cubit.total(), QStringLiteral("160.00"));
        QCOMPARE(walkIn.cubit.total(), QStringLiteral("100.00"));
    }

    // A customer added while offline is the last of the cached list and
    // becomes the cart's customer; the cart's totals follow it.
    void offlineAddSelectsTheNewCustomer()
    {
        bo->data(QStringLiteral("customers"))[1]["discount"] = 10;
        Cart cart(bo.session);
        await(cart.cubit.init());
        cart.cubit.selectCustomer(cart.cubit.customers().at(1), false);
        await(cart.cubit.selectProduct(product(1, 100)));
        QCOMPARE(cart.cubit.total(), QStringLiteral("90.00"));

        connectivity().handleChange(MyConnectivity::Kind::None);
        const CustomersRepository repository{bo.session};
        QVERIFY(repository.addOfflineCustomer(customer(500, "wholesale_price")));
        cart.states.clear();
        await(cart.cubit.init(nullptr, true));
        QCOMPARE(cart.states, QStringList({"GetTotal", "Init"}));
        QCOMPARE(cart.feedback.networkErrors, 0); // the cache serves
        QCOMPARE(cart.cubit.customers().size(), serverIds().size() + 1);
        QCOMPARE(*cart.cubit.selectedCustomer().id, qint64(500));
        QCOMPARE(cart.cubit.priceList(), QStringLiteral("wholesale_price"));
        QCOMPARE(cart.cubit.total(), QStringLiteral("100.00"));
    }

    // A customer made offline that the back office refuses (its phone is
    // another person's): the load tells the cashier why at once, and the
    // cart offers only the customers the back office holds.
    void refusedOfflineCustomerIsToldAtOnce()
    {
        Customer taken = customer(0);
        taken.id.reset();
        taken.phone = QString::fromStdString(bo->data(QStringLiteral("customers"))[0]["phone"].get<std::string>());
        QVERIFY(CustomersRepository(bo.session).addOfflineCustomer(taken));
        Cart cart(bo.session);
        await(cart.cubit.getCustomers());
        QCOMPARE(cart.states, QStringList({"GetCustomersLoading", "GetCustomersSuccess"}));
        QCOMPARE(cart.feedback.toasts, QStringList{QStringLiteral("[The phone has already been taken.]")});
        QVERIFY(cart.feedback.errors.isEmpty());
        QCOMPARE(idsOf(cart.cubit.customers()), serverIds());
    }
};

QTEST_GUILESS_MAIN(TestInvoiceCubitCustomers)
#include "tst_invoice_cubit_customers.moc"
