#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#include "core/repository/customers_repository.h"
#include "core/repository/join_error_messages.h"
#include "repository_fixture.h"
#include "core/session/session.h"

namespace {

CustomerDTO newCustomer(const QString &phone)
{
    CustomerDTO d;
    d.arName = QStringLiteral("عميل جديد");
    d.enName = QStringLiteral("New Customer");
    d.phone = phone;
    d.email = QStringLiteral("new@mail.zorvi.test");
    return d;
}

QString phoneOf(const Json &customer) { return QString::fromStdString(customer["phone"].get<std::string>()); }

} // namespace

class TestCustomersRepository : public QObject
{
    Q_OBJECT
    RepositoryFixture bo;

private Q_SLOTS:
    void init() { bo.start(); }
    void cleanup() { bo.stop(); }

    void loadsCachesAndLooksUp()
    {
        const CustomersRepository repo{bo.session};
        QVERIFY(!repo.getCachedCustomers());
        const CustomersReply reply = await(repo.getCustomers());
        QCOMPARE(reply.reply.status, 200);
        const qsizetype count = qsizetype(bo->data(QStringLiteral("customers")).size());
        QCOMPARE(reply.customers->size(), count);
        QVERIFY(reply.customers->at(2).email); // the server sends e-mail addresses...

        const auto cached = CustomersRepository(bo.session).getCachedCustomers();
        QCOMPARE(cached->size(), count);
        QVERIFY(!cached->at(2).email); // ...which the cache does not keep
        QCOMPARE(Customers::toJson(*cached).dump(), Customers::toJson(*reply.customers).dump());

        const Json known = bo->data(QStringLiteral("customers"))[3];
        const auto found = await(repo.isRegistered(phoneOf(known)));
        QCOMPARE(found->id, std::optional<qint64>(known["id"].get<qint64>()));
        QVERIFY(!await(repo.isRegistered(QStringLiteral("0599999999"))));
        bo.answerNext(QStringLiteral("POST"), QStringLiteral("/api/check-customer"), 200, Json{{"status", 1}, {"customer", nullptr}});
        QVERIFY(!await(repo.isRegistered(phoneOf(known))));
        bo.answerNext(QStringLiteral("POST"), QStringLiteral("/api/check-customer"), 200,
                      Json{{"status", 1}, {"customer", {{"id", "x"}}}});
        QVERIFY(failureOf(repo.isRegistered(phoneOf(known))).startsWith(QStringLiteral("data format error")));
    }

    void badRepliesLeaveTheCacheAlone_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("failure"); // "" : a reply without a list
        QTest::newRow("500") << 500 << R"({"message": "Server Error"})" << "";
        QTest::newRow("not a list") << 200 << R"({"data": []})" << "data format error";
        QTest::newRow("unreadable customer") << 200 << R"([{"id": 1}, {"id": "2"}])" << "data format error";
        QTest::newRow("401") << 401 << "{}" << "Exception";
    }
    void badRepliesLeaveTheCacheAlone()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, failure);
        const CustomersRepository repo{bo.session};
        await(repo.getCustomers());
        const QString before = bo.store.getData(CustomersRepository::customersKey).toString();
        bo.answerNext(QStringLiteral("GET"), QStringLiteral("/app/customers"), status, Json::parse(body.toStdString()));
        if (failure.isEmpty()) {
            const CustomersReply reply = await(repo.getCustomers());
            QCOMPARE(reply.reply.status, status);
            QVERIFY(!reply.customers);
        } else {
            QVERIFY(failureOf(repo.getCustomers()).startsWith(failure));
        }
        QCOMPARE(bo.store.getData(CustomersRepository::customersKey).toString(), before);
    }

    void addsAndUpdates()
    {
        const CustomersRepository repo{bo.session};
        const ApiReply added = await(repo.addCustomer(newCustomer(QStringLiteral("0551112223"))));
        QCOMPARE(added.status, 200);
        // The list is reloaded in the background after an addition.
        QTRY_VERIFY(repo.customers() && repo.customers()->last().phone == QStringLiteral("0551112223"));
        const qint64 id = *repo.customers()->last().id;

        CustomerDTO changed = newCustomer(QStringLiteral("0551112223"));
        changed.enName = QStringLiteral("Renamed");
        const ApiReply updated = await(repo.update(changed, id));
        QCOMPARE(updated.status, 200);
        const BackOffice::Request put = bo->requestsTo(QStringLiteral("/api/customers/%1").arg(id)).last();
        QCOMPARE(put.verb, QStringLiteral("POST"));
        QCOMPARE(put.query.queryItemValue(QStringLiteral("_method")), QStringLiteral("put"));
        QTRY_VERIFY(repo.customers()->last().enName == QStringLiteral("Renamed"));
        QCOMPARE(await(repo.update(changed, 99999)).status, 404);

        // The same phone again is refused with field errors, one per line.
        CustomerDTO twice = newCustomer(QStringLiteral("0551112223"));
        twice.taxNumber = QStringLiteral("123");
        const ApiReply refused = await(repo.addCustomer(twice));
        QCOMPARE(refused.status, 422);
        QCOMPARE(refusalNotice(refused),
                 std::optional<QString>(QStringLiteral("[The phone has already been taken.]\n"
                                                       "[The tax number must be 15 digits starting and ending with 3.]")));
    }

    void notes()
    {
        const CustomersRepository repo{bo.session};
        const qint64 id = bo->data(QStringLiteral("customers"))[1]["id"].get<qint64>();
        AddNoteResult r = await(repo.addNote(id, QStringLiteral("Prefers delivery")));
        QVERIFY(r.added);
        QVERIFY(!r.notice);
        QTRY_VERIFY(repo.customers() && repo.customers()->at(1).notes.contains(QStringLiteral("Prefers delivery")));

        r = await(repo.addNote(id, QString(300, QLatin1Char('x'))));
        QVERIFY(!r.added);
        QCOMPARE(r.notice, std::optional<QString>(QStringLiteral("[The note may not be greater than 255 characters.]")));

        bo.answerNext(QStringLiteral("POST"), QStringLiteral("/api/customers-notes-admin"), 422,
                      Json{{"status", 0}, {"errors", {{"note", {"too long"}}}}});
        QCOMPARE(await(repo.addNote(id, QStringLiteral("n"))).notice, std::optional<QString>(QStringLiteral("[too long]")));
        bo.answerNext(QStringLiteral("POST"), QStringLiteral("/api/customers-notes-admin"), 500, Json::object());
        r = await(repo.addNote(id, QStringLiteral("n")));
        QVERIFY(!r.added && !r.notice);
        BackOffice::Fault drop;
        drop.kind = BackOffice::Fault::Kind::Drop;
        // The transport resends once on a closed connection, so every attempt is dropped.
        bo->failNext(QStringLiteral("POST"), QStringLiteral("/api/customers-notes-admin"), drop, 5);
        r = await(repo.addNote(id, QStringLiteral("n")));
        QVERIFY(!r.added && !r.notice);
    }

    void offlineCustomerIsUploadedAtTheNextLoad()
    {
        const CustomerDTO body = newCustomer(QStringLiteral("0557654321"));
        // Nothing cached: the list holds the new customer only.
        QVERIFY(CustomersRepository(bo.session).addOfflineCustomer(body.toModel()));
        QCOMPARE(CustomersRepository(bo.session).getCachedCustomers()->size(), 1);

        const CustomersRepository repo{bo.session};
        const CustomersReply reply = await(repo.getCustomers());
        const auto posts = bo->requestsTo(QStringLiteral("/app/customers"));
        QCOMPARE(posts.first().method, QStringLiteral("POST"));
        QCOMPARE(posts.first().json.dump(), body.toJson().dump()); // e-mail and country travel too
        QVERIFY(repo.pendingCustomers().isEmpty());
        const Customer uploaded = reply.customers->last();
        QCOMPARE(uploaded.phone, body.phone);
        QVERIFY(uploaded.id); // now known to the back office
        QCOMPARE(CustomersRepository(bo.session).getCachedCustomers()->size(), reply.customers->size());

        // A later load posts nothing again.
        bo->clearRequests();
        await(repo.getCustomers());
        QCOMPARE(bo->requestsTo(QStringLiteral("/app/customers")).size(), 1);
    }

    void offlineCustomerIsKeptWhileTheUploadFails()
    {
        const CustomersRepository repo{bo.session};
        await(repo.getCustomers());
        const qsizetype serverCount = repo.customers()->size();
        QVERIFY(repo.addOfflineCustomer(newCustomer(QStringLiteral("0551231234")).toModel()));
        QCOMPARE(CustomersRepository(bo.session).getCachedCustomers()->size(), serverCount + 1);

        // The post is cut off: the load still succeeds and the customer stays, last and without an id.
        BackOffice::Fault drop;
        drop.kind = BackOffice::Fault::Kind::Drop;
        bo->failNext(QStringLiteral("POST"), QStringLiteral("/app/customers"), drop, 5);
        CustomersReply reply = await(repo.getCustomers());
        bo->clearFaults();
        QCOMPARE(reply.customers->size(), serverCount + 1);
        QCOMPARE(reply.customers->last().phone, std::optional<QString>(QStringLiteral("0551231234")));
        QVERIFY(!reply.customers->last().id);
        QCOMPARE(CustomersRepository(bo.session).getCachedCustomers()->size(), serverCount + 1);
        QCOMPARE(repo.pendingCustomers().size(), 1);

        // Back online: uploaded once, with its server id.
        reply = await(repo.getCustomers());
        QCOMPARE(reply.customers->size(), serverCount + 1);
        QVERIFY(reply.customers->last().id);
        QVERIFY(repo.pendingCustomers().isEmpty());
    }

    // A phone the back office already holds: the same customer (made by a
    // synchronised sale, or a post whose reply was lost) counts as uploaded
    // and is not made twice; another person's is refused with the back
    // office's reason.
    void offlineCustomerWhosePhoneIsTaken_data()
    {
        QTest::addColumn<bool>("sameName");
        QTest::newRow("the same customer") << true;
        QTest::newRow("another customer") << false;
    }
    void offlineCustomerWhosePhoneIsTaken()
    {
        QFETCH(bool, sameName);
        const CustomersRepository repo{bo.session};
        const Json known = bo->data(QStringLiteral("customers"))[2];
        CustomerDTO body = newCustomer(phoneOf(known));
        if (sameName)
            body.arName = QString::fromStdString(known["ar_name"].get<std::string>());
        QVERIFY(repo.addOfflineCustomer(body.toModel()));
        const qsizetype before = qsizetype(bo->data(QStringLiteral("customers")).size());
        const CustomersReply reply = await(repo.getCustomers());
        QCOMPARE(qsizetype(bo->data(QStringLiteral("customers")).size()), before);
        // Looked up the documented way: the phone alone, no query; the list takes none either.
        const QList<BackOffice::Request> looks = bo->requestsTo(QStringLiteral("/api/check-customer"));
        QCOMPARE(looks.size(), 1);
        QCOMPARE(looks[0].json.dump(), Json({{"phone", phoneOf(known).toStdString()}}).dump());
        QVERIFY(looks[0].query.isEmpty());
        for (const BackOffice::Request &r : bo->requestsTo(QStringLiteral("/app/customers")))
            QVERIFY(r.query.isEmpty());
        QVERIFY(repo.pendingCustomers().isEmpty());
        const QStringList reasons = sameName ? QStringList() : QStringList{QStringLiteral("[The phone has already been taken.]")};
        QCOMPARE(reply.refusals, reasons);
        QStringList listed;
        for (const RefusedRecord &r : repo.refusedCustomers())
            listed << r.message;
        QCOMPARE(listed, reasons);
    }

    // A customer the back office refuses with its reason (a phone it cannot
    // take) is not retried in silence: the load returns the reason, the
    // customer is listed with it, and it leaves that list only when the
    // cashier drops it.
    void refusedCustomerIsListedUntilDropped()
    {
        const CustomersRepository repo{bo.session};
        CustomerDTO bad = newCustomer(QStringLiteral("12"));
        bad.enName = QStringLiteral("Short Phone");
        QVERIFY(repo.addOfflineCustomer(bad.toModel()));
        QVERIFY(repo.addOfflineCustomer(newCustomer(QStringLiteral("0557770005")).toModel()));
        const CustomersReply reply = await(repo.getCustomers());
        QCOMPARE(reply.refusals, QStringList{QStringLiteral("[The phone format is invalid.]")});
        QVERIFY(repo.pendingCustomers().isEmpty()); // the good one went up, the bad one was set aside
        const QList<RefusedRecord> refused = repo.refusedCustomers();
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused[0].code, QStringLiteral("12"));
        QCOMPARE(refused[0].enName, QStringLiteral("Short Phone"));
        QCOMPARE(refused[0].arName, bad.arName);
        QCOMPARE(refused[0].message, QStringLiteral("[The phone format is invalid.]"));
        QVERIFY(QDateTime::fromString(refused[0].refusedAt, Qt::ISODate).isValid());
        QCOMPARE(refused[0].entry["customer"].dump(), bad.toJson().dump());

        // Later loads post it no more and keep it listed.
        bo->clearRequests();
        QVERIFY(await(repo.getCustomers()).refusals.isEmpty());
        QCOMPARE(bo->requestsTo(QStringLiteral("/app/customers")).size(), 1);
        QCOMPARE(repo.refusedCustomers().size(), 1);

        // Dropped by the cashier, once.
        QVERIFY(repo.discardRefusedCustomer(refused[0].entry));
        QVERIFY(repo.refusedCustomers().isEmpty());
        QVERIFY(!repo.discardRefusedCustomer(refused[0].entry));
    }

    // The back office stored the customer and its reply was lost (500, then
    // a dropped connection): the next load finds it by its phone and counts
    // it as uploaded; it is on the back office once.
    void lostReplyThenTakenCountsAsUploaded()
    {
        const CustomersRepository repo{bo.session};
        const CustomerDTO body = newCustomer(QStringLiteral("0557770001"));
        QVERIFY(repo.addOfflineCustomer(body.toModel()));
        BackOffice::Fault lost{.kind = BackOffice::Fault::Kind::Status, .status = 500, .body = Json{{"message", "Server Error"}}};
        lost.afterStoring = true;
        bo->failNext(QStringLiteral("POST"), QStringLiteral("/app/customers"), lost);
        await(repo.getCustomers());
        QCOMPARE(repo.pendingCustomers().size(), 1);
        bo->failNext(QStringLiteral("POST"), QStringLiteral("/app/customers"), BackOffice::Fault{.kind = BackOffice::Fault::Kind::Drop});
        try {
            await(repo.getCustomers());
        } catch (...) {
        }
        QCOMPARE(repo.pendingCustomers().size(), 1);
        await(repo.getCustomers());
        QVERIFY(repo.pendingCustomers().isEmpty());
        int held = 0;
        for (const Json &c : bo->data(QStringLiteral("customers")))
            held += phoneOf(c) == body.phone;
        QCOMPARE(held, 1);
    }

    // A captive portal answering the post or the phone look-up with a 200
    // page: the customer stays listed; once it leaves, it goes up once.
    void portalKeepsOfflineCustomers_data()
    {
        QTest::addColumn<QString>("portalOn");
        QTest::newRow("the post") << "/app/customers";
        QTest::newRow("the phone look-up") << "/api/check-customer";
    }
    void portalKeepsOfflineCustomers()
    {
        QFETCH(QString, portalOn);
        const CustomersRepository repo{bo.session};
        const CustomerDTO body = newCustomer(QStringLiteral("0557770002"));
        QVERIFY(repo.addOfflineCustomer(body.toModel()));
        if (portalOn == "/api/check-customer") {
            // Stored earlier with a lost reply: the repeat is refused and looked up.
            BackOffice::Fault lost{.kind = BackOffice::Fault::Kind::Status, .status = 500, .body = Json::object()};
            lost.afterStoring = true;
            bo->failNext(QStringLiteral("POST"), QStringLiteral("/app/customers"), lost);
            await(repo.getCustomers());
        }
        bo->failNext(QStringLiteral("POST"), portalOn, BackOffice::Fault{.kind = BackOffice::Fault::Kind::Ok2xxGarbage}, 5);
        await(repo.getCustomers());
        QCOMPARE(repo.pendingCustomers().size(), 1);
        bo->clearFaults();
        await(repo.getCustomers());
        QVERIFY(repo.pendingCustomers().isEmpty());
        int held = 0;
        for (const Json &c : bo->data(QStringLiteral("customers")))
            held += phoneOf(c) == body.phone;
        QCOMPARE(held, 1);
    }

    // Two loads at once upload each kept customer once.
    void concurrentLoadsPostEachCustomerOnce()
    {
        const CustomersRepository repo{bo.session};
        QVERIFY(repo.addOfflineCustomer(newCustomer(QStringLiteral("0557770003")).toModel()));
        QVERIFY(repo.addOfflineCustomer(newCustomer(QStringLiteral("0557770004")).toModel()));
        QFuture<CustomersReply> first = repo.getCustomers();
        QFuture<CustomersReply> second = CustomersRepository(bo.session).getCustomers();
        await(first);
        await(second);
        int posts = 0;
        for (const auto &r : bo->requestsTo(QStringLiteral("/app/customers")))
            posts += r.method == QStringLiteral("POST");
        QCOMPARE(posts, 2);
        QVERIFY(repo.pendingCustomers().isEmpty());
    }

    void offlineAddAppendsToTheCachedList()
    {
        const CustomersRepository loader{bo.session};
        await(loader.getCustomers());
        const qsizetype count = loader.customers()->size();
        const CustomersRepository repo{bo.session}; // holds nothing yet: takes the cache
        QVERIFY(repo.addOfflineCustomer(newCustomer(QStringLiteral("0550000099")).toModel()));
        const auto cached = CustomersRepository(bo.session).getCachedCustomers();
        QCOMPARE(cached->size(), count + 1);
        QCOMPARE(cached->last().phone, std::optional<QString>(QStringLiteral("0550000099")));
        QCOMPARE(cached->first().id, loader.customers()->first().id);
    }

    // Sales close together spend points of the same customer: each
    // deduction reads what the one before stored, none is lost; a balance
    // never goes below 0 and a customer not stored changes nothing.
    void pointDeductionsCloseTogetherAllLand()
    {
        const CustomersRepository repo{bo.session};
        QVERIFY(repo.saveCustomers({Customer::fromJson(Json{{"id", 3}, {"points", 100}}),
                                    Customer::fromJson(Json{{"id", 4}, {"points", 10}})}));
        repo.deductPoints(3, 15);
        CustomersRepository(bo.session).deductPoints(3, 25);
        repo.deductPoints(4, 30);
        repo.deductPoints(5, 1);
        const auto points = [this] {
            QList<double> out;
            for (const Customer &c : CustomersRepository(bo.session).getCachedCustomers().value_or(QList<Customer>{}))
                out << c.points.value();
            return out;
        };
        QTRY_COMPARE(points(), (QList<double>{60, 0}));
    }

    // Two tills in one process, each with its own store: a list one of them
    // writes at once never stops the other's, prepared meanwhile, from being
    // stored.
    void listsOfTwoStoresAreWrittenApart()
    {
        QTemporaryDir folder;
        StoreFixture other;
        QVERIFY(other.store.init(folder.filePath(QStringLiteral("other.sqlite"))));
        const auto ids = [](StoreFixture &till) {
            QList<qint64> out;
            for (const Customer &c : CustomersRepository(till.session).getCachedCustomers().value_or(QList<Customer>{}))
                out << c.id.value_or(-1);
            return out;
        };
        const QFuture<bool> mine = CustomersRepository(bo.session).storeCustomers({Customer::fromJson(Json{{"id", 11}})});
        QVERIFY(CustomersRepository(other.session).saveCustomers({Customer::fromJson(Json{{"id", 22}})}));
        QVERIFY(await(mine));
        QCOMPARE(ids(bo), QList<qint64>{11});
        QCOMPARE(ids(other), QList<qint64>{22});
    }

    void joinedErrorMessages_data()
    {
        QTest::addColumn<QString>("errors");
        QTest::addColumn<QString>("text");
        QTest::newRow("two fields") << R"({"phone": ["taken"], "name": ["required"]})" << "[taken]\n[required]";
        QTest::newRow("two messages") << R"({"phone": ["taken", "short"]})" << "[taken, short]";
        QTest::newRow("texts and numbers") << R"({"a": "plain", "b": 5, "c": 2.5})" << "plain\n5\n2.5";
        QTest::newRow("empty") << R"({})" << "";
        QTest::newRow("absent") << R"(null)" << "";
    }
    void joinedErrorMessages()
    {
        QFETCH(QString, errors);
        QFETCH(QString, text);
        QCOMPARE(joinErrorMessages(Json::parse(errors.toStdString())), text);
    }
};

QTEST_GUILESS_MAIN(TestCustomersRepository)
#include "tst_customers_repository.moc"
