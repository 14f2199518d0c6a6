// Lists kept one element per row behind a key: read as the same JSON list,
// durable across reopening, removal by id that spares later appends.
#include <QTemporaryDir>
#include <QTest>

#include "core/repository/app_local_storage.h"
#include "test_support.h"

using List = QList<AppLocalStorage::ListElement>;

static QStringList itemsOf(const List &list)
{
    QStringList out;
    for (const auto &e : list)
        out << e.item;
    return out;
}

class TestQueueStorage : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    QString file() const { return dir->filePath(QStringLiteral("zorvi_store.sqlite")); }
    void reopen()
    {
        AppLocalStorage::close();
        QVERIFY(AppLocalStorage::init(file()));
    }

private Q_SLOTS:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(AppLocalStorage::init(file()));
    }
    void cleanup() { AppLocalStorage::close(); }

    void readsAsOneJsonListAndSurvivesReopening()
    {
        QVERIFY(!AppLocalStorage::getData(QStringLiteral("q")).isValid());
        const auto a = AppLocalStorage::appendToList(QStringLiteral("q"), QStringLiteral(R"({"n":1})"), QStringLiteral("7"));
        const auto b = AppLocalStorage::appendToList(QStringLiteral("q"), QStringLiteral(R"({"n":"2"})"));
        QVERIFY(a && b && *b > *a);
        QCOMPARE(AppLocalStorage::getData(QStringLiteral("q")).toString(), QStringLiteral(R"([{"n":1},{"n":"2"}])"));
        reopen();
        const List list = AppLocalStorage::getList(QStringLiteral("q"));
        QCOMPARE(itemsOf(list), (QStringList{R"({"n":1})", R"({"n":"2"})"}));
        QCOMPARE(list[0].id, *a);
        QCOMPARE(list[0].tag, QStringLiteral("7"));
        QCOMPARE(list[1].tag, QString());
        QVERIFY_THROWS_EXCEPTION(StorageError, AppLocalStorage::appendToList(QStringLiteral("q"), QStringLiteral("{tr")));
        QCOMPARE(AppLocalStorage::getList(QStringLiteral("q")).size(), 2);
    }

    // What a reader took out is removed by id; what was appended meanwhile
    // stays, and an id is never handed out again.
    void removalSparesLaterAppends()
    {
        for (int n = 1; n <= 3; ++n)
            QVERIFY(AppLocalStorage::appendToList(QStringLiteral("q"), QString::number(n)));
        const List read = AppLocalStorage::getList(QStringLiteral("q"));
        QVERIFY(AppLocalStorage::appendToList(QStringLiteral("q"), QStringLiteral("4")));
        QVERIFY(AppLocalStorage::removeFromList(QStringLiteral("q"), {read[0].id, read[1].id, read[2].id}));
        QCOMPARE(AppLocalStorage::getData(QStringLiteral("q")).toString(), QStringLiteral("[4]"));
        const qint64 last = AppLocalStorage::getList(QStringLiteral("q"))[0].id;
        QVERIFY(AppLocalStorage::removeFromList(QStringLiteral("q"), {last}));
        QVERIFY(!AppLocalStorage::getData(QStringLiteral("q")).isValid()); // empty = absent
        reopen();
        QVERIFY(AppLocalStorage::getList(QStringLiteral("q")).isEmpty());
        QVERIFY(*AppLocalStorage::appendToList(QStringLiteral("q"), QStringLiteral("5")) > last);
    }

    // The key keeps its ordinary meaning: saveData replaces the whole list,
    // removeData removes it, and a list written whole is split on first use.
    void wholeValueOperationsStillApply()
    {
        QVERIFY(AppLocalStorage::appendToList(QStringLiteral("q"), QStringLiteral("1")));
        QVERIFY(AppLocalStorage::saveData(QStringLiteral("q"), QStringLiteral("[10, {\"a\": 2}]")));
        QCOMPARE(AppLocalStorage::getData(QStringLiteral("q")).toString(), QStringLiteral("[10, {\"a\": 2}]"));
        QVERIFY(AppLocalStorage::appendToList(QStringLiteral("q"), QStringLiteral("3")));
        reopen();
        QCOMPARE(itemsOf(AppLocalStorage::getList(QStringLiteral("q"))), (QStringList{"10", R"({"a":2})", "3"}));
        QVERIFY(AppLocalStorage::removeData(QStringLiteral("q")));
        reopen();
        QVERIFY(!AppLocalStorage::getData(QStringLiteral("q")).isValid());

        // A stored text that is not a JSON list is never replaced by a list.
        QVERIFY(AppLocalStorage::saveData(QStringLiteral("q"), QStringLiteral("[1, tr")));
        QVERIFY_THROWS_EXCEPTION(StorageError, AppLocalStorage::getList(QStringLiteral("q")));
        QVERIFY_THROWS_EXCEPTION(StorageError, AppLocalStorage::appendToList(QStringLiteral("q"), QStringLiteral("2")));
        QCOMPARE(AppLocalStorage::getData(QStringLiteral("q")).toString(), QStringLiteral("[1, tr"));
    }
};

QTEST_GUILESS_MAIN(TestQueueStorage)
#include "tst_queue_storage.moc"
