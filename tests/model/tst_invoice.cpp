/*
 * Checks how a sale is written for sending and queueing, and how it is read back. sampleSale()
 * builds one filled sale in code; toJson turns it into JSON with the language passed as an
 * argument, and fromJson rebuilds it. Other tests start from JSON text to pin down single reading
 * rules and refusals. A value of the wrong kind must raise DataFormatError for the sale and for a
 * list that contains it. Many checks compare dump() text, because key order and the form of a
 * number are part of the result.
 */
#include <QTest>

#include "json_keys.h"

#include "core/model/invoice.h"

namespace {

// The figures fit together: 2 pieces at 10 give a sub total of 20, 15 % of that is a tax of 3, and
// the total is 23. Several tests expect these exact numbers, so change them together.
Invoice sampleSale()
{
    Invoice i;
    i.products = QList<Product>{Product::fromJson(Json::parse(R"({"id": 1, "price": 10, "count": 2})"))};
    i.payments = QList<Payments>{Payments{Money::of(20.0), QStringLiteral("2"), QStringLiteral("7")}};
    i.customerId = 3;
    i.subTotal = Money::of(20);
    i.total = Money::of(23);
    i.wantedAmount = Money::of(0);
    // The tax number has 15 digits and needs a 64-bit integer; 32 bits end at about 4.3 billion.
    i.taxesType = {Tax{300000000000003, QStringLiteral("VAT"), 15, Money::of(3.0)}};
    i.tax = Money::of(3);
    i.discount = KeptAmount(Money::of(0));
    i.discountRate = JsonNumber(0.0);
    i.shiftId = 44;
    i.paymentStatus = 1;
    i.type = QStringLiteral("false");
    i.comingFrom = QStringLiteral("Desktop");
    i.invoiceDate = QStringLiteral("2024-05-01 13:45:10.123");
    i.invoiceNo = QStringLiteral("INV-0001");
    i.orderNo = 5;
    i.orderType = OrderType::localOrder;
    i.charityAccountId = QStringLiteral("88");
    i.donationValue = KeptAmount(Money::of(2));
    i.zatcaQR = QStringLiteral("AQx=");
    return i;
}

} // namespace

class TestInvoice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Unset fields such as coupon_id are still written, as null. table_id and order_id are
    // different: they are left out until they have a value, which the second half of the test
    // gives them.
    void writesKeysInOrderTableKeysOnlyWhenSet()
    {
        Invoice sale = sampleSale();
        Json out = sale.toJson(QStringLiteral("ar"));
        QCOMPARE(keysOf(out),
                 QStringList({"products", "payments", "advanced_payment", "customer_id", "offline_customer",
                              "coupon_id", "driver_id", "sub_total", "total", "wanted_amount", "taxes_type", "tax",
                              "discount", "discount_rate", "shift_id", "payment_status", "employee_note", "type",
                              "coming_from", "invoice_date", "invoice_no", "url", "approve_code",
                              "terminal_reference_number", "trans_no", "order_no", "order_type",
                              "charity_account_id", "donation", "lang", "new_qr", "use_point"}));
        QVERIFY(out["coupon_id"].is_null() && out["advanced_payment"].is_null() && out["offline_customer"].is_null());
        // Money goes out as a real even when it is whole, so 20 becomes 20.0. The tax rate and the
        // tax number in taxes_type keep their whole form.
        QCOMPARE(out["sub_total"].dump(), std::string("20.0"));
        QCOMPARE(out["tax"].dump(), std::string("3.0"));
        QCOMPARE(out["lang"].get<std::string>(), std::string("ar"));
        QCOMPARE(out["order_type"].get<std::string>(), std::string("localOrder"));
        QCOMPARE(out["taxes_type"].dump(), std::string(R"([{"tax_num":300000000000003,"name":"VAT","rate":15,"tax":3.0}])"));
        QCOMPARE(out["payments"].dump(), std::string(R"([{"amount":20.0,"method_id":"2","account_id":"7"}])"));

        sale.tableId = 9;
        sale.orderId = 31;
        // A sale without a tax amount writes 0.0, not null.
        sale.tax.reset();
        out = sale.toJson(QStringLiteral("ar"));
        // The two optional keys go directly behind offline_customer, table first and order second,
        // not at the end of the object.
        QCOMPARE(keysOf(out).indexOf("table_id"), keysOf(out).indexOf("offline_customer") + 1);
        QCOMPARE(keysOf(out).indexOf("order_id"), keysOf(out).indexOf("table_id") + 1);
        QCOMPARE(out["tax"].dump(), std::string("0.0"));
    }

    // Writes, reads and writes again, then evens out the two keys that may differ, lang and
    // advanced_payment, and demands the same text for the rest. Any further difference is a change
    // in what a queued sale keeps.
    void queuedSaleReadsBackWithTheAcceptedDifferences()
    {
        const Invoice sale = sampleSale();
        const Json first = sale.toJson(QStringLiteral("ar"));
        const Invoice back = Invoice::fromJson(first);
        // sampleSale() does not set taxRate, and no tax_rate key is written at the top level; the
        // 15 is taken from the line in taxes_type.
        QCOMPARE(back.taxRate, std::optional<qint64>(15));
        QCOMPARE(back.charityAccountId, sale.charityAccountId);
        QCOMPARE(back.donationValue->amount().toDouble(), 2.0);
        QCOMPARE(back.orderType, sale.orderType);
        // The payment lines come back as advance payments too.
        QCOMPARE(back.advancedPayment->size(), 1);
        QCOMPARE(back.advancedPayment->at(0).methodId, std::optional<QString>(QStringLiteral("2")));

        // The language is not kept in the sale. It comes from the argument, so the second text
        // says "en" although "ar" was read.
        Json second = back.toJson(QStringLiteral("en"));
        QCOMPARE(second["lang"].get<std::string>(), std::string("en"));
        QVERIFY(second["advanced_payment"].is_array());
        // Both keys already exist, so these assignments replace values without moving the keys,
        // and the texts can still be compared as a whole.
        second["lang"] = first["lang"];
        second["advanced_payment"] = nullptr;
        QCOMPARE(second.dump(), first.dump());
    }

    void readingRules()
    {
        // One input gathers several rules: ids sent as numbers become text, a null
        // advanced_payment is filled from payments, and new_qr keeps the part after the last
        // comma, so "a,b,c" gives "c".
        const Invoice i = Invoice::fromJson(Json::parse(R"({
            "payments": [{"amount": 5, "method_id": 2, "account_id": 7}],
            "advanced_payment": null, "new_qr": "a,b,c", "order_type": "LocalOrder",
            "offline_customer": {"ar_name": "زبون", "custom_price": "site_price"}, "discount": 3, "use_point": 4})"));
        QVERIFY(i.taxesType.isEmpty());
        QCOMPARE(i.payments->at(0).amount, std::optional<Money>(Money::of(5.0)));
        QCOMPARE(i.payments->at(0).methodId, std::optional<QString>(QStringLiteral("2")));
        QCOMPARE(i.payments->at(0).accountId, std::optional<QString>(QStringLiteral("7")));
        QCOMPARE(i.advancedPayment->at(0).amount->value(), 5.0);
        QCOMPARE(i.zatcaQR, std::optional<QString>(QStringLiteral("c")));
        // The match is exact: "LocalOrder" with a capital L is not "localOrder" and leaves the
        // order type unset, without an error.
        QVERIFY(!i.orderType);
        QCOMPARE(i.customer->customPrice, QStringLiteral("site_price"));
        // The discount was received as 3 and is written as 3, unlike sub_total, which would become
        // 3.0.
        QCOMPARE(i.toJson(QStringLiteral("ar"))["discount"].dump(), std::string("3"));
        // Carried amounts are written back as received, whatever the till reads in them.
        const Json carried = Invoice::fromJson(Json::parse(R"({"discount": 1.005, "donation": 2})")).toJson(QStringLiteral("ar"));
        // The two texts are joined: "1.005" followed by "2" gives "1.0052".
        QCOMPARE(carried["discount"].dump() + carried["donation"].dump(), std::string("1.0052"));
        QCOMPARE(i.points, std::optional<double>(4.0));
        // Without a comma there is nothing to cut off, so the whole text is kept.
        QCOMPARE(Invoice::fromJson(Json::parse(R"({"new_qr": "whole"})")).zatcaQR, std::optional<QString>(QStringLiteral("whole")));
        QVERIFY(!Invoice::fromJson(Json::parse(R"({"order_type": 2})")).orderType);
        // With neither payments nor advanced_payment there is nothing to copy from, and the field
        // stays unset instead of becoming an empty list.
        QVERIFY(!Invoice::fromJson(Json::parse(R"({})")).advancedPayment);
    }

    // An advance payment writes payment_by and account only if it holds them; its other 11 keys
    // are written in any case, with null where nothing was received.
    void advancePaymentForm()
    {
        const AdvancedPayment a = AdvancedPayment::fromJson(Json::parse(R"({"amount": 5, "method_id": 2,
            "account": {"id": 4, "name": "Cash box"}, "payment_by": {"id": 1, "name": "Ali"}})"));
        Json out = a.toJson();
        QCOMPARE(out["method_id"].get<std::string>(), std::string("2"));
        // The id 4 inside "account" is not carried over to account_id, which was not sent and
        // stays null.
        QVERIFY(out["account_id"].is_null());
        QCOMPARE(out["amount"].dump(), std::string("5"));
        QStringList keys = keysOf(out);
        QCOMPARE(keys, QStringList({"amount", "created_at", "name", "ar_name", "en_name", "payment_id", "payment_by",
                                    "method_id", "account_id", "id", "image", "method_image", "account"}));
        // Removing the two objects and reading again shows that they are then left out, not
        // written as null.
        out.erase("payment_by");
        out.erase("account");
        QCOMPARE(keysOf(AdvancedPayment::fromJson(out).toJson()),
                 QStringList({"amount", "created_at", "name", "ar_name", "en_name", "payment_id", "method_id",
                              "account_id", "id", "image", "method_image"}));
    }

    // Each row has one value of the wrong kind, some at the top level and some inside a list or a
    // nested record. The "bad product" row fails because the product has no price.
    void wrongKindsFailTheWholeSale_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("customer_id as text") << R"({"customer_id": "3"})";
        QTest::newRow("products as object") << R"({"products": {}})";
        QTest::newRow("bad product") << R"({"products": [{"id": 1}]})";
        QTest::newRow("taxes as object") << R"({"taxes_type": {}})";
        QTest::newRow("tax_num as text") << R"({"taxes_type": [{"tax_num": "300"}]})";
        QTest::newRow("total as text") << R"({"total": "23.00"})";
        QTest::newRow("payment amount as text") << R"({"payments": [{"amount": "5"}]})";
        QTest::newRow("advance payments as object") << R"({"advanced_payment": {}})";
        QTest::newRow("offline customer as list") << R"({"offline_customer": []})";
        QTest::newRow("bad offline customer") << R"({"offline_customer": {"id": "1"}})";
        QTest::newRow("invoice_no as number") << R"({"invoice_no": 1})";
        QTest::newRow("table_id as text") << R"({"table_id": "9"})";
        QTest::newRow("donation as text") << R"({"donation": "2"})";
        QTest::newRow("new_qr as number") << R"({"new_qr": 1})";
    }
    void wrongKindsFailTheWholeSale()
    {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(DataFormatError, Invoice::fromJson(Json::parse(json.toStdString())));
        // A list holding the bad sale fails as a whole.
        Json list = Json::array({sampleSale().toJson(QStringLiteral("ar")), Json::parse(json.toStdString())});
        // The sound sale comes first in the list, so the reader meets it before the bad one. It
        // must still throw instead of returning the part already read.
        QVERIFY_THROWS_EXCEPTION(DataFormatError, Invoices::fromJson(list));
    }
};

// Runs without a GUI application, as these records need nothing from one.
QTEST_GUILESS_MAIN(TestInvoice)
#include "tst_invoice.moc"
