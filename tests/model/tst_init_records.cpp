/*
 * Feeds JSON into the fromJson readers of the start-up record and its parts, checks the typed
 * fields, and compares what toJson writes with what came in or reads it a second time. demoData()
 * supplies the full record from a file. minimal() supplies the two blocks without which Init
 * refuses to read, and several tests add one block or value to it. A refusal is expected as a
 * DataFormatError, while a lenient rule shows up as a default or an unset optional. The tests
 * share no state, so their order does not matter.
 */
#include <QFile>
#include <QSet>
#include <QTest>

#include "json_keys.h"

#include "back_office.h"
#include "core/model/init/init.h"

// The store's start-up data and its nested records, read from and written
// back to the form the back office sends and the cache keeps.
class TestInitRecords : public QObject
{
    Q_OBJECT

    static Json demoData()
    {
        QFile f(BackOffice::dataDir() + QStringLiteral("/init_data.json"));
        // qFatal ends the whole run. The QtTest check macros leave a function with a plain return,
        // so they cannot be used in one that returns Json.
        if (!f.open(QIODevice::ReadOnly))
            qFatal("demo start-up data missing");
        // The bytes are kept in a variable so that both iterators below point into one buffer; a
        // second readAll() would find the file already at its end.
        const QByteArray bytes = f.readAll();
        return Json::parse(bytes.constBegin(), bytes.constEnd());
    }
    // Both blocks must be present, even if empty: refusedReplies_data() lists the cases where one
    // of them is missing and the read fails.
    static Json minimal() { return Json{{"user_settings", Json::object()}, {"invoice_config", Json::object()}}; }
    // Prints both sides on a mismatch, since QVERIFY alone would report just the expression.
    // Numbers compare by value, so 10 equals 10.0 here; checks that depend on the written form
    // compare dump() text instead.
    static bool sameJson(const Json &a, const Json &b)
    {
        if (a != b)
            qWarning("%s\n  !=\n%s", a.dump().c_str(), b.dump().c_str());
        return a == b;
    }
private Q_SLOTS:
    // Runs the record through read, write, read and write again. A field that toJson drops, or
    // writes in a form fromJson understands differently, appears as a difference between the first
    // and the second pass.
    void demoDataRoundTripKeepsEveryField()
    {
        const Json demo = demoData();
        const Init read = Init::fromJson(demo);
        const Json written = read.toJson();
        // QStringList compares element by element, so this fixes the order of the top-level keys
        // as well as their names.
        QCOMPARE(keysOf(written),
                 QStringList({"zatca_phase_2", "store", "siteInfo", "slider_images", "default_lang",
                                           "currency", "point_value", "invoice_config", "user_settings",
                                           "last_invoice_no", "payment_methods", "offers_store", "payment_accounts"}));
        // Nested records are written back as the back office sent them.
        for (const char *key : {"invoice_config", "siteInfo", "slider_images", "payment_accounts", "offers_store"})
            QVERIFY2(written[key] == demo[key], key);
        QCOMPARE(written["store"].size(), size_t(16));
        QVERIFY(sameJson(written["store"]["tax_number"], demo["store"]["tax_number"]));
        // products_count is held as text, so it is written with quotes; nestedReadingRules() shows
        // the number 25 being read into the same text.
        QVERIFY(sameJson(written["store"]["pos_settings"]["products_count"], Json("25")));
        QVERIFY(sameJson(written["store"]["pos_settings"]["scale_settings"], Json::parse(R"({"type":"price","status":true,"start_with":27})")));
        QVERIFY(sameJson(written["payment_methods"][1]["countries"], demo["payment_methods"][1]["countries"]));
        // This method's rates go out as an empty list, not as null.
        QVERIFY(sameJson(written["payment_methods"][2]["rates"], Json::array()));
        // Compared as text, because the digits that are written matter here and not just the
        // value.
        QCOMPARE(written["point_value"].dump(), std::string("0.05"));

        // Read again, the cached copy gives the same record: flag, rights, switches, lists.
        const Init again = Init::fromJson(written);
        QVERIFY(sameJson(again.toJson(), written));
        QVERIFY(again.zatcaPhase2);
        // Comparing the lists alone would also pass if both were entirely false, so two switches
        // that are on in the demo data are then checked by position.
        QCOMPARE(again.invoiceConfig.switches(), read.invoiceConfig.switches());
        QCOMPARE(again.invoiceConfig.switches()[InvoiceSettings::AddressQr], true);
        QCOMPARE(again.invoiceConfig.switches()[InvoiceSettings::AutoPrint], true);
        QVERIFY(again.userSettings == read.userSettings);
        QCOMPARE(again.paymentMethods->size(), 3);
        // The == operator would prove little, since methods with the same id but other names and
        // rates are equal (see paymentRecordsAndOffers()). That is why sameFields() is used.
        QVERIFY(again.paymentMethods->at(1).sameFields(read.paymentMethods->at(1)));
    }

    // The value column holds JSON source, so "\"2\"" is the text 2 and "2" the number. An empty
    // value means the key is left out. The copies column is not looked at in rows that must fail.
    void printTimes_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("copies"); // -1: none
        QTest::newRow("number") << "2" << false << 2;
        QTest::newRow("text") << "\"2\"" << false << 2;
        QTest::newRow("absent") << "" << false << -1;
        QTest::newRow("null") << "null" << false << -1;
        QTest::newRow("word") << "\"two\"" << true << 0;
        // A fraction is refused instead of being rounded to 2 or 3.
        QTest::newRow("real") << "2.5" << true << 0;
        QTest::newRow("boolean") << "true" << true << 0;
    }
    void printTimes()
    {
        QFETCH(QString, value);
        QFETCH(bool, fails);
        QFETCH(int, copies);
        Json config = Json::object();
        // An empty string is not valid JSON and could not be parsed, so the "absent" row skips
        // this step and leaves config without the key.
        if (!value.isEmpty())
            config["print_times"] = Json::parse(value.toStdString());
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(DataFormatError, InvoiceSettings::fromJson(config));
            // Without this return the reader would run again below, and its exception would escape
            // from the test.
            return;
        }
        const InvoiceSettings s = InvoiceSettings::fromJson(config);
        // With copies at -1 the right side is false, so an absent or null print_times must leave
        // the optional unset instead of giving a default number.
        QCOMPARE(s.printTimes.has_value(), copies >= 0);
        if (copies >= 0)
            QCOMPARE(*s.printTimes, copies);
    }

    // Covers the switches as a list of 14 positions, as text and as JSON keys. A switch that was
    // not received counts as false in the list but is written as null, and that null must read
    // back as false.
    void switchesSurviveTheCache()
    {
        const InvoiceSettings s = InvoiceSettings::fromJson(Json{{"auto_print", true}});
        QList<bool> expected(14, false);
        // auto_print belongs at position 7. Code that uses the list by index depends on this
        // place, so moving a switch breaks it.
        expected[7] = true;
        QCOMPARE(s.switches(), expected);
        QCOMPARE(s.switchesText(),
                 QStringLiteral("[false, false, false, false, false, false, false, true, false, false, false, false, false, false]"));

        const Json written = s.toJson();
        // One key came in and 52 go out: the writer puts down the whole set of keys, whatever was
        // received.
        QCOMPARE(written.size(), size_t(52));
        QVERIFY(written["show_english"].is_null());
        QCOMPARE(InvoiceSettings::fromJson(written).switches(), expected);

        // Turns on the 14 switch keys together. If a key were not read, or two keys landed on one
        // position, some position would stay false and the comparison with 14 true values would
        // fail.
        Json all = Json::object();
        for (const char *key : {"show_english", "show_barcode", "show_seller_name", "address_qr", "show_seal",
                                "print_cats", "show_options_on_print", "auto_print", "show_logo",
                                "show_customer_phone", "show_simple_sub_total", "show_order_number", "show_unit",
                                "show_barcode_simple"})
            all[key] = true;
        QCOMPARE(InvoiceSettings::fromJson(all).switches(), QList<bool>(14, true));
        QVERIFY_THROWS_EXCEPTION(DataFormatError, InvoiceSettings::fromJson(Json{{"show_logo", "yes"}}));
    }

    // Two rights are stored in the opposite sense to their key. cannot_add_customer true is read
    // as mayAddCustomers false and must be turned round again on writing, giving true. A right
    // such as allow_close_shift keeps its sense both ways.
    void rightsAndTheirServerSense()
    {
        Json j = minimal();
        j["user_settings"] = Json{{"cannot_add_customer", true}, {"allow_close_shift", false}};
        const Init i = Init::fromJson(j);
        QVERIFY(!i.userSettings.mayAddCustomers);
        // cannot_suspend_invoice was not sent, which counts as not forbidden, so the right is
        // granted.
        QVERIFY(i.userSettings.maySuspendInvoices);
        QVERIFY(!i.userSettings.allowCloseShift);
        QVERIFY(i.userSettings.canUpdatePrice); // absent: its default
        const Json written = i.userSettings.toJson();
        QVERIFY(sameJson(written["cannot_add_customer"], Json(true)));
        // The key is written even though it was not received: maySuspendInvoices is true, so its
        // reverse, false, goes out.
        QVERIFY(sameJson(written["cannot_suspend_invoice"], Json(false)));
        QCOMPARE(keysOf(written),
                 QStringList({"allow_close_shift", "can_add_expenses", "can_update_price",
                                           "cannot_add_customer", "cannot_suspend_invoice", "can_add_new_product",
                                           "cannot_allow_sell", "seal_below_cost", "disable_discount"}));
        QVERIFY(UserSettings::fromJson(written) == i.userSettings);
        // The number 1 is not taken for true; a right has to be a JSON boolean.
        QVERIFY_THROWS_EXCEPTION(DataFormatError, UserSettings::fromJson(Json{{"can_update_price", 1}}));
    }

    // From "store as text" on, the rows that are objects carry both required blocks. The refusal
    // can then come only from the one bad value, and a new row should keep to this.
    void refusedReplies_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("no user_settings") << R"({"invoice_config": {}})";
        QTest::newRow("null user_settings") << R"({"invoice_config": {}, "user_settings": null})";
        QTest::newRow("no invoice_config") << R"({"user_settings": {}})";
        QTest::newRow("invoice_config as list") << R"({"user_settings": {}, "invoice_config": []})";
        QTest::newRow("store as text") << R"({"user_settings": {}, "invoice_config": {}, "store": "x"})";
        QTest::newRow("phase 2 as text") << R"({"user_settings": {}, "invoice_config": {}, "zatca_phase_2": "true"})";
        QTest::newRow("point value as text") << R"({"user_settings": {}, "invoice_config": {}, "point_value": "0.5"})";
        QTest::newRow("last number as number") << R"({"user_settings": {}, "invoice_config": {}, "last_invoice_no": 7})";
        QTest::newRow("method not an object") << R"({"user_settings": {}, "invoice_config": {}, "payment_methods": [3]})";
        QTest::newRow("account not an object") << R"({"user_settings": {}, "invoice_config": {}, "payment_accounts": ["a"]})";
        QTest::newRow("methods not a list") << R"({"user_settings": {}, "invoice_config": {}, "payment_methods": {}})";
        QTest::newRow("country as number") << R"({"user_settings": {}, "invoice_config": {}, "payment_methods": [{"countries": [1]}]})";
        QTest::newRow("store id as text") << R"({"user_settings": {}, "invoice_config": {}, "store": {"id": "7"}})";
        // The raw string includes the quotes, so this is valid JSON whose top level is a text
        // instead of an object.
        QTest::newRow("not an object") << R"("start-up")";
        // Figures beyond what a till takes make the start-up data unreadable.
        QTest::newRow("offer rate of 150 %") << R"({"user_settings": {}, "invoice_config": {}, "offers_store": [{"discount": 150, "discount_type": "rate"}]})";
        QTest::newRow("offer rate of -10 %") << R"({"user_settings": {}, "invoice_config": {}, "offers_store": [{"discount": -10, "discount_type": "rate"}]})";
        QTest::newRow("offer amount of -5") << R"({"user_settings": {}, "invoice_config": {}, "offers_store": [{"discount": -5, "discount_type": "amount"}]})";
        // No discount_type is given, so the upper limit on the discount holds without one.
        QTest::newRow("offer amount of 10^10") << R"({"user_settings": {}, "invoice_config": {}, "offers_store": [{"discount": 1e10}]})";
        QTest::newRow("point value of -1") << R"({"user_settings": {}, "invoice_config": {}, "point_value": -1})";
        QTest::newRow("point value of 10^10") << R"({"user_settings": {}, "invoice_config": {}, "point_value": 1e10})";
    }
    void refusedReplies()
    {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(DataFormatError, Init::fromJson(Json::parse(json.toStdString())));
    }

    void nestedReadingRules()
    {
        Json j = minimal();
        // An absent zatca_phase_2 reads as false, whereas the text "true" is refused in the table
        // above.
        QVERIFY(!Init::fromJson(j).zatcaPhase2);
        // On a Json that is not const, [] gives null for a missing key, so this check accepts a
        // null store as well as an absent one.
        QVERIFY(!Init::fromJson(j).toJson()["store"].is_object());

        j["siteInfo"] = Json{{"url", "https://s"}, {"logo", nullptr}};
        // The 3 among the image names becomes the text "3". A number among a payment method's
        // countries, by contrast, makes the whole read fail.
        j["slider_images"] = Json{{"ar", Json::array({"a.png", 3})}};
        // Neither scale value can be used: "PRICE" is not matched because of its capitals and
        // falls back to weight, and "ab" is no number, so the prefix stays unset. Neither of them
        // makes the read fail.
        j["store"] = Json{{"pos_settings", {{"products_count", 25}, {"scale_settings", {{"type", "PRICE"}, {"start_with", "ab"}}}}}};
        const Init i = Init::fromJson(j);
        QVERIFY(!i.siteInfo->logo);
        QCOMPARE(i.siteInfo->url, QStringLiteral("https://s"));
        QCOMPARE(i.sliderImages->ar, (QStringList{QStringLiteral("a.png"), QStringLiteral("3")}));
        // The "en" list was not sent; it reads as empty while "ar" is kept.
        QVERIFY(i.sliderImages->en.isEmpty());
        QCOMPARE(i.store->posSettings->productsCount, QStringLiteral("25"));
        QCOMPARE(i.store->posSettings->scaleSettings->type, ScaleType::weight);
        QVERIFY(!i.store->posSettings->scaleSettings->startWith);
        QVERIFY(!i.store->hasTaxNumber());
        // A scale block without type or prefix reads as weight, no prefix.
        const ScaleSettings bare = ScaleSettings::fromJson(Json::object());
        QCOMPARE(bare.type, ScaleType::weight);
        QVERIFY(!bare.startWith);
        QCOMPARE(ScaleSettings::fromJson(Json{{"type", "price"}, {"start_with", 27}}).startWith, 27);
        // "pos_settings" without a scale block writes none.
        QVERIFY(!PosSettings::fromJson(Json::object()).toJson().contains("scale_settings"));
    }

    void paymentRecordsAndOffers()
    {
        const PaymentMethods a = PaymentMethods::fromJson(Json{{"id", 3}, {"en_name", "Mada"}});
        // The nested braces make rates a list holding one object, which the check against
        // [{"rate94":"1"}] further down confirms.
        const PaymentMethods b = PaymentMethods::fromJson(Json{{"id", 3}, {"en_name", "Other"}, {"rates", {{{"rate94", "1"}}}}});
        QVERIFY(a.rates.isEmpty());
        QVERIFY(!a.countries);
        // The id alone decides here: both have 3, while name and rates differ.
        QVERIFY(a == b);
        // Equal methods must hash alike, otherwise the set below could keep both of them instead
        // of one.
        QCOMPARE(qHash(a), qHash(b));
        QCOMPARE(QSet<PaymentMethods>({a, b}).size(), 1);
        // Two keys were read and 13 are written, so the size does not depend on what was received.
        QCOMPARE(a.toJson().size(), size_t(13));
        QVERIFY(sameJson(b.toJson()["rates"], Json::parse(R"([{"rate94":"1"}])")));

        const Offer o = Offer::fromJson(Json{{"store_id", 7}, {"attribute", nullptr}, {"discount", 10}});
        QVERIFY(!o.attribute);
        const Json ow = o.toJson();
        // ow is const, and [] on a const Json needs an existing key. contains() therefore has to
        // come first.
        QVERIFY(ow.contains("attribute") && ow["attribute"].is_null());
        // The id keeps its whole form, while the discount, sent as 10, is written as the real
        // 10.0.
        QCOMPARE(ow["store_id"].dump(), std::string("7"));
        QCOMPARE(ow["discount"].dump(), std::string("10.0"));
        // Ids may arrive as numbers or as text; 101 and "102" both end up as text. The "cats" list
        // that was not sent is written as an empty list.
        const Offer scoped = Offer::fromJson(Json{{"attribute", {{"products", {101, "102"}}}}});
        QCOMPARE(scoped.attribute->products, (QStringList{QStringLiteral("101"), QStringLiteral("102")}));
        QVERIFY(sameJson(scoped.toJson()["attribute"], Json::parse(R"({"products":["101","102"],"cats":[]})")));

        const PaymentAccounts acc = PaymentAccounts::fromJson(Json{{"id", 11}, {"type", "cash"}});
        QCOMPARE(keysOf(acc.toJson()), QStringList({"text", "ar_name", "en_name", "id", "store_id", "type"}));
        QVERIFY(sameJson(acc.toJson()["type"], Json("cash")));
    }
};

QTEST_MAIN(TestInitRecords)
#include "tst_init_records.moc"
