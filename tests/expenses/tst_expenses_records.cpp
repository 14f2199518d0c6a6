/*
 * Checks the expense records where they meet JSON, without a window, a session or a server.
 * Supplier goes both ways: text is parsed, read by fromJson and written again by toJson, so
 * lenient reading and fixed writing are tested together. An Items line is made from a Product plus
 * the price, count and tax kind chosen for it, and AddExpenses gathers lines and payments into one
 * document. Most comparisons are made on dumped text, so key order, nulls and the form of numbers
 * all count.
 */
#include <QTest>

#include "core/dto/add_expenses.h"
#include "core/model/product.h"
#include "core/model/supplier.h"

class TestExpensesRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with supplierIds by name and runs that test once per row.
    void supplierIds_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("written"); // "" : the record is refused
        QTest::newRow("integers") << R"({"id": 5, "account_id": 301, "ar_name": "أ", "en_name": "A"})"
                                  << R"({"id":5,"account_id":301,"ar_name":"أ","en_name":"A"})";
        // The space in " 6" is tolerated. The input has account_id first and no ar_name, yet the
        // output keeps its own key order and writes the absent name as null.
        QTest::newRow("decimal texts") << R"({"account_id": "302", "id": " 6", "en_name": "B"})"
                                       << R"({"id":6,"account_id":302,"ar_name":null,"en_name":"B"})";
        // A text counts only when all of it is a number: "7a" gives null, not 7.
        QTest::newRow("empty and other texts") << R"({"id": "", "account_id": "7a"})"
                                               << R"({"id":null,"account_id":null,"ar_name":null,"en_name":null})";
        // A flag is neither number nor text, so the whole record is refused instead of getting a
        // null id.
        QTest::newRow("a flag as id") << R"({"id": true})" << "";
        QTest::newRow("a number as name") << R"({"id": 1, "ar_name": 3})" << "";
    }
    void supplierIds()
    {
        QFETCH(QString, json);
        QFETCH(QString, written);
        const Json j = Json::parse(json.toStdString());
        if (written.isEmpty()) {
            // Refusal means exactly this exception type or one derived from it; nothing is
            // written, hence the early return.
            QVERIFY_THROWS_EXCEPTION(DataFormatError, Supplier::fromJson(j));
            return;
        }
        // id comes before account_id, which is not alphabetical, so this also fails if Json starts
        // sorting its keys.
        QCOMPARE(QString::fromStdString(Supplier::fromJson(j).toJson().dump()), written);
    }

    void lineFromProductAndItsJson()
    {
        Product catalogue = Product::fromJson(Json{{"id", 12}, {"ar_name", "سكر"}, {"en_name", "Sugar"}, {"price", 20},
                                                   {"unit_id", "3"}, {"unit_name", "كيس"}, {"tax_rate", 15},
                                                   {"tax_type", true}, {"tax_status", 1}});
        // The arguments win over the catalogue: "11.50" replaces the price 20, and vatNotIncluded
        // gives tax_type false and tax_id 2 although the product says true.
        Items line = Items::fromProduct(catalogue, QStringLiteral("11.50"), 2, TaxType::vatNotIncluded);
        QCOMPARE(line.currentPrice, QStringLiteral("11.50"));
        QCOMPARE(line.unitName, std::optional<QString>(QStringLiteral("كيس")));
        // fromProduct does not multiply 2 × 11.50; the total stays "0" at this point.
        QCOMPARE(line.lineTotal, QStringLiteral("0"));
        QVERIFY(!line.taxIncluded());
        // The tax kind chosen with it taxes the line, not the product's own.
        QCOMPARE(QString::fromStdString(line.toJson().dump()),
                 QStringLiteral(R"({"id":12,"price":"11.50","tax_status":1,"unit_id":3,"tax_rate":15,"tax_type":false,)"
                                R"("tax_id":2,"count":2.0,"type":"product","dis_val":0.0,"tax":null,"text":"سكر"})"));

        // A product without an id becomes a line of type "item" with null id and unit; the absent
        // rate is written as 0.
        Product freeText = Product::fromJson(Json{{"ar_name", "مناديل"}, {"en_name", "مناديل"}, {"price", 0}});
        const Items item = Items::fromProduct(freeText, QStringLiteral("4"), 1.5, TaxType::nonTaxable);
        QCOMPARE(QString::fromStdString(item.toJson().dump()),
                 QStringLiteral(R"({"id":null,"price":"4","tax_status":1,"unit_id":null,"tax_rate":0,"tax_type":false,)"
                                R"("tax_id":4,"count":1.5,"type":"item","dis_val":0.0,"tax":null,"text":"مناديل"})"));
        Items legacy;
        legacy.taxType = 1; // the catalogue may say 1 for "included"
        QVERIFY(legacy.taxIncluded());
        // Only the number 1 means "included"; the same digit as text does not.
        legacy.taxType = "1";
        QVERIFY(!legacy.taxIncluded());
    }

    void voucherKeysInOrder()
    {
        AddExpenses voucher;
        Items line;
        line.id = 3;
        line.price = QStringLiteral("10");
        line.count = 1;
        line.tax = QStringLiteral("1.30");
        voucher.items = {line};
        voucher.payments = {Payments{Money::of(0.0), QStringLiteral("2"), QStringLiteral("11")}};
        voucher.taxVal = QStringLiteral("1.30");
        voucher.invoiceNo = QStringLiteral("S-1");
        voucher.date = QStringLiteral("2024-03-05");
        voucher.count = QStringLiteral("1");
        voucher.total = QStringLiteral("10.00");
        voucher.subTotal = QStringLiteral("8.70");
        const Json j = voucher.toJson();
        // Comparing the whole key list catches a missing, an extra and a moved key alike.
        QStringList keys;
        for (auto it = j.begin(); it != j.end(); ++it)
            keys << QString::fromStdString(it.key());
        QCOMPARE(keys, QStringList({"items", "payments", "tax_rate", "tax_val", "payedTo", "discount", "discount_rate",
                                    "discount_type", "supplier_id", "invoice_no", "store_id", "date", "count",
                                    "receipt_number", "invoice_images", "receipt_image", "type_expense", "shift_id",
                                    "total", "sub_total", "return_invoice"}));
        // The voucher above never sets a rate, so this 15 is the record's own default, written as
        // a number.
        QCOMPARE(j["tax_rate"].dump(), std::string("15"));
        QCOMPARE(j["payments"].dump(), std::string(R"([{"amount":0.0,"method_id":"2","account_id":"11"}])"));
        // Without pictures: one image entry whose file is null, and no receipt image.
        QCOMPARE(j["invoice_images"].dump(), std::string(R"([{"file":null}])"));
        QVERIFY(j["receipt_image"].is_null());
        QVERIFY(j["type_expense"] == "expenses");
        // Unset fields must be present as null. Since j is const, operator[] needs keys that
        // exist, which the key comparison above has established.
        for (const char *key : {"payedTo", "discount", "discount_rate", "discount_type", "supplier_id", "store_id",
                                "shift_id", "return_invoice"})
            QVERIFY2(j[key].is_null(), key);

        // The two pictures travel differently: the invoice image inside a list entry, the receipt
        // image as a bare text.
        voucher.invoiceImage = QStringLiteral("iVBO");
        voucher.receiptImage = QStringLiteral("R0lG");
        QCOMPARE(voucher.toJson()["invoice_images"].dump(), std::string(R"([{"file":"iVBO"}])"));
        QVERIFY(voucher.toJson()["receipt_image"] == "R0lG");
    }
};

QTEST_GUILESS_MAIN(TestExpensesRecords)
#include "tst_expenses_records.moc"
