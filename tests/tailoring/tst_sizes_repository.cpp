/*
 * Checks the repository for measurement sets against an in-process back office, from the request
 * it sends to the records it hands back. Normal calls are compared with the back office's request
 * log and its stored table. Failures are scripted beforehand for one method and path, and the call
 * that follows must give an empty list or false instead of throwing. The repository is built once
 * for the whole class, while the back office is started and stopped around each test.
 */
#include <QTest>

#include "../repository/repository_fixture.h"
#include "core/repository/sizes_repository.h"

namespace {

const QString sizesPath = QStringLiteral("/api/tailoring-sizes");

// Fills only the first two of the fourteen male inputs and picks picture 3 for part 0. A customer
// id of 0 or a null name makes a body that the back office refuses.
SizeDTO maleBody(const QString &name, qint64 customerId = 2)
{
    SizeDTO body;
    body.male = true;
    body.sizes.male = QStringList{"47", "41"};
    body.partChoices[0] = 3;
    body.customerId = customerId;
    body.name = name;
    return body;
}

QStringList namesOf(const QList<Size> &sizes)
{
    QStringList names;
    for (const Size &s : sizes)
        names << s.name.value_or(QString());
    return names;
}

} // namespace

class TestSizesRepository : public QObject
{
    Q_OBJECT
    RepositoryFixture bo;
    // Takes its client from the session inside bo, so bo has to be declared first.
    SizesRepository repository{bo.session.api()};

    // Null when no set has this id. Use the result at once and do not keep it across another
    // request, which may change the table.
    const Json *storedSet(qint64 id)
    {
        for (const Json &s : bo->data(QStringLiteral("tailoring_sizes")))
            if (s["id"] == id)
                return &s;
        return nullptr;
    }

private Q_SLOTS:
    void init() { bo.start(); }
    void cleanup() { bo.stop(); }

    void listsTheCustomersSets()
    {
        const QList<Size> sizes = await(repository.getSizes(2));
        QCOMPARE(namesOf(sizes), (QStringList{"Summer thobe", "Winter thobe"}));
        QCOMPARE(sizes[0].partChoices, (QMap<int, int>{{0, 3}, {1, 2}, {2, 1}, {3, 5}}));
        QCOMPARE(sizes[0].sizes->maleList().first(), QStringLiteral("48"));
        const auto sent = bo->requestsTo(sizesPath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].query.queryItemValue(QStringLiteral("customer_id")), QStringLiteral("2"));

        // An unknown customer gives an empty list, which a caller cannot tell from a failed
        // request.
        QVERIFY(await(repository.getSizes(999)).isEmpty());
    }

    void addsUpdatesAndDeletesASet()
    {
        QVERIFY(await(repository.setSizes(maleBody(QStringLiteral("Eid")))));
        const auto added = bo->requestsTo(sizesPath).last();
        QCOMPARE(added.method, QStringLiteral("POST"));
        // The body on the wire is exactly what the DTO writes, key order included.
        QCOMPARE(added.json.dump(), maleBody(QStringLiteral("Eid")).toJson().dump());
        const QList<Size> afterAdd = await(repository.getSizes(2));
        QCOMPARE(namesOf(afterAdd).last(), QStringLiteral("Eid"));
        // setSizes() tells only success or failure, so the new set's id has to be read from the
        // list.
        const qint64 id = *afterAdd.last().serverId();
        QCOMPARE(afterAdd.last().partChoices, (QMap<int, int>{{0, 3}}));

        // The update verb: a POST with _method=put on ".../<id>".
        QVERIFY(await(repository.setSizes(maleBody(QStringLiteral("Eid 2")), id)));
        const QString setPath = sizesPath + QStringLiteral("/%1").arg(id);
        const auto updated = bo->requestsTo(setPath).last();
        // Here verb is what went over the wire; the fault table and the log's method use the PUT
        // it stands for.
        QCOMPARE(updated.verb, QStringLiteral("POST"));
        QCOMPARE(updated.query.queryItemValue(QStringLiteral("_method")), QStringLiteral("put"));
        QCOMPARE((*storedSet(id))["name"].dump(), Json("Eid 2").dump());

        QVERIFY(await(repository.removeSize(id)));
        const auto removed = bo->requestsTo(setPath).last();
        QCOMPARE(removed.verb, QStringLiteral("DELETE"));
        QCOMPARE(removed.body, QByteArray("{}"));
        QVERIFY(!storedSet(id));
        // Gone: a second delete and an update are refused (404).
        QVERIFY(!await(repository.removeSize(id)));
        QVERIFY(!await(repository.setSizes(maleBody(QStringLiteral("Eid 3")), id)));
        // A body without a customer (id 0) or without a name is refused (422).
        QVERIFY(!await(repository.setSizes(maleBody(QStringLiteral("Eid"), 0))));
        QVERIFY(!await(repository.setSizes(maleBody(QString()))));
        // The three sets from the start are left: the one added was deleted again, and the refused
        // calls stored nothing.
        QCOMPARE(bo->data(QStringLiteral("tailoring_sizes")).size(), std::size_t(3));
    }

    // Every failure is an empty list or false, never an error.
    void failuresGiveNothing_data()
    {
        QTest::addColumn<QString>("operation"); // list, add, update, delete
        QTest::addColumn<int>("fault");         // a status, or -1 for a dropped connection, -2 for a broken body
        // Four operations with three faults each make twelve rows; the four below add single
        // cases.
        for (const char *op : {"list", "add", "update", "delete"}) {
            QTest::addRow("%s 422", op) << op << 422;
            QTest::addRow("%s 500", op) << op << 500;
            QTest::addRow("%s dropped", op) << op << -1;
        }
        QTest::addRow("add 201") << "add" << 201;
        QTest::addRow("update 401") << "update" << 401;
        QTest::addRow("list 403") << "list" << 403;
        QTest::addRow("list broken body") << "list" << -2;
    }
    void failuresGiveNothing()
    {
        QFETCH(QString, operation);
        QFETCH(int, fault);
        // An update is scripted as PUT although it travels as POST, because the back office
        // matches faults by the method the request stands for.
        const QString method = operation == "list"     ? QStringLiteral("GET")
                               : operation == "add"    ? QStringLiteral("POST")
                               : operation == "update" ? QStringLiteral("PUT")
                                                       : QStringLiteral("DELETE");
        const QString path = operation == "list" || operation == "add" ? sizesPath : sizesPath + QStringLiteral("/1");
        BackOffice::Fault f;
        f.kind = fault == -1   ? BackOffice::Fault::Kind::Drop
                 : fault == -2 ? BackOffice::Fault::Kind::Malformed
                               : BackOffice::Fault::Kind::Status;
        // The negative codes are no HTTP statuses, so 200 is filled in for them: -2 becomes a
        // Malformed fault with status 200.
        f.status = fault < 0 ? 200 : fault;
        f.body = Json{{"status", 0}, {"message", "refused"}, {"errors", {{"name", {"The name field is required."}}}}};
        // The network layer retries a dropped request once by itself: keep dropping.
        bo->failNext(method, path, f, fault == -1 ? 10 : 1);

        if (operation == "list")
            QVERIFY(await(repository.getSizes(2)).isEmpty());
        else if (operation == "add")
            QVERIFY(!await(repository.setSizes(maleBody(QStringLiteral("x")))));
        else if (operation == "update")
            QVERIFY(!await(repository.setSizes(maleBody(QStringLiteral("x")), 1)));
        else
            QVERIFY(!await(repository.removeSize(1)));
        // Shows that the request did go out, so the empty result comes from the fault and not from
        // a call that was never made.
        QVERIFY(!bo->requestsTo(path).isEmpty());
        // Nothing was changed on the back office.
        QCOMPARE((*storedSet(1))["name"].dump(), Json("Summer thobe").dump());
    }

    void listReadsDataWhateverTheStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("count");
        // The body decides, not the status: this 500 yields its one set, while the 500 among the
        // failures above yields none because its body has no "data".
        QTest::newRow("500 with data") << 500 << R"({"data": [{"id": 9, "name": "kept"}]})" << 1;
        QTest::newRow("200 without data") << 200 << R"({"status": 1})" << 0;
        // Measurements must be texts, so the number 4 makes the record unreadable and the list
        // comes back empty.
        QTest::newRow("a measurement that is not a text") << 200 << R"({"data": [{"id": 9, "sizes": {"k_size": 4}}]})"
                                                          << 0;
        // One unreadable element empties the whole list; the good set with id 9 is not kept.
        QTest::newRow("an element that is not an object") << 200 << R"({"data": [{"id": 9}, 3]})" << 0;
        QTest::newRow("body not an object") << 200 << R"([{"id": 9}])" << 0;
    }
    void listReadsDataWhateverTheStatus()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(int, count);
        bo.answerNext(QStringLiteral("GET"), sizesPath, status, Json::parse(body.toStdString()));
        QCOMPARE(await(repository.getSizes(2)).size(), count);
    }
};

QTEST_GUILESS_MAIN(TestSizesRepository)
#include "tst_sizes_repository.moc"
