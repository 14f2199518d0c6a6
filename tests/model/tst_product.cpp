/*
 * Tests the product record that serves both as a catalogue entry and as a line of a sale: reading,
 * writing, pricing, copying and equality. Most tests begin with baseProduct(), change some keys
 * through patched() and pass the result to Product::fromJson. Wrong kinds and amounts out of range
 * must raise DataFormatError, and for the amounts ProductRecordReader has to agree with fromJson.
 * Copies made with copyWith carry count and typed price, which equality ignores.
 */
#include <QTest>

#include "json_keys.h"

#include "core/model/product.h"
#include "core/model/product_record_reader.h"

namespace {

// The values come in deliberately mixed forms, such as cost and father_id as text, tax_type and
// fixed as 1, and tax_type_2 as false. Prices are flat keys, with no "prices" map. Many expected
// values below rest on these figures.
Json baseProduct()
{
    return Json::parse(R"({
        "id": 7, "father_id": "3", "ar_name": "قهوة", "en_name": "Coffee", "price": 12,
        "site_price": 11.5, "wholesale_price": 10, "cost": "6.20", "barcode": "6281000000017",
        "image": "https:\/\/img/7.png", "unit_id": 2, "unit_name": "كوب", "en_unit_name": "Cup",
        "extra": [{"ar_text": "الحجم", "en_text": "Size", "id": "g1", "input_type": "Radio", "selected": 0,
                   "sup_options": [{"ar_text": "كبير", "en_text": "Large", "price_type": "+", "price": "2.5"}]}],
        "type_id": 1, "product_type": "simple", "tax_type": 1, "tax": 0, "tax_minimum_1": 0.5, "tax_rate": 15,
        "tax_status": 1, "tax_name": "VAT", "tax_id": 300000000000003, "tax_type_2": false, "tax_2": 0.25,
        "tax_rate_2": 5, "tax_name_2": "Municipal", "tax_id_2": 2, "available_count": 40, "count": 3,
        "rent_type": "hour", "rent_period": 2, "fixed": 1,
        "categories": [{"id": 4, "ar_name": "مشروبات", "en_name": "Drinks", "father_id": null, "logo": null,
                        "description": {"x": 1}}]
    })");
}

Json patched(const QString &patch)
{
    Json j = baseProduct();
    // update() replaces whole top-level keys and adds new ones. A null in the patch is stored as
    // null and does not remove the key, so the rows called "absent" really test a null value.
    j.update(Json::parse(patch.toStdString()));
    return j;
}

} // namespace

class TestProduct : public QObject
{
    Q_OBJECT
private Q_SLOTS:

    // Fixes the order of the keys and the form of the values. Input keys and output keys differ:
    // the flat site_price and wholesale_price, for example, come out inside "prices".
    void writesEveryKeyInOrderWithRealAmounts()
    {
        const Product p = Product::fromJson(baseProduct());
        const Json out = p.toJson();
        QCOMPARE(keysOf(out),
                 QStringList({"id", "father_id", "ar_name", "en_name", "price", "inv_price", "prices", "cost",
                              "barcode", "image", "unit_id", "unit_name", "en_unit_name", "extra", "type_id",
                              "product_type", "tax_type", "tax", "tax_minimum_1", "tax_rate", "tax_status",
                              "tax_name", "tax_id", "tax_type_2", "tax_2", "tax_minimum_2", "tax_rate_2",
                              "tax_name_2", "tax_id_2", "available_count", "selling_price", "calc_tax", "count",
                              "rent_type", "rent_period", "fixed", "categories", "size"}));
        // Whole amounts travel as reals; carried numbers keep their form.
        QCOMPARE(out["price"].dump(), std::string("12.0"));
        // No price was typed in, so the line price equals the base price of 12.
        QCOMPARE(out["inv_price"].dump(), std::string("12.0"));
        QCOMPARE(out["prices"].dump(), std::string(R"({"price":12.0,"site_price":11.5,"wholesale_price":10.0})"));
        QCOMPARE(out["count"].dump(), std::string("3.0"));
        QCOMPARE(out["selling_price"].dump(), std::string("12.0"));
        QCOMPARE(out["calc_tax"].dump(), std::string("0.0"));
        // The tax was sent as the whole number 0 and stays 0, whereas calc_tax, an amount that is
        // written as a real, shows 0.0.
        QCOMPARE(out["tax"].dump(), std::string("0"));
        QCOMPARE(out["tax_2"].dump(), std::string("0.25"));
        QCOMPARE(out["tax_id"].dump(), std::string("300000000000003"));
        QCOMPARE(out["father_id"].dump(), std::string("\"3\""));
        QCOMPARE(out["cost"].dump(), std::string("\"6.20\""));
        // tax_type and fixed arrived as 1 and are written as booleans.
        QCOMPARE(out["tax_type"].dump(), std::string("true"));
        QCOMPARE(out["fixed"].dump(), std::string("true"));
        QCOMPARE(out["rent_type"].dump(), std::string("\"hour\""));
        QCOMPARE(out["size"].dump(), std::string("null"));
        QCOMPARE(out["extra"][0]["input_type"].dump(), std::string("\"Radio\""));
        // The option price goes out as the text it came in, although it is held as the number 2.5
        // for calculating.
        QCOMPARE(out["extra"][0]["sup_options"][0]["price"].dump(), std::string("\"2.5\""));
        QCOMPARE(out["categories"][0]["description"].dump(), std::string(R"({"x":1})"));
    }

    void roundTripKeepsWhatTheCacheNeeds()
    {
        // copyWith changes the fields named in the braces and takes the others from the product.
        Product line = Product::fromJson(baseProduct()).copyWith({.customPrice = 9.5});
        line.size = Size::fromJson(Json{{"id", 5}, {"name", "Summer"}});
        const Json written = line.toJson();
        // The typed price of 9.5 replaces the base price of 12 in the written line.
        QCOMPARE(written["inv_price"].get<double>(), 9.5);
        QCOMPARE(written["size"]["id"].get<int>(), 5);

        const Product back = Product::fromJson(written);
        // The typed price and the measurement set are not read back.
        QVERIFY(!back.customPrice);
        QVERIFY(!back.size);
        // The 9.5 in inv_price is not mistaken for the product's own price, which comes back as 12
        // from the "price" key.
        QCOMPARE(back.price(PriceList::baseKey()), 12.0);
        QCOMPARE(back.id, line.id);
        QCOMPARE(back.arName, line.arName);
        QCOMPARE(back.prices, line.prices);
        QCOMPARE(back.count, 3.0);
        QCOMPARE(back.taxNum, std::optional<qint64>(300000000000003));
        QCOMPARE(back.taxRate2, std::optional<qint64>(5));
        QCOMPARE(back.rentType, std::optional<Rent>(Rent::hour));
        QVERIFY(back.pinned);
        QCOMPARE(back.categories.size(), 1);
        // selling_price stays at 12 although the line was priced at 9.5.
        QCOMPARE(back.sellingPrice, std::optional<double>(12.0));
        QCOMPARE(back.extras.size(), 1);
        QCOMPARE(back.extras[0].supOptions[0].price, std::optional<double>(2.5));
        // A second round is stable.
        QCOMPARE(Product::fromJson(back.toJson()).toJson().dump(), back.toJson().dump());
    }

    // The check column names what readingRules() must verify, so a new name needs a branch of its
    // own there.
    void readingRules_data()
    {
        QTest::addColumn<QString>("patch");
        QTest::addColumn<QString>("check");
        QTest::newRow("fixed 1") << R"({"fixed": 1})" << "pinned";
        QTest::newRow("fixed true") << R"({"fixed": true})" << "pinned";
        QTest::newRow("fixed 0") << R"({"fixed": 0})" << "unpinned";
        QTest::newRow("fixed absent") << R"({"fixed": null})" << "unpinned";
        // A tax_type of 1 means true, as the base product shows, and 2 means false.
        QTest::newRow("tax_type 2") << R"({"tax_type": 2})" << "taxNotIncluded";
        QTest::newRow("extra empty list") << R"({"extra": []})" << "noExtras";
        // An empty text stands for no extras, just like an empty list or null. Any other text,
        // such as "none", is refused in the next table.
        QTest::newRow("extra empty text") << R"({"extra": ""})" << "noExtras";
        QTest::newRow("extra absent") << R"({"extra": null})" << "noExtras";
        QTest::newRow("count absent") << R"({"count": null, "available_count": null})" << "zeroCounts";
        // An unknown rent word leaves the rent type unset. A value of another kind, such as the
        // number 3, is an error instead.
        QTest::newRow("rent day") << R"({"rent_type": "day"})" << "noRent";
        QTest::newRow("type 12") << R"({"type_id": 12})" << "unknownType";
        QTest::newRow("type absent") << R"({"type_id": null})" << "unknownType";
        QTest::newRow("type 14") << R"({"type_id": 14})" << "sewing";
    }
    void readingRules()
    {
        QFETCH(QString, patch);
        QFETCH(QString, check);
        const Product p = Product::fromJson(patched(patch));
        if (check == QLatin1String("pinned"))
            QVERIFY(p.pinned);
        else if (check == QLatin1String("unpinned"))
            QVERIFY(!p.pinned);
        else if (check == QLatin1String("taxNotIncluded"))
            QCOMPARE(p.taxType, std::optional<bool>(false));
        else if (check == QLatin1String("noExtras"))
            QVERIFY(p.extras.isEmpty());
        else if (check == QLatin1String("zeroCounts")) {
            // Missing counts become zero and do not fail the product.
            QCOMPARE(p.count, 0.0);
            QCOMPARE(p.availableCount, 0);
        } else if (check == QLatin1String("noRent"))
            QVERIFY(!p.rentType);
        else if (check == QLatin1String("unknownType")) {
            // An unknown or missing type still gets a label in both languages, so there is text to
            // show.
            QCOMPARE(p.enType, QStringLiteral("Unknown Type"));
            QCOMPARE(p.arType, QStringLiteral("نوع غير معروف"));
        } else if (check == QLatin1String("sewing")) {
            QCOMPARE(p.enType, QStringLiteral("Sewing Product"));
            QCOMPARE(p.arType, QStringLiteral("منتج تفصيل"));
        }
    }

    // Each patch spoils one thing in a product that is otherwise readable. The single bad value,
    // even one inside an option or a category, must fail the whole product.
    void wrongKindsFailTheWholeProduct_data()
    {
        QTest::addColumn<QString>("patch");
        // The one row that fails because a value is missing, not because it is of the wrong kind:
        // a product must have a price.
        QTest::newRow("price absent") << R"({"price": null})";
        QTest::newRow("price as text") << R"({"price": "12"})";
        QTest::newRow("type_id as text") << R"({"type_id": "1"})";
        QTest::newRow("tax_id as text") << R"({"tax_id": "3"})";
        QTest::newRow("id as real") << R"({"id": 7.5})";
        QTest::newRow("name as number") << R"({"ar_name": 5})";
        QTest::newRow("barcode as number") << R"({"barcode": 628100})";
        QTest::newRow("extra as text") << R"({"extra": "none"})";
        // An object is refused even though it is empty; the empty text and the empty list are
        // accepted.
        QTest::newRow("extra as object") << R"({"extra": {}})";
        QTest::newRow("group id as number") << R"({"extra": [{"id": 5}]})";
        QTest::newRow("group options not a list") << R"({"extra": [{"sup_options": {}}]})";
        QTest::newRow("group selected as text") << R"({"extra": [{"selected": "1"}]})";
        QTest::newRow("option calc type as text") << R"({"extra": [{"sup_options": [{"price_calc_type": "x"}]}]})";
        QTest::newRow("option label as number") << R"({"extra": [{"sup_options": [{"ar_text": 1}]}]})";
        QTest::newRow("fixed as text") << R"({"fixed": "1"})";
        QTest::newRow("tax_type as text") << R"({"tax_type": "true"})";
        QTest::newRow("tax as text") << R"({"tax": "0.5"})";
        QTest::newRow("count as text") << R"({"count": "3"})";
        // Stock is a whole number, so 1.5 is refused. The count of a line is held as a real.
        QTest::newRow("stock as real") << R"({"available_count": 1.5})";
        QTest::newRow("rent type as number") << R"({"rent_type": 3})";
        QTest::newRow("price list as text") << R"({"prices": {"price": "12"}})";
        QTest::newRow("prices as list") << R"({"prices": [12]})";
        QTest::newRow("flat price as text") << R"({"wholesale_price": "10"})";
        QTest::newRow("categories as object") << R"({"categories": {}})";
        QTest::newRow("category id as text") << R"({"categories": [{"id": "4"}]})";
        QTest::newRow("category not an object") << R"({"categories": [4]})";
    }
    void wrongKindsFailTheWholeProduct()
    {
        QFETCH(QString, patch);
        QVERIFY_THROWS_EXCEPTION(DataFormatError, Product::fromJson(patched(patch)));
    }

    // What a till cannot hold is no product: a price of 10^17 from the back
    // office totalled -92,233,720,368,547,760.00 and a tax rate of -100
    // divided by zero. Both readers refuse the same records (the fast one
    // builds a product where the stored catalogue is read); values at the
    // bounds are read as sent.
    void amountsBeyondATillFailTheWholeProduct_data()
    {
        QTest::addColumn<QString>("patch");
        QTest::addColumn<bool>("refused");
        QTest::newRow("price 1e17") << R"({"price": 1e17})" << true;
        QTest::newRow("price -1e17") << R"({"price": -1e17})" << true;
        // The same size as 1e17 but written without an exponent, so a JSON parser delivers it as
        // an integer. The limit has to hold on that path too.
        QTest::newRow("price as a huge integer") << R"({"price": 100000000000000000})" << true;
        QTest::newRow("price list 1e17") << R"({"prices": {"price": 12, "site_price": 1e17}})" << true;
        QTest::newRow("flat wholesale price 1e17") << R"({"wholesale_price": 1e17})" << true;
        QTest::newRow("least tax 1e17") << R"({"tax_minimum_1": 1e17})" << true;
        QTest::newRow("second least tax 1e17") << R"({"tax_minimum_2": 1e17})" << true;
        QTest::newRow("tax amount 1e17") << R"({"tax": 1e17})" << true;
        QTest::newRow("tax rate -100") << R"({"tax_rate": -100})" << true;
        QTest::newRow("tax rate 101") << R"({"tax_rate": 101})" << true;
        QTest::newRow("second tax rate -100") << R"({"tax_rate_2": -100})" << true;
        QTest::newRow("count 1e17") << R"({"count": 1e17})" << true;
        // 10^9 itself is still accepted, so the bound belongs to the allowed range.
        QTest::newRow("price at the bound") << R"({"price": 1000000000})" << false;
        QTest::newRow("a credit line's price") << R"({"price": -12.5})" << false;
        // Both ends of the tax range are allowed, 0 and 100; the rows above refuse -100 and 101.
        QTest::newRow("tax rates 0 and 100") << R"({"tax_rate": 0, "tax_rate_2": 100})" << false;
        // Negative counts and prices are valid as long as they are within the bounds, since
        // returns and credits use them.
        QTest::newRow("a returned line's count") << R"({"count": -2})" << false;
    }
    void amountsBeyondATillFailTheWholeProduct()
    {
        QFETCH(QString, patch);
        QFETCH(bool, refused);
        const Json j = patched(patch);
        QByteArray text = QByteArray::fromStdString(j.dump());
        // The length is taken before the padding is added, so that the zero bytes do not count as
        // part of the record.
        const qsizetype length = text.size();
        // simdjson may read past the end of its input in blocks, so the buffer must extend at
        // least SIMDJSON_PADDING bytes beyond the text.
        text.append(QByteArray(qsizetype(simdjson::SIMDJSON_PADDING), '\0'));
        const std::optional<Product> fast = ProductRecordReader::readOne(text.constData(), size_t(length));
        if (refused) {
            QVERIFY_THROWS_EXCEPTION(DataFormatError, Product::fromJson(j));
            // The two readers report a refusal differently: fromJson throws, readOne returns an
            // empty optional.
            QVERIFY(!fast);
        } else {
            const Product p = Product::fromJson(j);
            QVERIFY(fast);
            // Compares the written text because == on products ignores fields such as count and
            // typed price, and a difference there would go unnoticed.
            QCOMPARE(fast->toJson().dump(), p.toJson().dump());
        }
    }

    // Option prices are the lenient exception: text or number is accepted, and anything unusable,
    // including amounts beyond the limit, leaves the price unset while the product is still read.
    void optionPriceNeverFails()
    {
        // A bad option price is no price, not a failure.
        const Product p = Product::fromJson(patched(R"({"extra": [{"sup_options": [
            {"price": "7.5"}, {"price": 7.5}, {"price": 7}, {"price": ""}, {"price": "abc"}, {}, {"price": true},
            {"price": 1e17}, {"price": "-1e17"}]}]})"));
        const QList<SupOptions> &o = p.extras[0].supOptions;
        QCOMPARE(o[0].price, std::optional<double>(7.5));
        QCOMPARE(o[1].price, std::optional<double>(7.5));
        QCOMPARE(o[2].price, std::optional<double>(7.0));
        // In the order of the input these are the empty text, "abc", an option with no price, and
        // true. None of them is read as 0 or 1.
        QVERIFY(!o[3].price && !o[4].price && !o[5].price && !o[6].price);
        QVERIFY(!o[7].price && !o[8].price); // beyond what a till takes
        // An option without a price adds nothing, so calculations need no special case for it.
        QCOMPARE(o[3].priceEffect(), 0.0);
    }

    // The order of choice is the typed price, then the customer's list, then the base price. In
    // the "custom price wins" row 9.5 beats the wholesale price of 10.
    void priceRule_data()
    {
        QTest::addColumn<QString>("patch");
        QTest::addColumn<QString>("priceList"); // the customer's list
        QTest::addColumn<double>("customPrice"); // < 0: none
        QTest::addColumn<double>("expected");
        // site_price is set to null to remove that list from the base product. A customer on it
        // then falls back to the base price of 12.
        const QString flat = R"({"price": 12, "site_price": null, "wholesale_price": 10})";
        QTest::newRow("default customer") << flat << "price" << -1.0 << 12.0;
        QTest::newRow("wholesale customer") << flat << "wholesale_price" << -1.0 << 10.0;
        QTest::newRow("list the product lacks") << flat << "site_price" << -1.0 << 12.0;
        QTest::newRow("custom price wins") << flat << "wholesale_price" << 9.5 << 9.5;
        // An empty map does not leave the product without a price; the "price" key supplies the
        // 12.
        QTest::newRow("empty price map") << R"({"prices": {}})" << "price" << -1.0 << 12.0;
        QTest::newRow("price map") << R"({"prices": {"vip": 8}})" << "vip" << -1.0 << 8.0;
        // The map has "vip" but no "price" entry, so the base list again takes its 12 from the
        // "price" key.
        QTest::newRow("price map without base") << R"({"prices": {"vip": 8}})" << "price" << -1.0 << 12.0;
    }
    void priceRule()
    {
        QFETCH(QString, patch);
        QFETCH(QString, priceList);
        QFETCH(double, customPrice);
        QFETCH(double, expected);
        Product p = Product::fromJson(patched(patch));
        // Negative values mark rows without a typed price. Those products skip the copy and keep
        // the field unset.
        if (customPrice >= 0)
            p = p.copyWith({.customPrice = customPrice});
        QCOMPARE(p.price(priceList), expected);
        // The written line carries the unit price at that list.
        QCOMPARE(p.toJson(priceList)["inv_price"].get<double>(), expected);
    }

    void flatPricesBecomeAPriceMap()
    {
        const Product p = Product::fromJson(patched(R"({"site_price": null, "distribution_price": 9})"));
        // The null site_price gets no entry. The order is fixed by the reader: distribution_price
        // comes second although the patch added it last to the input.
        QCOMPARE(p.prices.toJson().dump(), std::string(R"({"price":12.0,"distribution_price":9.0,"wholesale_price":10.0})"));
    }

    // A product can be in the catalogue and in a cart at the same time, so changing the options of
    // a copy must not show in the original.
    void copiesOwnTheirOptionsButKeepTheCustomPrice()
    {
        const Product p = Product::fromJson(baseProduct());
        Product line = p.copyWith({.count = 2, .customPrice = 5});
        // Changes the copy two levels down, in an option inside a group. The original must still
        // have its old text, so copying the outer list alone has to be enough to keep them apart.
        line.extras[0].supOptions[0].arText = QStringLiteral("صغير");
        QCOMPARE(p.extras[0].supOptions[0].arText, QStringLiteral("كبير"));
        QCOMPARE(line.count, 2.0);
        // A later copy never clears the typed price.
        const Product again = line.copyWith({.count = 4, .oPrice = 20});
        // The second copyWith names no customPrice, which means "keep it", so the 5 from the first
        // copy remains.
        QCOMPARE(again.customPrice, std::optional<double>(5));
        QCOMPARE(again.oPrice, 20.0);
        QCOMPARE(again.count, 4.0);
        // Given groups are copied, not shared.
        QList<Extras> chosen = p.extras;
        const Product withChoice = p.copyWith({.extras = chosen});
        // Emptying the caller's list afterwards must not reach the copy made from it.
        chosen[0].supOptions.clear();
        QCOMPARE(withChoice.extras[0].supOptions.size(), 1);
    }

    // Two lines are the same if the product id, the groups with their options in order, and the
    // measurement set agree. Count and typed price do not matter: a has 1 piece, b has 5 at a
    // typed price of 3, and they are equal.
    void cartLineEquality()
    {
        const Json twoGroups = patched(R"({"extra": [
            {"id": "a", "sup_options": [{"ar_text": "x", "en_text": "X", "price": 1}]},
            {"id": "b", "sup_options": [{"ar_text": "y"}]}]})");
        const Product a = Product::fromJson(twoGroups).copyWith({.count = 1});
        const Product b = Product::fromJson(twoGroups).copyWith({.count = 5, .customPrice = 3});
        QVERIFY(a == b);
        // Lines that are equal must have the same hash, or lookups in a hash container would miss
        // them.
        QCOMPARE(qHash(a), qHash(b));

        // English text and price of an option take no part.
        Product c = b;
        c.extras[0].supOptions[0].enText = QStringLiteral("Other");
        c.extras[0].supOptions[0].price = 9;
        QVERIFY(a == c);

        Product swapped = a;
        // Same groups, other order: a and b become b and a, and the lines no longer match.
        std::swap(swapped.extras[0], swapped.extras[1]);
        QVERIFY(!(a == swapped));

        Product otherText = a;
        // The Arabic text of an option does count, unlike the English text and the price changed
        // above.
        otherText.extras[1].supOptions[0].arText = QStringLiteral("z");
        QVERIFY(!(a == otherText));

        Product fewer = a;
        fewer.extras.removeLast();
        QVERIFY(!(a == fewer));

        Product otherId = a;
        otherId.id = 8;
        QVERIFY(!(a == otherId));

        Product measured = a;
        measured.size = Size::fromJson(Json{{"id", 3}});
        // A line with measurements differs from one without, even if the rest agrees.
        QVERIFY(!(a == measured));
        Product measuredToo = b;
        // Measurement sets are matched by id: 3 equals 3 although only one has a name, while id 4
        // below makes the lines different.
        measuredToo.size = Size::fromJson(Json{{"id", 3}, {"name", "other copy"}});
        QVERIFY(measured == measuredToo);
        measuredToo.size = Size::fromJson(Json{{"id", 4}});
        QVERIFY(!(measured == measuredToo));
    }
};

QTEST_GUILESS_MAIN(TestProduct)
#include "tst_product.moc"
