// Restaurant orders and suspended carts: their JSON forms, the strict
// readers, and the conversions between orders, suspended carts and sales.
#include <QTest>

#include "core/pricing/discount_calculator.h"
#include "core/model/invoice.h"
#include "core/model/init/init.h"
#include "core/model/invoice/pending_invoice.h"
#include "core/model/tables/order.h"

// JSON values compared by their text, which also shows them on a failure.
#define JCOMPARE(actual, expected) QCOMPARE(QString::fromStdString(Json(actual).dump()), QString::fromStdString(Json(expected).dump()))

namespace {

// Malformed text throws the JSON library's own parse error, so a typing slip in a test's literal
// is not mistaken for a refusal by the record readers.
Json parse(const char *text)
{
    return Json::parse(text);
}

// A menu order as the back office sends it.
Json menuOrder()
{
    // Several values are picked to be told apart later: "customer_id" is 7 while the customer
    // record's id is 3, "sub_total" is an integer while "total" is a real, and "type" is 1.5. The
    // product counts 2 and 1 become the counters of a suspended cart. Tests that need another
    // value change their own copy.
    return parse(R"({
        "id": 31, "uuid": "u-31", "site_id": 10, "store_id": 7, "customer_id": 7, "date": "2026-01-02 10:00:00.000",
        "day_valid": [1, 2], "coupon_id": "C1", "status": 2, "coming_from": "menu", "discount": 5,
        "total": 115.5, "sub_total": 100, "tax_rate": 15.9, "employee_note": "no onions", "type": 1.5,
        "extra_data": {"car_color": "red", "car_number": 12, "car_type": null},
        "order_type": "deliveryOrder", "table_id": 4, "driver_id": "D9", "invoice_id": "M-0031",
        "use_point": 2.5, "tax": 15, "history": [{"at": 1}],
        "customer": {"id": 3, "ar_name": "x", "discount": 10},
        "products": [{"id": 1, "en_name": "Tea", "price": 10, "count": 2},
                     {"id": 2, "en_name": "Cake", "price": 20, "count": 1}],
        "new_qr": "a,b,QRTEXT"
    })");
}

Product product(const char *json)
{
    return Product::fromJson(Json::parse(json));
}

} // namespace

// Qt Test runs the private slots one by one; a slot ending in _data fills a table first, and its
// namesake then runs once per row, fetching columns by name. The slots share no state: most start
// from JSON, read it into a record, then write it back or convert it. Orders turn into suspended
// carts and invoices, sales into orders, and suspended carts into both invoices and orders, with
// getDiscount tested apart on products and quantities. Reading and converting refuse different
// things, so the two steps are checked separately.
class TestOrderRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void orderRoundTripKeepsEveryKeyInOrder()
    {
        const Order o = Order::fromJson(menuOrder());
        // Of the comma-separated "a,b,QRTEXT" only the third part is kept. A text without commas
        // is kept whole, as orderWithoutOptionalRecordsOmitsExactlyThose() shows.
        QCOMPARE(o.zatcaQR, QStringLiteral("QRTEXT"));
        QCOMPARE(o.products.size(), 2);
        const Json written = o.toJson();
        // A bare order writes 62 keys; this one adds "customer" and "extra_data", hence 64. A new
        // key in the writer changes both this number and the 62.
        QCOMPARE(written.size(), size_t(64)); // no "store" was sent
        QVERIFY(!written.contains("store"));
        // Numbers and "any" keys come back exactly as they arrived.
        QVERIFY(written["sub_total"].is_number_integer());
        // An integer 100 must not turn into 100.0 on the way through, because the comparisons here
        // go by the dumped text, where the two differ.
        QVERIFY(written["total"].is_number_float());
        JCOMPARE(written["day_valid"], Json::array({1, 2}));
        JCOMPARE(written["extra_data"]["car_number"], Json(12));
        // The written form holds just the extracted part. Having no commas, it is kept whole on
        // the next reading, which is what lets the second round trip give the same text.
        JCOMPARE(written["new_qr"], Json("QRTEXT"));
        // Reading the written form gives the same form again.
        JCOMPARE(Order::fromJson(written).toJson(), written);

        // The order of the keys is part of the form, so it is sampled at the first, the fourteenth
        // (index 13) and the last key. Moving a key in the writer can break this even when the
        // values are right.
        std::vector<std::string> keys;
        for (auto it = written.begin(); it != written.end(); ++it)
            keys.push_back(it.key());
        QCOMPARE(keys.front(), std::string("id"));
        QCOMPARE(keys[13], std::string("status"));
        QCOMPARE(keys.back(), std::string("new_qr"));
    }

    // An order's line carries exactly the options chosen for it, each group
    // of the product kept in place: the back office writes the groups as the
    // product offers them and the choices in "product_options"; the till's
    // own parked lines hold only their choices. The line's unit price is its
    // price with what its options add ("+") or take off (any other kind).
    void orderLineCarriesItsChosenOptions_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected"); // per group: "name=choice,choice;"
        // Kept as text with two decimals, so that prices such as 22.00 are compared after rounding
        // and not as raw doubles.
        QTest::addColumn<QString>("unitPrice");
        // A fragment, not a whole object: each row puts its own keys in front and the closing
        // brace behind. Prices come both as text and as numbers, and the "size" group marks
        // "selected": 0, which must not count as a choice.
        const QString offer = R"("extra": [
            {"id": "size", "ar_text": "الحجم", "en_text": "Size", "input_type": "radio", "selected": 0,
             "sup_options": [{"en_text": "Small", "price": "1", "price_type": "-"}, {"en_text": "Large", "price": "3.5", "price_type": "+"}]},
            {"id": "add", "ar_text": "إضافات", "en_text": "Add-ons", "input_type": "CheckBox",
             "sup_options": [{"en_text": "Extra shot", "price": 4, "price_type": "+"}, {"en_text": "Oat milk", "price": "2.5", "price_type": "+"}]},
            {"id": "note", "ar_text": "ملاحظة", "en_text": "Note", "input_type": "textarea", "sup_options": []}])";
        // The offered options must not leak into the line: the three groups stay but are empty,
        // and the price stays 15, neither lowered by Small nor raised by the others.
        QTest::newRow("offered, nothing chosen") << R"({"id": 1, "price": 15, "count": 1, )" + offer + "}"
                                                 << "Size=;Add-ons=;Note=;" << "15.00";
        // An empty list means the same as no list at all; it is no reason to fall back on the
        // offered options.
        QTest::newRow("offered, an empty choice list") << R"({"id": 1, "price": 15, "count": 1, "product_options": [], )" + offer + "}"
                                                       << "Size=;Add-ons=;Note=;" << "15.00";
        // "option_name" may match a group's English or Arabic text. The third choice has neither a
        // price nor an English text, so it adds nothing and shows its Arabic name. The fourth
        // names a group the product does not offer, and gets a new group at the end instead of
        // being dropped.
        QTest::newRow("chosen by group name, in either language")
            << R"({"id": 1, "price": 15, "count": 1, "product_options": [
                   {"en_text": "Large", "price": "3.5", "price_type": "+", "option_name": "Size"},
                   {"en_text": "Oat milk", "price": "2.5", "price_type": "+", "option_name": "إضافات"},
                   {"ar_text": "حار", "en_text": null, "option_name": "Note"},
                   {"en_text": "Honey", "price": "1", "price_type": "+", "option_name": "Sweetener"}], )" + offer + "}"
            << "Size=Large;Add-ons=Oat milk;Note=حار;Sweetener=Honey;" << "22.00"; // 15 + 3.5 + 2.5 + 1
        // Like the first row, this line has no "product_options", yet here the listed options are
        // the choices. The two rows differ only in their "extra" groups, so the reader has to tell
        // the two shapes apart by those.
        QTest::newRow("the till's own line")
            << R"({"id": 1, "price": 15, "count": 1, "extra": [
                   {"id": "size", "en_text": "Size", "input_type": "radio", "sup_options": [{"en_text": "Large", "price": "3.5", "price_type": "+"}]},
                   {"id": "add", "en_text": "Add-ons", "input_type": "CheckBox",
                    "sup_options": [{"en_text": "Extra shot", "price": 4}, {"en_text": "Oat milk", "price": 2.5}]}]})"
            << "Size=Large;Add-ons=Extra shot,Oat milk;" << "12.00"; // 15 + 3.5 - 4 - 2.5: no "+", taken off
    }
    void orderLineCarriesItsChosenOptions()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QFETCH(QString, unitPrice);
        Json order = menuOrder();
        // The fixture's two products are replaced by the row's single line, which is why at(0) is
        // used from here on.
        order["products"] = Json::array({Json::parse(line.toStdString())});
        const Order read = Order::fromJson(order);
        QString shown;
        // Builds the text form of the expected column. English names win and Arabic ones stand in
        // when the English is null, for groups as well as for options.
        for (const Extras &group : read.products.at(0).extras) {
            QStringList chosen;
            for (const SupOptions &o : group.supOptions)
                chosen << o.enText.value_or(o.arText.value_or(QString()));
            shown += group.enText.value_or(group.arText.value_or(QString())) + "=" + chosen.join(",") + ";";
        }
        QCOMPARE(shown, expected);
        const Product &read0 = read.products.at(0);
        // A line may have no custom price, in which case its base list price is the unit price.
        // Both cases satisfy the row as long as the amount is right.
        QCOMPARE(QString::number(read0.customPrice.value_or(read0.price(PriceList::baseKey())), 'f', 2), unitPrice);
        // Read back from the till's own store, the line is the same.
        const Order again = Order::fromJson(read.toJson());
        // The sizes are compared first because the loop indexes both lists by the same number; a
        // failed QCOMPARE leaves the function before at() could run past the end.
        QCOMPARE(again.products.at(0).extras.size(), read.products.at(0).extras.size());
        for (qsizetype g = 0; g < read.products.at(0).extras.size(); ++g)
            QCOMPARE(again.products.at(0).extras.at(g).supOptions, read.products.at(0).extras.at(g).supOptions);
        // Guards against adding the options again on each reading: the line that went from 15 to
        // 22 must stay at 22 and not become 29. It also checks that an unset custom price stays
        // unset.
        QCOMPARE(again.products.at(0).customPrice, read0.customPrice);
    }

    void orderWithoutOptionalRecordsOmitsExactlyThose()
    {
        const Json written = Order::fromJson(parse(R"({"id": 1, "new_qr": "whole"})")).toJson();
        // Just the three nested records named below are left out. Other missing values are still
        // written, such as "products" as an empty list and "history" as null.
        QCOMPARE(written.size(), size_t(62));
        for (const char *key : {"customer", "store", "extra_data"})
            QVERIFY(!written.contains(key));
        JCOMPARE(written["products"], Json::array());
        JCOMPARE(written["new_qr"], Json("whole"));
        // The subscript on a const Json needs the key to exist, so this relies on "history" being
        // written even though the order never had it.
        QVERIFY(written["history"].is_null());
    }

    void orderReaderRefusesWrongKinds_data()
    {
        // Each row spoils one key of an otherwise empty object. An empty object reads without
        // error, as orderToPending() relies on, so the refusal can come only from the spoiled key.
        QTest::addColumn<QString>("json");
        QTest::newRow("number as text") << R"({"total": "12"})";
        QTest::newRow("id as real") << R"({"id": 1.5})";
        QTest::newRow("text as number") << R"({"date": 5})";
        QTest::newRow("customer not a map") << R"({"customer": [1]})";
        QTest::newRow("store not a map") << R"({"store": "s"})";
        QTest::newRow("extra_data not a map") << R"({"extra_data": 3})";
        QTest::newRow("new_qr not text") << R"({"new_qr": 1})";
        QTest::newRow("products not a list") << R"({"products": {}})";
        // The fault sits one level down: a product's own reading error must come out of the
        // order's reader as the same exception type.
        QTest::newRow("bad product") << R"({"products": [{"id": "x"}]})";
        QTest::newRow("history not a list") << R"({"history": "h"})";
    }
    void orderReaderRefusesWrongKinds()
    {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(DataFormatError, Order::fromJson(Json::parse(json.toStdString())));
    }

    void orderToPending_data()
    {
        // Holds JSON text. The "absent" row puts null under "status" instead of removing the key.
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("pendingStatus");
        // The status is judged by its numeric value, so 0 and 0.0 both give true; another number
        // or null gives false, not an unset status.
        QTest::newRow("0") << "0" << true;
        QTest::newRow("0.0") << "0.0" << true;
        QTest::newRow("1") << "1" << false;
        QTest::newRow("absent") << "null" << false;
    }
    void orderToPending()
    {
        QFETCH(QString, status);
        QFETCH(bool, pendingStatus);
        Json j = menuOrder();
        j["status"] = Json::parse(status.toStdString());
        const PendingInvoice p = Order::fromJson(j).toPending();
        QCOMPARE(p.status, std::optional<bool>(pendingStatus));
        // One counter per product, in product order: the counts of Tea (2) and Cake (1). The
        // cart's invoice number comes from the order's "invoice_id".
        QCOMPARE(p.counters, (QList<double>{2, 1}));
        QCOMPARE(p.invoiceNo, QStringLiteral("M-0031"));
        QCOMPARE(p.orderId, 31);
        QCOMPARE(p.tableId, 4);
        JCOMPARE(p.total, Json(115.5));
        QCOMPARE(p.customer->id, 3);

        // An order without products converts to a cart with no counters. The missing customer is
        // not refused at this point, though toInv() and toOrder() on such a cart do refuse it.
        QVERIFY(Order::fromJson(parse("{}")).toPending().counters.isEmpty());
        // The reader keeps an "invoice_id" of any kind; it is the conversion, which needs text for
        // the invoice number, that throws.
        QVERIFY_THROWS_EXCEPTION(DataFormatError, Order::fromJson(parse(R"({"invoice_id": 5})")).toPending());
    }

    void orderToInvoice()
    {
        const Invoice i = Order::fromJson(menuOrder()).toInvoice(std::nullopt, std::nullopt);
        QCOMPARE(i.customerId, 3); // the customer record's id, not "customer_id"
        QCOMPARE(i.taxRate, 15);
        QCOMPARE(i.paymentStatus, 2);
        QCOMPARE(i.orderType, OrderType::deliveryOrder);
        // The order's numeric type becomes text in its shortest form: 1.5 gives "1.5", and the
        // integer 1 further down gives "1", not "1.0".
        QCOMPARE(i.type, QStringLiteral("1.5"));
        QCOMPARE(i.invoiceNo, QStringLiteral("M-0031"));
        QCOMPARE(i.orderId, 31);
        QCOMPARE(i.points, 2.5);
        QCOMPARE(i.zatcaQR, QStringLiteral("QRTEXT"));
        // The order carries a tax amount, but this conversion builds no list of taxes from it.
        // PendingInvoice::toInv(), by contrast, does group the taxes of its lines.
        QVERIFY(i.taxesType.isEmpty());
        QVERIFY(!i.payments && !i.shiftId);

        Json j = menuOrder();
        // With the customer record gone, "customer_id" 7 is still there but must not be used in
        // its place, so the invoice ends up with no customer id.
        j.erase("customer");
        // A text that names no known order type gives no type at all, whereas a value that is not
        // text makes the conversion throw, as the next test shows.
        j["order_type"] = "local";
        j["type"] = 1;
        const Invoice bare = Order::fromJson(j).toInvoice(std::nullopt, std::nullopt);
        QVERIFY(!bare.customerId);
        QVERIFY(!bare.orderType);
        QCOMPARE(bare.type, QStringLiteral("1"));
    }

    void orderToInvoiceRefusesNonTexts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("coupon_id") << "coupon_id" << "3";
        QTest::newRow("driver_id") << "driver_id" << "[1]";
        QTest::newRow("employee_note") << "employee_note" << "{}";
        QTest::newRow("invoice_id") << "invoice_id" << "31";
        QTest::newRow("order_type") << "order_type" << "2";
        // The odd one out: this key needs a number, so here it is the text "2" that is refused,
        // despite the test's name.
        QTest::newRow("use_point") << "use_point" << "\"2\"";
    }
    void orderToInvoiceRefusesNonTexts()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        Json j = menuOrder();
        j[key.toStdString()] = Json::parse(value.toStdString());
        // Kept outside the throwing check on purpose: an exception here would fail the test, so
        // the refusal is shown to come from toInvoice() alone.
        const Order o = Order::fromJson(j); // reading keeps any value
        QVERIFY_THROWS_EXCEPTION(DataFormatError, o.toInvoice(std::nullopt, std::nullopt));
    }

    void saleToOrder()
    {
        Invoice sale;
        sale.orderId = 8;
        sale.customerId = 3;
        sale.tableId = 4;
        sale.subTotal = Money::of(20);
        sale.total = Money::of(23);
        sale.tax = Money::of(3);
        sale.taxRate = 15;
        sale.invoiceDate = QStringLiteral("2026-01-02 10:00:00.000");
        sale.invoiceNo = QStringLiteral("inv-9");
        sale.paymentStatus = 1;
        sale.type = QStringLiteral("true"); // a tax invoice: not a number
        sale.orderType = OrderType::localOrder;
        sale.points = 1.5;
        const Order o = sale.toOrder();
        QCOMPARE(o.id, 8);
        // The sale's integer id comes back as a general number, hence the comparison with 3.0.
        QCOMPARE(o.customerId->value(), 3.0);
        // The sale has one date, and it fills both date fields of the order.
        QCOMPARE(o.orderDate, sale.invoiceDate);
        QCOMPARE(o.date, sale.invoiceDate);
        JCOMPARE(o.invoiceId, Json("inv-9"));
        QCOMPARE(o.paymentStatus, QStringLiteral("1"));
        // "true" does not parse as a number, so the order has no type. The "0" tried below gives a
        // type of 0.0, so zero and unset stay apart.
        QVERIFY(!o.type);
        JCOMPARE(o.orderType, Json("localOrder"));
        QVERIFY(o.products.isEmpty());
        JCOMPARE(o.usePoint, Json(1.5));
        sale.type = QStringLiteral("0");
        QCOMPARE(sale.toOrder().type->value(), 0.0);
        // The table cache keeps the order's JSON; it reads back.
        JCOMPARE(Order::fromJson(o.toJson()).toJson(), o.toJson());
    }

    // ---- Suspended carts ------------------------------------------------

    void pendingRoundTrip()
    {
        // The total is text here and must stay text, "23.00" and not 23. The null ids and the
        // empty invoice number are there to see that empty values survive as well.
        const Json stored = parse(R"({"customer": {"id": 3}, "table_id": null, "order_id": null, "status": true,
            "total": "23.00", "date": "2026-01-02 10:00:00.000",
            "products": [{"id": 1, "price": 10, "count": 2}], "counters": [2.0], "invoice_no": ""})");
        const PendingInvoice p = PendingInvoice::fromJson(stored);
        JCOMPARE(p.total, Json("23.00"));
        const Json written = p.toJson();
        // Compared with the first written form and not with the stored text, so keys that a writer
        // adds with a default value do not matter; a second pass must simply change nothing.
        JCOMPARE(PendingInvoice::fromJson(written).toJson(), written);
        std::vector<std::string> keys;
        for (auto it = written.begin(); it != written.end(); ++it)
            keys.push_back(it.key());
        // The null "table_id" and "order_id" are still written, as the list of nine keys shows. An
        // invoice made from such a cart leaves both out.
        QCOMPARE(keys, (std::vector<std::string>{"customer", "table_id", "order_id", "status", "total", "date",
                                                 "products", "counters", "invoice_no"}));

        // The customer is the one record that has to be there; missing lists read as empty ones.
        const PendingInvoice bare = PendingInvoice::fromJson(parse(R"({"customer": {"id": 3}})"));
        QVERIFY(bare.products.isEmpty() && bare.counters.isEmpty());
    }

    void pendingReaderRefusesWrongKinds_data()
    {
        QTest::addColumn<QString>("json");
        // A missing customer and a null one are refused alike. The later rows supply a customer,
        // so that its absence is not what makes them fail.
        QTest::newRow("no customer") << R"({"products": []})";
        QTest::newRow("null customer") << R"({"customer": null})";
        QTest::newRow("counter as text") << R"({"customer": {}, "counters": ["2"]})";
        // The cart's status is strictly a bool. The order's numeric status is turned into one by
        // toPending(), not by this reader.
        QTest::newRow("status as int") << R"({"customer": {}, "status": 1})";
        QTest::newRow("invoice_no as number") << R"({"customer": {}, "invoice_no": 4})";
        QTest::newRow("table_id as text") << R"({"customer": {}, "table_id": "4"})";
    }
    void pendingReaderRefusesWrongKinds()
    {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(DataFormatError, PendingInvoice::fromJson(Json::parse(json.toStdString())));
    }

    void pendingEqualityGoesByInvoiceNumber()
    {
        PendingInvoice a, b;
        a.invoiceNo = b.invoiceNo = QStringLiteral("M-1");
        a.total = 1;
        b.total = 2;
        QVERIFY(a == b);
        // Two carts with totals 1 and 2 are equal under == because the numbers match, so == cannot
        // reveal a changed cart; sameEntry() can.
        QVERIFY(!a.sameEntry(b));
        // Equal values must have equal hashes for Qt's hash containers to work, so the hash may
        // not depend on fields that == ignores, such as the total.
        QCOMPARE(qHash(a), qHash(b));
    }

    void getDiscountTotals_data()
    {
        QTest::addColumn<QString>("productJson");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QList<qint64>>("barredCats");
        QTest::addColumn<QList<qint64>>("barredProducts");
        QTest::addColumn<double>("net");
        QTest::addColumn<double>("tax1");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("total");
        // Product 1 in category 5, which are the ids the two barred rows use. Its price of 100
        // does not contain the 15 % tax.
        const QString added = R"({"id": 1, "price": 100, "tax_rate": 15, "tax_type": false, "categories": [{"id": 5}]})";
        // The discount lowers the taxable base, as in the live cart: 15 % of 90, not of 100.
        QTest::newRow("tax added, 10 %") << added << 2.0 << 10.0 << QList<qint64>{} << QList<qint64>{} << 200.0 << 27.0
                                         << 20.0 << 207.0;
        // The net is the amount before the discount: net 100, discount 10, tax 15 % of 90 = 13.5,
        // total 100 - 10 + 13.5 = 103.5.
        QTest::newRow("one of 100, tax added, 10 %") << added << 1.0 << 10.0 << QList<qint64>{} << QList<qint64>{}
                                                     << 100.0 << 13.5 << 10.0 << 103.5;
        // Barring takes away the discount only. The line is still priced and taxed in full: 200
        // net, 30 tax, 230 in total.
        QTest::newRow("barred product") << added << 2.0 << 10.0 << QList<qint64>{} << QList<qint64>{1} << 200.0 << 30.0
                                        << 0.0 << 230.0;
        QTest::newRow("barred category") << added << 2.0 << 10.0 << QList<qint64>{5} << QList<qint64>{} << 200.0
                                         << 30.0 << 0.0 << 230.0;
        // The tax is taken out of the price: 115 / 1.15 = 100 net, leaving 15 of tax.
        QTest::newRow("tax included") << R"({"id": 2, "price": 115, "tax_rate": 15, "tax_type": true})" << 1.0 << 0.0
                                      << QList<qint64>{} << QList<qint64>{} << 100.0 << 15.0 << 0.0 << 115.0;
        // The discount is worked out on the net 100, not on 115, so the result matches the
        // added-tax row for one unit at 100: discount 10, tax 13.5, total 103.5.
        QTest::newRow("tax included, 10 %") << R"({"id": 2, "price": 115, "tax_rate": 15, "tax_type": true})" << 1.0
                                            << 10.0 << QList<qint64>{} << QList<qint64>{} << 100.0 << 13.5 << 10.0
                                            << 103.5;
        // Quantities may be fractions: 8 x 0.5 = 4 net, and half of that is both the discount and
        // the total.
        QTest::newRow("no tax, half") << R"({"id": 3, "price": 8})" << 0.5 << 50.0 << QList<qint64>{}
                                      << QList<qint64>{} << 4.0 << 0.0 << 2.0 << 2.0;
    }
    void getDiscountTotals()
    {
        QFETCH(QString, productJson);
        QFETCH(double, quantity);
        QFETCH(double, rate);
        QFETCH(QList<qint64>, barredCats);
        QFETCH(QList<qint64>, barredProducts);
        const DiscountTotals t =
            getDiscount({quantity}, rate, QSet<qint64>(barredCats.begin(), barredCats.end()),
                        QSet<qint64>(barredProducts.begin(), barredProducts.end()),
                        {product(productJson.toUtf8().constData())}, false);
        // QTEST compares with the row's column of that name. Doubles are compared with a relative
        // tolerance, which vanishes at zero, so an expected 0.0 has to be met exactly.
        QTEST(t.net.toDouble(), "net");
        QTEST(t.tax1.toDouble(), "tax1");
        QTEST(t.discount.toDouble(), "discount");
        QTEST(t.total.toDouble(), "total");
        // The rate asked for is returned unchanged, even in the barred rows where no discount was
        // given.
        QCOMPARE(t.rate, rate);
    }

    void getDiscountLastTaxedLineSetsTheRates()
    {
        const DiscountTotals t = getDiscount(
            {1, 1, 1}, 0, {}, {},
            {product(R"({"id": 1, "price": 10, "tax_rate": 5})"), product(R"({"id": 2, "price": 10, "tax_rate": 15, "tax_rate_2": 2})"),
             product(R"({"id": 3, "price": 10})")},
            false);
        // The second line's 15 replaces the first line's 5, and the untaxed third line does not
        // reset it to zero.
        QCOMPARE(t.rate1, 15.0);
        QCOMPARE(t.rate2, 2.0);
        // Lines without products of their own are not priced.
        QCOMPARE(getDiscount({1, 4}, 0, {}, {}, {product(R"({"id": 1, "price": 10})")}, false).net, Money::of(10));
    }

    void pendingToInvGroupsTaxesByNumber()
    {
        const Json stored = parse(R"({"customer": {"id": 3, "discount": 10, "not_allow_cats": [5, "x"], "not_allow_products": []},
            "date": "2026-01-02 10:00:00.000", "invoice_no": "", "total": "0",
            "products": [
              {"id": 1, "price": 100, "tax_rate": 15, "tax_id": 1, "tax": 1.5, "tax_name": "VAT", "tax_id_2": 1, "tax_2": 0.5, "tax_rate_2": 2, "tax_name_2": "other"},
              {"id": 2, "price": 100, "tax_rate": 15, "tax_id": 1, "tax": 2, "tax_name": "VAT", "categories": [{"id": 5}]},
              {"id": 3, "price": 50}],
            "counters": [2.0, 1.0, 3.0]})");
        const PendingInvoice p = PendingInvoice::fromJson(stored);
        const Invoice i = p.toInv(std::nullopt, 44);
        // Taxes are those of the lines as sold (the stored per-unit amounts
        // play no part), all under tax number 1: line 1 at 90 a unit gives
        // 2 x 13.50 + 2 x 1.80, line 2 (barred, no discount) 15.
        QCOMPARE(i.taxesType.size(), 1);
        // Using the stored per-unit amounts would give 2 x 1.5 + 2 x 0.5 + 2 = 6 instead.
        QCOMPARE(i.taxesType[0].tax, std::optional<Money>(Money::of(45.6)));
        QCOMPARE(i.taxesType[0].rate, 15);
        QCOMPARE(i.taxesType[0].name, QStringLiteral("VAT"));
        // Lines 1 and 3 are discountable: (200 + 150) * 10 % = 35.
        QCOMPARE(i.discount->amount().toDouble(), 35.0);
        QCOMPARE(i.discountRate->value(), 10.0);
        // The subtotal is taken before the discount: 2 x 100 + 1 x 100 + 3 x 50 = 450. The total
        // is then 450 - 35 + 45.6 = 460.6.
        QCOMPARE(i.subTotal.value_or(Money()).toDouble(), 450.0);
        QCOMPARE(i.tax.value_or(Money()).toDouble(), 45.6);
        QCOMPARE(i.total.value_or(Money()).toDouble(), 460.6);
        // The counter from the cart becomes the line's count, while tax and selling price are per
        // unit after the discount: 100 - 10 = 90, and 15 % of 90 is 13.5. The second tax is not
        // part of that 13.5.
        QCOMPARE(i.products->at(0).count, 2.0);
        QCOMPARE(i.products->at(0).tax.value(), 13.5);
        QCOMPARE(i.products->at(0).sellingPrice, 90.0);
        QCOMPARE(i.shiftId, 44);
        QCOMPARE(i.comingFrom, QStringLiteral("POS"));
        QCOMPARE(i.type, QStringLiteral("0"));
        QCOMPARE(i.wantedAmount.value_or(Money()).toDouble(), 0.0);
        QCOMPARE(i.taxRate, 15);
        // No table: the sale carries neither "table_id" nor "order_id".
        const Json sale = i.toJson(QStringLiteral("ar"));
        QVERIFY(!sale.contains("table_id") && !sale.contains("order_id"));

        // The order is computed from the same lines, so its amounts must agree with the invoice
        // above and not with the stored total.
        const Order o = p.toOrder(std::nullopt);
        QCOMPARE(o.total->value(), 460.6);
        QCOMPARE(o.subTotal->value(), 450.0);
        QCOMPARE(o.fullTax->value(), 45.6);
        QCOMPARE(o.taxVal->value(), 45.6);
        // Compared as JSON so that the rate has to be the integer 15; 15.0 would dump differently.
        JCOMPARE(o.taxRate->toJson(), Json(15));
        JCOMPARE(o.invoiceId, Json(""));
        QCOMPARE(o.orderDate, p.date);
        QVERIFY(!o.tableId && !o.comingFrom);
    }

    void conversionsNeedACustomer()
    {
        // A default cart has no customer. The reader refuses such a cart, but one built by hand,
        // or made from an order without a customer, can still reach these conversions, so they
        // must throw by themselves.
        PendingInvoice p;
        QVERIFY_THROWS_EXCEPTION(DataFormatError, p.toInv(std::nullopt, std::nullopt));
        QVERIFY_THROWS_EXCEPTION(DataFormatError, p.toOrder(std::nullopt));
    }
};

// Runs without a GUI application, which is enough because no widget is created here. The moc
// include has to follow the class, since a Q_OBJECT class in a .cpp gets its meta-object code that
// way.
QTEST_GUILESS_MAIN(TestOrderRecords)
#include "tst_order_records.moc"
