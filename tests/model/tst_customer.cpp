/*
 * Reads customers from JSON and checks three forms of them: the model, the cache form that
 * toJson() writes, and the request body built by CustomerDTO. The cache form leaves out email,
 * location and country code, while the request body carries them, so the two cannot stand in for
 * each other. Wrong kinds of values fail a single customer, and a list leaves out one whose
 * amounts are out of range. Each case builds its own objects and shares nothing.
 */
#include <QTest>

#include "core/dto/customer_dto.h"
#include "core/model/customer.h"

class TestCustomer : public QObject
{
    Q_OBJECT

    static Customer read(const QString &json) { return Customer::fromJson(Json::parse(json.toStdString())); }

private Q_SLOTS:
    void defaultCustomer()
    {
        const Customer c;
        QVERIFY(!c.id);
        QCOMPARE(c.discount.value(), 0.0);
        QCOMPARE(c.points.value(), 0.0);
        QCOMPARE(c.gender, QStringLiteral("1"));
        QCOMPARE(c.customPrice, QStringLiteral("price"));
        // An empty object must read as a default customer. Comparing dumps covers every field that
        // is written, but not email or location, which toJson() leaves out.
        const Customer fromEmpty = read(QStringLiteral("{}"));
        QCOMPARE(fromEmpty.toJson().dump(), c.toJson().dump());
    }

    void writesTheCacheFormWithoutLocationOrContact()
    {
        // Mixes forms on purpose: lat is text and lng a number, gender is the number 2, and the
        // blocked products hold both 1 and "2".
        const Customer c = read(QStringLiteral(R"({
            "id": 12, "ar_name": "سارة", "en_name": "Sara", "phone": "0500000001", "email": "s@x.test",
            "lat": "24.71", "lng": 46.67, "country": {"code": "SA", "name": "Saudi Arabia"},
            "tax_number": "310123456700003", "discount": 5, "points": 12.5, "credit_limit": 1000,
            "wantedAmount": 250.75, "not_allow_products": [1, "2"], "not_allow_cats": [], "gender": 2,
            "custom_price": "wholesale_price", "notes": ["pays cash"], "address": {"street": "King Fahd"}})"));
        QCOMPARE(c.lat, std::optional<double>(24.71));
        QCOMPARE(c.lng, std::optional<double>(46.67));
        QCOMPARE(c.countryCode, std::optional<QString>(QStringLiteral("SA")));
        // Needs 64 bits: the fifteen digits are far above the 32-bit limit of about 2.1 billion.
        QCOMPARE(c.taxNumber, std::optional<qint64>(310123456700003));
        QCOMPARE(c.gender, QStringLiteral("2"));

        const Json out = c.toJson();
        QStringList keys;
        // Walks with an iterator because key() is needed; a range-for over a Json object gives the
        // values alone.
        for (auto it = out.begin(); it != out.end(); ++it)
            keys << QString::fromStdString(it.key());
        // The order is fixed by toJson(), not by the input, and keys without a value, such as
        // color, are there too.
        QCOMPARE(keys, QStringList({"class_name", "color", "address", "ar_address", "en_address", "ar_name", "en_name",
                                    "text", "discount", "points", "class_id", "number", "account_id", "id", "credit",
                                    "phone", "tax_number", "not_allow_products", "not_allow_cats", "credit_limit",
                                    "wantedAmount", "allow_days", "ar_city", "en_city", "ar_country", "en_country",
                                    "gender", "notes", "custom_price"}));
        // Carried numbers keep the form they came in.
        QCOMPARE(out["discount"].dump(), std::string("5"));
        // Shows the difference from a plain double: 5 above stays "5" and does not turn into
        // "5.0".
        QCOMPARE(out["points"].dump(), std::string("12.5"));
        QCOMPARE(out["tax_number"].dump(), std::string("310123456700003"));
        QCOMPARE(out["not_allow_products"].dump(), std::string(R"([1,"2"])"));

        const Customer back = Customer::fromJson(out);
        // What the cache form does not hold is gone after reading it back, so code that needs the
        // email has to take it from elsewhere.
        QVERIFY(!back.email && !back.lat && !back.lng && !back.countryCode);
        QCOMPARE(back.notes, QStringList{QStringLiteral("pays cash")});
        QCOMPARE(back.customPrice, QStringLiteral("wholesale_price"));
        // A second write gives the same text, so storing and reading a customer repeatedly changes
        // nothing more.
        QCOMPARE(back.toJson().dump(), out.dump());
    }

    void numbersGivenAsText_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("taxNumber"); // "" none
        QTest::addColumn<QString>("lat");       // "" none
        QTest::newRow("texts") << R"({"tax_number": "123", "lat": "24.71"})" << "123" << "24.71";
        QTest::newRow("numbers") << R"({"tax_number": 123, "lat": 24.71})" << "123" << "24.71";
        QTest::newRow("empty texts") << R"({"tax_number": "", "lat": ""})" << "" << "";
        // Text that is no number reads as none in these two fields and does not fail the customer.
        QTest::newRow("not numbers") << R"({"tax_number": "n/a", "lat": "x"})" << "" << "";
        QTest::newRow("64-bit") << R"({"tax_number": "399999999999993"})" << "399999999999993" << "";
    }
    void numbersGivenAsText()
    {
        QFETCH(QString, json);
        QFETCH(QString, taxNumber);
        QFETCH(QString, lat);
        const Customer c = read(json);
        QCOMPARE(c.taxNumber, taxNumber.isEmpty() ? std::nullopt : std::optional<qint64>(taxNumber.toLongLong()));
        // An exact comparison of doubles works here because both sides come from the same decimal
        // digits.
        QCOMPARE(c.lat, lat.isEmpty() ? std::nullopt : std::optional<double>(lat.toDouble()));
    }

    void wrongKindsFail_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("id as text") << R"({"id": "12"})";
        QTest::newRow("class_id as text") << R"({"class_id": "1"})";
        QTest::newRow("account_id as text") << R"({"account_id": "1"})";
        QTest::newRow("credit as text") << R"({"credit": "1"})";
        QTest::newRow("allow_days as text") << R"({"allow_days": "30"})";
        QTest::newRow("phone as number") << R"({"phone": 500000001})";
        // Accepting text is decided field by field: "123" is fine as a tax number, but "5" as a
        // discount is an error.
        QTest::newRow("discount as text") << R"({"discount": "5"})";
        QTest::newRow("not_allow_products as object") << R"({"not_allow_products": {}})";
        QTest::newRow("not_allow_cats as text") << R"({"not_allow_cats": "1,2"})";
        QTest::newRow("notes as text") << R"({"notes": "vip"})";
        QTest::newRow("note as number") << R"({"notes": [1]})";
        QTest::newRow("custom_price as number") << R"({"custom_price": 1})";
        // tax_number takes a number or text, and a flag is neither.
        QTest::newRow("tax_number as flag") << R"({"tax_number": true})";
        QTest::newRow("country as text") << R"({"country": "SA"})";
        QTest::newRow("not an object") << R"([])";
    }
    void wrongKindsFail()
    {
        QFETCH(QString, json);
        // read() also parses the text, but broken JSON would raise another type of exception and
        // so fail the row.
        QVERIFY_THROWS_EXCEPTION(DataFormatError, read(json));
    }

    // A customer beyond what a till takes is malformed: a list leaves it out
    // and keeps the others; one at the bounds is kept.
    void customersBeyondATillAreLeftOut_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<bool>("kept");
        // Both ends of the range are allowed: 0 and 100 stay, while -5 and 150 put the customer
        // out.
        QTest::newRow("discount of 100 %") << R"("discount": 100)" << true;
        QTest::newRow("discount of 0 %") << R"("discount": 0)" << true;
        QTest::newRow("discount of 150 %") << R"("discount": 150)" << false;
        QTest::newRow("discount of -5 %") << R"("discount": -5)" << false;
        QTest::newRow("points of 10^10") << R"("points": 1e10)" << false;
        QTest::newRow("credit limit of 10^12") << R"("credit_limit": 1e12)" << false;
        QTest::newRow("owing 10^9") << R"("wantedAmount": 1000000000)" << true;
        // The amount owed is limited below zero as well as above.
        QTest::newRow("owing -10^17") << R"("wantedAmount": -1e17)" << false;
    }
    void customersBeyondATillAreLeftOut()
    {
        QFETCH(QString, fields);
        QFETCH(bool, kept);
        // The customer under test stands between two good ones, so the result shows that reading
        // goes on after a bad entry.
        const QString list = QStringLiteral(R"([{"id": 1, "discount": 10}, {"id": 2, %1}, {"id": 3}])").arg(fields);
        QList<qint64> ids;
        for (const Customer &c : Customers::fromJson(Json::parse(list.toStdString())))
            ids << c.id.value_or(-1);
        QCOMPARE(ids, kept ? (QList<qint64>{1, 2, 3}) : (QList<qint64>{1, 3}));
    }

    void requestBody()
    {
        CustomerDTO d;
        d.enName = QStringLiteral("Omar");
        d.arName = QStringLiteral("عمر");
        d.phone = QStringLiteral("0555555555");
        d.taxNumber = QStringLiteral("300000000000003");
        d.email = QStringLiteral("o@x.test");
        // Fields that were not set are still sent: texts as "", lat and lng as null, country_code
        // as "SA" and gender as "1".
        QCOMPARE(d.toJson().dump(),
                 std::string(R"({"en_name":"Omar","ar_name":"عمر","phone":"0555555555","country_code":"SA",)"
                             R"("tax_number":"300000000000003","ar_address":"","en_address":"","email":"o@x.test",)"
                             R"("lat":null,"lng":null,"build_number":"","additional_number":"","subdivision":"",)"
                             R"("zip":"","gender":"1"})"));
        // The model holds the tax number as an integer, so the text is converted here; "none"
        // further down converts to no number and raises no error.
        const Customer m = d.toModel();
        QCOMPARE(m.taxNumber, std::optional<qint64>(300000000000003));
        QCOMPARE(m.countryCode, std::optional<QString>(QStringLiteral("SA")));
        QCOMPARE(m.email, std::optional<QString>(QStringLiteral("o@x.test")));
        QVERIFY(!m.id);
        d.taxNumber = QStringLiteral("none");
        QVERIFY(!d.toModel().taxNumber);
        // The body is rebuilt whole from the model (a customer kept offline).
        QCOMPARE(CustomerDTO::fromModel(m).toJson().dump(), CustomerDTO::fromJson(CustomerDTO::fromModel(m).toJson()).toJson().dump());
        // The email survives because the model is passed on in memory; through the cache form it
        // would be lost.
        QCOMPARE(CustomerDTO::fromModel(m).email, QStringLiteral("o@x.test"));
    }
};

QTEST_GUILESS_MAIN(TestCustomer)
#include "tst_customer.moc"
