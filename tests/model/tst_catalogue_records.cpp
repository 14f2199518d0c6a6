/*
 * Reads catalogue records from JSON text, writes them back and compares the dumped text, so key
 * order and the form of numbers are checked along with the values. The cases also fix which odd
 * inputs are taken as "no value" and which raise DataFormatError, a choice that differs from
 * record to record. The last case goes one way, from a filled-in product to the body that is sent.
 * No state is shared, so the cases can run in any order.
 */
#include <QTest>

#include "core/dto/product_dto.h"
#include "core/model/activity.h"
#include "core/model/category.h"
#include "core/model/category_products.h"
#include "core/model/extras.h"
#include "core/model/unit.h"

namespace {
Json parse(const char *text) { return Json::parse(text); }
}

class TestCatalogueRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void optionGroupKeepsItsInputTypeSpelling()
    {
        const Extras g = Extras::fromJson(parse(R"({"id": "g", "input_type": "CheckBox", "selected": 1,
            "sup_options": [{"ar_text": "a", "price": 5}, {"ar_text": "b"}]})"));
        // The input type is kept twice: as the enum value for code to use and as the text
        // received, which is why "CheckBox" is written out below with its own capitals.
        QCOMPARE(g.options, std::optional<Options>(Options::checkBox));
        const Json out = g.toJson();
        // Prices are written as text: 5 becomes "5.0" and a missing price becomes the text "null",
        // while the other missing fields become a JSON null.
        QCOMPARE(QString::fromStdString(out.dump()),
                 QStringLiteral(R"({"ar_text":null,"en_text":null,"sup_options":[)"
                                R"({"ar_text":"a","en_text":null,"price_type":null,"price":"5.0","price_calc_type":null},)"
                                R"({"ar_text":"b","en_text":null,"price_type":null,"price":"null","price_calc_type":null}],)"
                                R"("selected":1,"input_type":"CheckBox","id":"g"})"));
        // "null" written for a missing price reads back as no price.
        const Extras back = Extras::fromJson(out);
        QVERIFY(!back.supOptions[1].price);
        QCOMPARE(back.supOptions[0].price, std::optional<double>(5.0));
        // An unknown type is read as no option kind and is not a failure, the same as a group
        // without the field.
        QVERIFY(!Extras::fromJson(parse(R"({"input_type": "select"})")).options);
        QVERIFY(!Extras::fromJson(parse(R"({})")).options);
    }

    void optionEqualityAndPriceEffect()
    {
        const auto option = [](const char *text) { return SupOptions::fromJson(Json::parse(text)); };
        // Prices are compared as numbers after reading, so 5 and the text "5.0" are the same
        // option.
        QVERIFY(option(R"({"ar_text": "a", "en_text": "A", "price": 5})") == option(R"({"ar_text": "a", "en_text": "A", "price": "5.0"})"));
        // Equal options must hash alike, or a QSet or QHash would keep both.
        QCOMPARE(qHash(option(R"({"ar_text": "a", "price": 5})")), qHash(option(R"({"ar_text": "a", "price": "5"})")));
        QVERIFY(!(option(R"({"ar_text": "a", "price": 5})") == option(R"({"ar_text": "a"})")));
        // A price that is not a number counts as no price, so it equals an option that has none.
        QVERIFY(option(R"({"ar_text": "a"})") == option(R"({"ar_text": "a", "price": "abc"})"));
        QCOMPARE(option(R"({"price_type": "+", "price": 2})").priceEffect(), 2.0);
        QCOMPARE(option(R"({"price_type": "-", "price": 2})").priceEffect(), -2.0);
        // Without a price_type the price is taken off, as with "-": a price of 2 gives -2.
        QCOMPARE(option(R"({"price": 2})").priceEffect(), -2.0);
        // The inner quotes belong to the dump, because the price goes out as text; 0.1 keeps its
        // short form.
        QCOMPARE(option(R"({"price": 0.1})").toJson()["price"].dump(), std::string("\"0.1\""));
    }

    void unitIdFromNumberOrText_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("id"); // -1: none
        QTest::newRow("text 12") << R"({"id": "12"})" << qint64(12);
        QTest::newRow("number 4") << R"({"id": 4})" << qint64(4);
        QTest::newRow("empty text") << R"({"id": ""})" << qint64(-1);
        // Text that is no number gives no id, whereas a flag such as true is a failure (see "unit
        // id flag" in the list cases).
        QTest::newRow("not a number") << R"({"id": "x"})" << qint64(-1);
        QTest::newRow("absent") << R"({})" << qint64(-1);
    }
    void unitIdFromNumberOrText()
    {
        QFETCH(QString, json);
        QFETCH(qint64, id);
        const Unit u = Unit::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(u.id, id < 0 ? std::nullopt : std::optional<qint64>(id));
    }

    void smallRecordsWriteInOrder()
    {
        // The keys are given in reverse in each input here, so the expected order can only come
        // from toJson().
        const Unit u = Unit::fromJson(parse(R"({"count": "3", "text": "Kg", "name": "kilo", "id": "9"})"));
        // The id arrives as the text "9" and leaves as the number 9, but count stays the text "3".
        QCOMPARE(u.toJson().dump(), std::string(R"({"id":9,"name":"kilo","text":"Kg","count":"3"})"));
        const Activity a = Activity::fromJson(parse(R"({"name": "n", "text": "t", "en_name": "e", "ar_name": "a", "id": 2})"));
        QCOMPARE(a.toJson().dump(), std::string(R"({"id":2,"ar_name":"a","en_name":"e","text":"t","name":"n"})"));
        // The description is carried as whatever JSON it is, here an array, and names that were
        // not given are written as null.
        const Category c = Category::fromJson(parse(R"({"description": [1], "logo": "l.png", "father_id": 3, "id": 5})"));
        QCOMPARE(c.toJson().dump(),
                 std::string(R"({"id":5,"ar_name":null,"en_name":null,"father_id":3,"logo":"l.png","description":[1]})"));
        const CategoryProducts l = CategoryProducts::fromJson(parse(R"({"product_id": 1, "category_id": 2})"));
        QCOMPARE(l.toJson().dump(), std::string(R"({"id":null,"category_id":2,"product_id":1})"));
    }

    void categoriesEqualById()
    {
        // The names differ on purpose: the id alone decides equality, and the hash has to follow
        // it.
        const Category a = Category::fromJson(parse(R"({"id": 5, "ar_name": "x"})"));
        const Category b = Category::fromJson(parse(R"({"id": 5, "en_name": "y"})"));
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        QVERIFY(!(a == Category::fromJson(parse(R"({"id": 6})"))));
    }

    void listsAndTheirFailures_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("count"); // -1: data-format error
        QTest::newRow("categories null") << "categories" << "null" << 0;
        QTest::newRow("categories") << "categories" << R"([{"id": 1}, {"id": 2}])" << 2;
        QTest::newRow("categories object") << "categories" << R"({"id": 1})" << -1;
        QTest::newRow("category element text") << "categories" << R"(["x"])" << -1;
        QTest::newRow("category father text") << "categories" << R"([{"father_id": "1"}])" << -1;
        QTest::newRow("category name number") << "categories" << R"([{"ar_name": 1}])" << -1;
        QTest::newRow("links") << "links" << R"([{"id": 1, "category_id": 2, "product_id": 3}])" << 1;
        // Unlike categories, where null reads as an empty list, null links are an error.
        QTest::newRow("links null") << "links" << "null" << -1;
        QTest::newRow("links object") << "links" << R"({})" << -1;
        QTest::newRow("link element number") << "links" << R"([1])" << -1;
        QTest::newRow("link key text") << "links" << R"([{"product_id": "3"}])" << -1;
        QTest::newRow("unit id flag") << "unit" << R"({"id": true})" << -1;
        // An activity's id has to be a number, though a unit takes "12" as 12.
        QTest::newRow("activity id text") << "activity" << R"({"id": "2"})" << -1;
    }
    void listsAndTheirFailures()
    {
        QFETCH(QString, which);
        QFETCH(QString, json);
        QFETCH(int, count);
        const Json j = Json::parse(json.toStdString());
        // Gives every kind of record one int result, so that a single column can hold the
        // expectation. The 1 for a unit or an activity is just a filler: their rows expect a
        // failure.
        const auto read = [&]() -> int {
            if (which == QLatin1String("categories"))
                return int(Categories::fromJson(j).size());
            if (which == QLatin1String("links"))
                return int(CategoriesProducts::fromJson(j).size());
            if (which == QLatin1String("unit"))
                return (Unit::fromJson(j), 1);
            return (Activity::fromJson(j), 1);
        };
        // The text was parsed before this point, so the exception looked for can only come from
        // reading the records, not from broken JSON.
        if (count < 0)
            QVERIFY_THROWS_EXCEPTION(DataFormatError, read());
        else
            QCOMPARE(read(), count);
    }

    void newProductBody()
    {
        ProductDTO d;
        d.barcode = QStringLiteral("123");
        d.price = QStringLiteral("12.50");
        d.taxType = TaxType::vatExempt;
        d.cost = QStringLiteral("7");
        d.arName = QStringLiteral("شاي");
        d.enName = QStringLiteral("Tea");
        d.categories = {Category::fromJson(parse(R"({"id": 4})"))};
        d.activities = {Activity::fromJson(parse(R"({"id": 9})")), Activity::fromJson(parse(R"({"id": 10})"))};
        // Ids go out as text, so category 4 is "4" and the exempt tax is "3", but type_id is a
        // number. With no picture, images still holds one entry whose file is null, and unit_id is
        // left out while no unit is set.
        QCOMPARE(d.toJson().dump(),
                 std::string(R"({"barcode":"123","price":"12.50","type_id":1,"tax_id":"3","cost":"7",)"
                             R"("images":[{"file":null}],"ar_name":"شاي","en_name":"Tea","categories":["4"],)"
                             R"("activities":["9","10"]})"));
        d.file = QStringLiteral("aGVsbG8=");
        d.unitId = 6;
        const Json withPicture = d.toJson();
        // The picture fills the entry that was null before; no second one is added.
        QCOMPARE(withPicture["images"][0]["file"].get<std::string>(), std::string("aGVsbG8="));
        QCOMPARE(withPicture["unit_id"].get<std::string>(), std::string("6"));
    }
};

QTEST_GUILESS_MAIN(TestCatalogueRecords)
#include "tst_catalogue_records.moc"
