#include <QTest>

#include "core/model/product.h"
#include "core/repository/app_local_storage.h"
#include "core/repository/json_cache.h"
#include "test_support.h"

namespace {

// Reads a list text element by element; the texts of the elements' dumps.
QStringList elements(const QByteArray &text)
{
    QStringList out;
    JsonCache::readElements(
        text, "a test list", [&](qsizetype count) { out.resize(count); },
        [&](qsizetype i, const Json &e) { out[i] = QString::fromStdString(e.dump()); });
    return out;
}

} // namespace

class TestJsonCache : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    void init() { AppLocalStorage::init(dir.filePath(QStringLiteral("store.sqlite"))); }
    void cleanup() { AppLocalStorage::close(); }

    void splitsListsWhateverTheirTextsHold_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("dumps"); // empty with "bad": a data-format error
        QTest::newRow("empty") << QByteArray(" [ ] ") << QStringList();
        QTest::newRow("scalars") << QByteArray("[1, \"a\", null,true]") << QStringList{"1", "\"a\"", "null", "true"};
        // [{"a": "],[{"}, ["x\"]", "\\"], "\\\"" ]
        QTest::newRow("brackets in texts")
            << QByteArray("[{\"a\": \"],[{\"}, [\"x\\\"]\", \"\\\\\"], \"\\\\\\\"\" ]")
            << QStringList{"{\"a\":\"],[{\"}", "[\"x\\\"]\",\"\\\\\"]", "\"\\\\\\\"\""};
        QTest::newRow("nested") << QByteArray(R"([{"a": [1, {"b": [2]}]}, [[]]])") << QStringList{R"({"a":[1,{"b":[2]}]})", "[[]]"};
        QTest::newRow("unicode") << QByteArray(R"(["قهوة", "\u0041"])") << QStringList{"\"قهوة\"", "\"A\""};
    }
    void splitsListsWhateverTheirTextsHold()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, dumps);
        QCOMPARE(elements(text), dumps);
    }

    void refusesWhatIsNoList_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("object") << QByteArray(R"({"a": 1})");
        QTest::newRow("unclosed") << QByteArray(R"([{"id": 1)");
        QTest::newRow("unclosed text") << QByteArray("[\"abc");
        QTest::newRow("trailing comma") << QByteArray("[1,]");
        QTest::newRow("missing comma") << QByteArray("[1 2]");
        QTest::newRow("after the list") << QByteArray("[1] 2");
        QTest::newRow("bad element") << QByteArray("[1, {\"a\" 1}]");
        QTest::newRow("nothing") << QByteArray("");
    }
    void refusesWhatIsNoList()
    {
        QFETCH(QByteArray, text);
        QVERIFY_THROWS_EXCEPTION(DataFormatError, elements(text));
    }

    void largeListsReadInOrderAndReportTheFirstFailure()
    {
        Json list = Json::array();
        for (int i = 0; i < 5000; ++i)
            list.push_back(Json{{"id", i}, {"price", i % 7}, {"ar_name", "منتج \"" + std::to_string(i) + "\""}});
        AppLocalStorage::saveData(QStringLiteral("k"), QString::fromStdString(list.dump()));
        const auto products = JsonCache::readRecords<Product>(QStringLiteral("k"), "the products");
        QCOMPARE(products->size(), 5000);
        for (int i = 0; i < 5000; i += 499)
            QCOMPARE(products->at(i).id, std::optional<qint64>(i));
        QCOMPARE(products->at(42).arName, std::optional<QString>(QStringLiteral("منتج \"42\"")));

        list[4100]["price"] = "x";
        list[2600]["id"] = "y";
        AppLocalStorage::saveData(QStringLiteral("k"), QString::fromStdString(list.dump()));
        try {
            JsonCache::readRecords<Product>(QStringLiteral("k"), "the products");
            QFAIL("a bad product was read");
        } catch (const DataFormatError &e) {
            QVERIFY2(QByteArray(e.what()).contains("\"id\""), e.what());
        }
        QVERIFY(!JsonCache::readRecords<Product>(QStringLiteral("absent"), "the products"));
        AppLocalStorage::saveData(QStringLiteral("n"), 5);
        QVERIFY_THROWS_EXCEPTION(DataFormatError, JsonCache::readRecords<Product>(QStringLiteral("n"), "the products"));
    }
};

QTEST_GUILESS_MAIN(TestJsonCache)
#include "tst_json_cache.moc"
