#include <QTest>

#include "../repository/repository_fixture.h"
#include "core/model/product_search.h"
#include "core/model/product_catalogue.h"
#include "core/model/product_record_reader.h"
#include "core/model/safe_json.h"

namespace {

QString dumped(const Product &p)
{
    return QString::fromStdString(p.toJson().dump());
}

// The demo catalogue as the cache stores it, plus records with every kind
// the record reader takes that the fast path leaves to the strict one.
Json storedList(BackOffice &b)
{
    Json list = b.data(QStringLiteral("products"));
    list[0]["fixed"] = 1;
    list[1]["price"] = 12; // an integer price
    list[2]["prices"] = Json{{"price", 3.5}, {"vip", nullptr}};
    list[3]["extra"] = "";
    list[4]["ar_name"] = "\"quoted\" \\ \u00e9 }],{";
    list[5]["id"] = nullptr;
    list[6]["tax_type"] = 0;
    list[7]["cost"] = Json{{"a", Json::array({1, 2})}};
    list[8]["fixed"] = true;
    list[9]["barcode"] = list[10]["barcode"]; // a repeated barcode: the later product is scanned
    list[11]["en_name"] = "MiXeD Case";
    // Parent ids as the back office sends them, and what is no id at all.
    list[12]["father_id"] = 3;
    list[13]["father_id"] = " 3 ";
    list[14]["father_id"] = 3.0;
    list[15]["father_id"] = 3.5;
    list[16]["father_id"] = "three";
    list[17]["father_id"] = Json::array({3});
    list[18]["father_id"] = 1e300;
    return list;
}

Json product(qint64 id, const char *barcode)
{
    return Json{{"id", id}, {"ar_name", "منتج"}, {"en_name", "Item"}, {"price", 2.5}, {"barcode", barcode}};
}

} // namespace

class TestProductCatalogue : public QObject
{
    Q_OBJECT
    RepositoryFixture bo;

private Q_SLOTS:
    void init() { bo.start(); }
    void cleanup() { bo.stop(); }

    // Records built lazily from their bytes equal the strict reader's for
    // every field, whatever the layout of the text; the pass's index, ids,
    // pins and search texts agree with the records.
    void lazyRecordsEqualTheStrictReader()
    {
        const Json list = storedList(bo.backOffice());
        for (const int indent : {-1, 2}) {
            const ProductCatalogue c = ProductCatalogue::read(QString::fromStdString(list.dump(indent)));
            QCOMPARE(c.size(), qsizetype(list.size()));
            QCOMPARE(c.skipped(), 0);
            QCOMPARE(c.builtCount(), 0); // nothing built until used
            QHash<QString, qsizetype> lastOfBarcode;
            for (qsizetype i = 0; i < c.size(); ++i) {
                const Product strict = Product::fromJson(list[size_t(i)]);
                QCOMPARE(c.idAt(i), strict.id);
                QCOMPARE(c.pinnedAt(i), strict.pinned);
                QCOMPARE(c.parentAt(i), ProductCatalogue::parentIdOf(strict.fatherId));
                const ProductSearch::Key expected = ProductSearch::Key::of(strict);
                QCOMPARE(c.searchKeys()[i].arName.toString(), expected.arName);
                QCOMPARE(c.searchKeys()[i].enName.toString(), expected.enName);
                QCOMPARE(c.searchKeys()[i].barcode.toString(), expected.barcode);
                if (strict.barcode && !strict.barcode->isEmpty())
                    lastOfBarcode.insert(*strict.barcode, i);
                QCOMPARE(dumped(c.at(i)), dumped(strict));
            }
            QCOMPARE(c.builtCount(), c.size());
            QCOMPARE(c.barcodeCount(), lastOfBarcode.size());
            for (auto it = lastOfBarcode.cbegin(); it != lastOfBarcode.cend(); ++it)
                QCOMPARE(c.indexOfBarcode(it.key()), it.value());
            QCOMPARE(c.parentAt(12), std::optional<qint64>(3));
            QCOMPARE(c.parentAt(13), std::optional<qint64>(3));
            QCOMPARE(c.parentAt(14), std::optional<qint64>(3));
            for (const qsizetype notAnId : {15, 16, 17, 18})
                QCOMPARE(c.parentAt(notAnId), std::nullopt);
            const QString repeated = QString::fromStdString(list[10]["barcode"].get<std::string>());
            QCOMPARE(c.findByBarcode(repeated), &c.at(10));
        }
    }

    // An element that is not a readable product is left out and counted;
    // the products after it keep their own bytes, barcodes and positions.
    void unreadableProductsAreSkipped_data()
    {
        QTest::addColumn<QByteArray>("bad");
        QTest::newRow("number") << QByteArray("5");
        QTest::newRow("text") << QByteArray("\"x\"");
        QTest::newRow("list") << QByteArray("[{\"id\":9,\"price\":1}]");
        QTest::newRow("no price") << QByteArray("{\"id\":9,\"barcode\":\"99\"}");
        QTest::newRow("id as text") << QByteArray("{\"id\":\"abc\",\"price\":1}");
        QTest::newRow("barcode as number") << QByteArray("{\"id\":9,\"price\":1,\"barcode\":99}");
        QTest::newRow("name as list") << QByteArray("{\"id\":9,\"price\":1,\"ar_name\":[]}");
        QTest::newRow("pin as text") << QByteArray("{\"id\":9,\"price\":1,\"fixed\":\"yes\"}");
        QTest::newRow("price as text") << QByteArray("{\"id\":9,\"price\":\"1\"}");
    }
    void unreadableProductsAreSkipped()
    {
        QFETCH(QByteArray, bad);
        const QByteArray first = QByteArray::fromStdString(product(1, "111").dump());
        const QByteArray last = QByteArray::fromStdString(product(2, "222").dump());
        for (const QByteArray &text : {'[' + first + ',' + bad + ',' + last + ']', '[' + bad + " , " + last + ']'}) {
            const ProductCatalogue c = ProductCatalogue::read(text);
            QCOMPARE(c.skipped(), 1);
            const Product *scanned = c.findByBarcode(QStringLiteral("222"));
            QVERIFY(scanned);
            QCOMPARE(scanned->id, std::optional<qint64>(2));
            QCOMPARE(dumped(*scanned), dumped(Product::fromJson(product(2, "222"))));
            QCOMPARE(&c.at(c.size() - 1), scanned);
            QCOMPARE(c.indexOfBarcode(QStringLiteral("99")), -1);
        }
    }

    // A repeated key reads as its first value in every reader of a product:
    // the catalogue's pass over a stored list, the fast record reader and the
    // strict one over a parsed reply.
    void repeatedKeysReadAsTheirFirstValue_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("enName");
        QTest::addColumn<bool>("pinned");
        QTest::newRow("every field twice")
            << QByteArray(R"({"id":1,"price":1.5,"barcode":"111","en_name":"First","fixed":1,"id":2,"price":9,"barcode":"222","en_name":"Second","fixed":0})")
            << qint64(1) << 1.5 << QStringLiteral("111") << QStringLiteral("first") << true;
        QTest::newRow("later ones of the wrong kind")
            << QByteArray(R"({"id":3,"price":2,"barcode":"333","en_name":"Tea","fixed":false,"price":"x","barcode":7,"en_name":[],"id":"y","fixed":"z"})")
            << qint64(3) << 2.0 << QStringLiteral("333") << QStringLiteral("tea") << false;
        QTest::newRow("null first")
            << QByteArray(R"({"id":4,"price":3,"en_name":null,"en_name":"Later","barcode":"444"})")
            << qint64(4) << 3.0 << QStringLiteral("444") << QString() << false;
        QTest::newRow("maps and lists")
            << QByteArray(R"({"id":5,"price":4,"prices":{"price":4,"vip":3,"vip":8,"gold":null,"gold":2},"prices":{"vip":1},"categories":[{"id":1}],"categories":[{"id":2},{"id":3}],"barcode":"555","barcode":"556"})")
            << qint64(5) << 4.0 << QStringLiteral("555") << QString() << false;
    }
    void repeatedKeysReadAsTheirFirstValue()
    {
        QFETCH(QByteArray, record);
        QFETCH(qint64, id);
        QFETCH(double, price);
        QFETCH(QString, barcode);
        QFETCH(QString, enName);
        QFETCH(bool, pinned);
        const auto check = [&](const Product &p) {
            QCOMPARE(p.id, std::optional<qint64>(id));
            QCOMPARE(p.oPrice, price);
            QCOMPARE(p.barcode, std::optional<QString>(barcode));
            QCOMPARE(p.enName.value_or(QString()).toLower(), enName);
            QCOMPARE(p.pinned, pinned);
        };
        const Product strict = Product::fromJson(SafeJson::parse(record));
        check(strict);
        QByteArray padded = record;
        padded.append(QByteArray(qsizetype(simdjson::SIMDJSON_PADDING), '\0'));
        const std::optional<Product> fast = ProductRecordReader::readOne(padded.constData(), size_t(record.size()));
        QVERIFY(fast);
        check(*fast);
        QCOMPARE(dumped(*fast), dumped(strict));
        const ProductCatalogue c = ProductCatalogue::read('[' + record + ']');
        QCOMPARE(c.skipped(), 0);
        QCOMPARE(c.idAt(0), std::optional<qint64>(id));
        QCOMPARE(c.pinnedAt(0), pinned);
        QCOMPARE(c.indexOfBarcode(barcode), 0);
        QCOMPARE(c.searchKeys()[0].enName.toString(), enName);
        check(c.at(0));
        QCOMPARE(dumped(c.at(0)), dumped(strict));
        if (QTest::currentDataTag() == QByteArray("maps and lists")) {
            QCOMPARE(strict.prices.value(QStringLiteral("vip")), std::optional<double>(3.0));
            QCOMPARE(strict.prices.value(QStringLiteral("gold")), std::nullopt);
            QCOMPARE(strict.categories.size(), 1);
        }
    }

    // A text that is not a JSON list is refused as a whole.
    void textThatIsNotAListThrows_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("object") << QByteArray("{\"id\":1,\"price\":1}");
        QTest::newRow("cut short") << QByteArray("[{\"id\":1,\"price\":1},");
        QTest::newRow("unclosed") << QByteArray("[{\"id\":1,\"price\":1}");
        QTest::newRow("words") << QByteArray("products");
    }
    void textThatIsNotAListThrows()
    {
        QFETCH(QByteArray, text);
        QVERIFY_THROWS_EXCEPTION(DataFormatError, ProductCatalogue::read(text));
    }

    // A product whose id, names, barcode and price read but whose other
    // fields do not is kept in its place with those (its use never crashes
    // the till), only partly read: its taxes unknown, a scan does not find it.
    void recordUnreadableBeyondThePassKeepsWhatWasRead()
    {
        Json bad = product(7, "777");
        bad["tax_rate"] = "fifteen";
        bad["en_name"] = "Tea Cup";
        const ProductCatalogue c =
            ProductCatalogue::read(QByteArray::fromStdString(Json::array({product(1, "111"), bad}).dump()));
        QCOMPARE(c.size(), 2);
        QCOMPARE(c.findByBarcode(QStringLiteral("777")), nullptr);
        const Product *p = &c.at(c.indexOfBarcode(QStringLiteral("777")));
        QVERIFY(p->partlyRead);
        QCOMPARE(p->id, std::optional<qint64>(7));
        QCOMPARE(p->enName, std::optional<QString>(QStringLiteral("Tea Cup")));
        QCOMPARE(p->oPrice, 2.5);
        QVERIFY(!p->taxRate);
    }

    // Records added whole (pages, products made here) are scanned and searched
    // like read ones, a later barcode winning over an earlier one.
    void appendedRecords()
    {
        ProductCatalogue c = ProductCatalogue::read(QByteArray::fromStdString(Json::array({product(1, "111")}).dump()));
        Product added = Product::fromJson(product(5, "111"));
        added.enName = QStringLiteral("Added ONE");
        c.append(added);
        QCOMPARE(c.size(), 2);
        QCOMPARE(c.findByBarcode(QStringLiteral("111"))->id, std::optional<qint64>(5));
        QCOMPARE(c.searchKeys()[1].enName.toString(), QStringLiteral("added one"));
        QCOMPARE(c.idAt(1), std::optional<qint64>(5));
        const QList<Product> all = c.toList();
        QCOMPARE(all.size(), 2);
        QCOMPARE(dumped(all[1]), dumped(added));
    }

    // The barcode index against a plain map, over thousands of products
    // with barcodes shared, upper-cased and missing: a scan finds the last
    // product of a barcode, as it always did.
    void barcodeIndexAgreesWithAMap()
    {
        ProductCatalogue c;
        QHash<QString, qsizetype> last;
        for (int i = 0; i < 6000; ++i) {
            const int code = (i * 7919) % 2500; // every barcode comes back two or three times
            Product p = Product::fromJson(product(i, ""));
            if (code % 17 == 0)
                p.barcode.reset();
            else
                p.barcode = (i % 3 == 0 ? QStringLiteral("AB-") : QStringLiteral("ab-")) + QString::number(code);
            c.append(p);
            if (p.barcode)
                last.insert(*p.barcode, i);
        }
        QCOMPARE(c.barcodeCount(), last.size());
        for (auto it = last.cbegin(); it != last.cend(); ++it) {
            QCOMPARE(c.indexOfBarcode(it.key()), it.value());
            QCOMPARE(c.barcodeAt(it.value()), std::optional<QString>(it.key()));
        }
        QCOMPARE(c.indexOfBarcode(QStringLiteral("ab-2500")), -1);
        QCOMPARE(c.indexOfBarcode(QString()), -1);
        QCOMPARE(c.barcodeAt(0), std::nullopt);
        QCOMPARE(c.searchKeys()[5].barcode.toString(), QStringLiteral("ab-") + QString::number((5 * 7919) % 2500));
    }

    // A pin set here holds for a record built before and after it (the
    // stored text still says unpinned), and for an appended one.
    void pinsSetHereHold()
    {
        ProductCatalogue c = ProductCatalogue::read(
            QByteArray::fromStdString(Json::array({product(1, "111"), product(2, "222")}).dump()));
        c.append(Product::fromJson(product(3, "333")));
        QVERIFY(!c.at(0).pinned); // built before the pin
        for (const qsizetype i : {0, 1, 2})
            c.setPinned(i, true);
        QCOMPARE(c.builtCount(), 2); // the pin builds nothing
        for (const qsizetype i : {0, 1, 2}) {
            QVERIFY(c.pinnedAt(i));
            QVERIFY(c.at(i).pinned);
        }
        c.setPinned(1, false);
        QVERIFY(!c.at(1).pinned);
        QCOMPARE(c.indexOfId(2), 1);
        QCOMPARE(c.indexOfId(9), -1);

        // What depends on positions sees every change of the products.
        const quint64 read = c.revision();
        c.append(Product::fromJson(product(4, "444")));
        QVERIFY(c.revision() != read);
        const quint64 appended = c.revision();
        c.clear();
        QVERIFY(c.isEmpty() && c.barcodeCount() == 0 && c.searchKeys().isEmpty());
        QCOMPARE(c.indexOfBarcode(QStringLiteral("444")), -1);
        QVERIFY(c.revision() != appended && c.revision() != read);
    }
};

QTEST_MAIN(TestProductCatalogue)
#include "tst_product_catalogue.moc"
