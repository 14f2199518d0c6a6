/*
 * Checks how stored JSON lists are split into elements and turned into records, and how the
 * repositories above that reader refuse entries they cannot read. The early tests pass list text
 * straight to the reader, while the later ones save it in a SQLite store and read it back through
 * the session or a repository. The store is opened before and closed after every test function and
 * data row, always at the same path.
 */
#include <QDeadlineTimer>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <sqlite3.h>

#include "core/model/product.h"
#include "core/repository/init_data_repository.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/json_cache.h"
#include "core/repository/local_store.h"
#include "core/repository/product_store.h"
#include "core/repository/storage_keys.h"
#include "store_fixture.h"
#include "test_support.h"
#include "core/session/session.h"

namespace {

// Reads a list text element by element; the texts of the elements' dumps.
QStringList elements(const QByteArray &text)
{
    QStringList out;
    // The first callback must size the list before the second writes by index. Compact dumps make
    // the expected texts independent of the spacing in the input.
    JsonCache::readElements(
        text, "a test list", [&](qsizetype count) { out.resize(count); },
        [&](qsizetype i, const Json &e) { out[i] = QString::fromStdString(e.dump()); });
    return out;
}

} // namespace

// QObject has to stay the first base, as moc requires.
class TestJsonCache : public QObject, StoreFixture
{
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    void init() { store.init(dir.filePath(QStringLiteral("store.sqlite"))); }
    void cleanup() { store.close(); }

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
        // Only commas at the outermost level split: the one inside [1, {"b": [2]}] belongs to the
        // first element, so there are two.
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
        // The brackets balance here, so the fault shows only when the second element itself is
        // parsed.
        QTest::newRow("bad element") << QByteArray("[1, {\"a\" 1}]");
        // Text with nothing in it is an error, unlike " [ ] ", which is a list of no elements.
        QTest::newRow("nothing") << QByteArray("");
    }
    void refusesWhatIsNoList()
    {
        QFETCH(QByteArray, text);
        QVERIFY_THROWS_EXCEPTION(DataFormatError, elements(text));
    }

    // A large list read by a task of the worker pool on a one-core machine,
    // where the pool has one thread: the task's own pieces must get a thread.
    void largeListReadOnAPoolOfOneThread()
    {
        Json list = Json::array();
        for (int i = 0; i < 5000; ++i)
            list.push_back(Json{{"id", i}, {"price", i % 7}});
        const QByteArray text = QByteArray::fromStdString(list.dump());
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        // With one thread allowed, the read below occupies the whole pool while it runs.
        pool->setMaxThreadCount(1);
        auto read = QtConcurrent::run([text] { return JsonCache::parseRecords<Product>(text, "the products"); });
        // The deadline turns a read that never ends into a failed test after 30 seconds; waiting
        // on the future itself has no time limit.
        QDeadlineTimer patience(30000);
        while (!read.isFinished() && !patience.hasExpired())
            QThread::msleep(10);
        // Restored before the check, because a failing QVERIFY2 returns at once and would leave
        // the global pool at one thread for later tests.
        pool->setMaxThreadCount(threads);
        QVERIFY2(read.isFinished(), "the read waited for a thread it held itself");
        const QList<Product> products = read.result();
        QCOMPARE(products.size(), 5000);
        QCOMPARE(products.at(4999).id, std::optional<qint64>(4999));
    }

    void largeListsReadInOrderAndReportTheFirstFailure()
    {
        Json list = Json::array();
        for (int i = 0; i < 5000; ++i)
            list.push_back(Json{{"id", i}, {"price", i % 7}, {"ar_name", "منتج \"" + std::to_string(i) + "\""}});
        store.saveData(QStringLiteral("k"), QString::fromStdString(list.dump()));
        const auto products = JsonCache::readRecords<Product>(session.store(), QStringLiteral("k"), "the products");
        QCOMPARE(products->size(), 5000);
        // Samples 0, 499, 998 and so on up to 4990, so records put together out of order would
        // show.
        for (int i = 0; i < 5000; i += 499)
            QCOMPARE(products->at(i).id, std::optional<qint64>(i));
        QCOMPARE(products->at(42).arName, std::optional<QString>(QStringLiteral("منتج \"42\"")));

        // Two records are broken, and the later one in a different field. The error must name
        // "id", from record 2600, whichever of the two is met first in time.
        list[4100]["price"] = "x";
        list[2600]["id"] = "y";
        store.saveData(QStringLiteral("k"), QString::fromStdString(list.dump()));
        try {
            JsonCache::readRecords<Product>(session.store(), QStringLiteral("k"), "the products");
            QFAIL("a bad product was read");
        } catch (const DataFormatError &e) {
            QVERIFY2(QByteArray(e.what()).contains("\"id\""), e.what());
        }
        // A key that was never saved gives an empty result, whereas a stored value that is not
        // text, such as the 5 below, throws.
        QVERIFY(!JsonCache::readRecords<Product>(session.store(), QStringLiteral("absent"), "the products"));
        store.saveData(QStringLiteral("n"), 5);
        QVERIFY_THROWS_EXCEPTION(DataFormatError, JsonCache::readRecords<Product>(session.store(), QStringLiteral("n"), "the products"));
    }

    // A stored entry nested 20,000 deep (only an edited store holds one) is
    // refused like a reply of that depth, before any reader recurses into
    // it: the program goes on and says the entry cannot be read.
    void deepStoredRecordsAreRefused()
    {
        // The brackets balance, so depth is the only thing wrong with this value.
        const QString deep = QString(20000, u'[') + QString(20000, u']');
        const QString sale = QStringLiteral("{\"invoice_date\":\"2024-01-01\",\"lines\":") + deep + u'}';

        QVERIFY(store.appendToList(StorageKeys::invoice, sale));
        QVERIFY_THROWS_EXCEPTION(DataFormatError, InvoiceRepository(session).getCachedInvoices());

        QVERIFY(store.saveData(StorageKeys::pendingInvoice, u'[' + sale + u']'));
        InvoiceRepository carts{session};
        QVERIFY_THROWS_EXCEPTION(DataFormatError, carts.getPendingInvoices());

        QVERIFY(store.saveData(InitDataRepository::cacheKey, QStringLiteral("{\"store\":") + deep + u'}'));
        // The owner saved here matches the 7 asked for below, so the refusal comes from the
        // entry's depth.
        QVERIFY(store.saveData(InitDataRepository::cacheOwnerKey, 7));
        QVERIFY_THROWS_EXCEPTION(DataFormatError, InitDataRepository(session).getCachedInit(7));

        // A catalogue record: read whole up to 64 levels; deeper, the product
        // keeps what its row says (its name as searched, lower-cased) and is
        // only partly read: a scan does not find it.
        Product p = Product::fromJson(Json{{"id", 5}, {"en_name", "Tea"}, {"price", 2.5}, {"barcode", "55"}});
        ProductStore rows(store);
        for (const auto &[levels, name] : {std::pair{64, "Tea"}, std::pair{65, "tea"}, std::pair{20000, "tea"}}) {
            // Written anew each round, which replaces the record altered by the round before.
            QVERIFY(rows.write({p}, true));
            QByteArray record = QByteArray::fromStdString(p.toJson().dump());
            // Goes in just before the closing brace. The object is one level itself, so levels - 1
            // arrays give the total: 63 arrays for 64.
            record.insert(record.size() - 1, ",\"extra\":" + QByteArray(levels - 1, '[') + QByteArray(levels - 1, ']'));
            sqlite3_stmt *st = nullptr;
            // Direct SQL changes only the record text and leaves the product's row as written, so
            // the two can be told apart by the name. No WHERE is needed with a single product.
            QCOMPARE(sqlite3_prepare_v2(store.nativeHandle(), "UPDATE catalogue_record SET record = ?", -1,
                                        &st, nullptr),
                     SQLITE_OK);
            // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes.
            sqlite3_bind_text(st, 1, record.constData(), int(record.size()), SQLITE_TRANSIENT);
            QCOMPARE(sqlite3_step(st), SQLITE_DONE);
            sqlite3_finalize(st);
            const std::optional<ProductCatalogue> catalogue = rows.read();
            QVERIFY(catalogue && catalogue->size() == 1);
            QCOMPARE(catalogue->at(0).id, std::optional<qint64>(5));
            QCOMPARE(catalogue->at(0).enName, QString::fromLatin1(name));
            QCOMPARE(catalogue->at(0).partlyRead, levels > 64);
            // Compares addresses: a find returns a pointer to the catalogue's own product, or null
            // when that product is only partly read.
            QCOMPARE(catalogue->findByBarcode(QStringLiteral("55")), levels > 64 ? nullptr : &catalogue->at(0));
        }
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include has to follow the class,
// since its Q_OBJECT is in a source file.
QTEST_GUILESS_MAIN(TestJsonCache)
#include "tst_json_cache.moc"
