// Lists kept one element per row behind a key: read as the same JSON list,
// durable across reopening, removal by id that spares later appends.
#include <QTemporaryDir>
#include <QTest>

#include "store_fixture.h"
#include "test_support.h"

using List = QList<LocalStore::ListElement>;

static QStringList itemsOf(const List &list)
{
    QStringList out;
    for (const auto &e : list)
        out << e.item;
    return out;
}

class TestQueueStorage : public QObject, StoreFixture
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    QString file() const { return dir->filePath(QStringLiteral("zorvi_store.sqlite")); }
    void reopen()
    {
        store.close();
        QVERIFY(store.init(file()));
    }

private Q_SLOTS:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(store.init(file()));
    }
    void cleanup() { store.close(); }

    void readsAsOneJsonListAndSurvivesReopening()
    {
        QVERIFY(!store.getData(QStringLiteral("q")).isValid());
        const auto a = store.appendToList(QStringLiteral("q"), QStringLiteral(R"({"n":1})"), QStringLiteral("7"));
        const auto b = store.appendToList(QStringLiteral("q"), QStringLiteral(R"({"n":"2"})"));
        QVERIFY(a && b && *b > *a);
        QCOMPARE(store.getData(QStringLiteral("q")).toString(), QStringLiteral(R"([{"n":1},{"n":"2"}])"));
        reopen();
        const List list = store.getList(QStringLiteral("q"));
        QCOMPARE(itemsOf(list), (QStringList{R"({"n":1})", R"({"n":"2"})"}));
        QCOMPARE(list[0].id, *a);
        QCOMPARE(list[0].tag, QStringLiteral("7"));
        QCOMPARE(list[1].tag, QString());
        QVERIFY_THROWS_EXCEPTION(StorageError, store.appendToList(QStringLiteral("q"), QStringLiteral("{tr")));
        QCOMPARE(store.getList(QStringLiteral("q")).size(), 2);
    }

    // What a reader took out is removed by id; what was appended meanwhile
    // stays, and an id is never handed out again.
    void removalSparesLaterAppends()
    {
        for (int n = 1; n <= 3; ++n)
            QVERIFY(store.appendToList(QStringLiteral("q"), QString::number(n)));
        const List read = store.getList(QStringLiteral("q"));
        QVERIFY(store.appendToList(QStringLiteral("q"), QStringLiteral("4")));
        QVERIFY(store.removeFromList(QStringLiteral("q"), {read[0].id, read[1].id, read[2].id}));
        QCOMPARE(store.getData(QStringLiteral("q")).toString(), QStringLiteral("[4]"));
        const qint64 last = store.getList(QStringLiteral("q"))[0].id;
        QVERIFY(store.removeFromList(QStringLiteral("q"), {last}));
        QVERIFY(!store.getData(QStringLiteral("q")).isValid()); // empty = absent
        reopen();
        QVERIFY(store.getList(QStringLiteral("q")).isEmpty());
        QVERIFY(*store.appendToList(QStringLiteral("q"), QStringLiteral("5")) > last);
    }

    // The key keeps its ordinary meaning: saveData replaces the whole list,
    // removeData removes it, and a list written whole is split on first use.
    void wholeValueOperationsStillApply()
    {
        QVERIFY(store.appendToList(QStringLiteral("q"), QStringLiteral("1")));
        QVERIFY(store.saveData(QStringLiteral("q"), QStringLiteral("[10, {\"a\": 2}]")));
        QCOMPARE(store.getData(QStringLiteral("q")).toString(), QStringLiteral("[10, {\"a\": 2}]"));
        QVERIFY(store.appendToList(QStringLiteral("q"), QStringLiteral("3")));
        reopen();
        QCOMPARE(itemsOf(store.getList(QStringLiteral("q"))), (QStringList{"10", R"({"a":2})", "3"}));
        QVERIFY(store.removeData(QStringLiteral("q")));
        reopen();
        QVERIFY(!store.getData(QStringLiteral("q")).isValid());

        // A stored text that is not a JSON list is never replaced by a list.
        QVERIFY(store.saveData(QStringLiteral("q"), QStringLiteral("[1, tr")));
        QVERIFY_THROWS_EXCEPTION(StorageError, store.getList(QStringLiteral("q")));
        QVERIFY_THROWS_EXCEPTION(StorageError, store.appendToList(QStringLiteral("q"), QStringLiteral("2")));
        QCOMPARE(store.getData(QStringLiteral("q")).toString(), QStringLiteral("[1, tr"));
    }
};

QTEST_GUILESS_MAIN(TestQueueStorage)
#include "tst_queue_storage.moc"
