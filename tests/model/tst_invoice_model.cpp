/*
 * Reads the back office's answer to a sent sale into nested typed records and checks what they
 * write back. JSON text goes through read() into an InvoiceModel, whose accessors return optionals
 * that lead on to the invoice, its lines, store and payments. The tests separate three outcomes: a
 * missing part is left unset, an unknown key is dropped, and a value of the wrong kind fails the
 * whole reply with DataFormatError. Written output must read back to the same text.
 */
#include <QTest>

#include "core/model/invoice/invoice_model.h"

using namespace invoice_model;

namespace {
InvoiceModel read(const char *text) { return InvoiceModel::fromJson(Json::parse(text)); }
}

class TestInvoiceModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void acceptedSaleReply()
    {
        // The \/ in the raw string is JSON's escaped slash, which the parser turns into a plain
        // one. The numeric company name shows that nested records are not all strict: it is
        // accepted here, while a numeric message is refused below.
        const InvoiceModel r = read(R"({"status": 1, "message": "Invoice saved", "site_id": 10, "extra_key": 1,
            "invoice": {"id": 501, "url": "https:\/\/bo.test/i/501", "new_qr": "https:\/\/x,y,AQVaT1JWSQ==",
                        "sub_total": 100, "full_total": 115.5, "wanted_amount": 0, "discount": 5,
                        "products": [{"product_id": 7, "price": 12, "count": 2,
                                      "product_options": [{"ar_text": "كبير", "price": "2"}],
                                      "group": [1, {"a": 2}], "tax_settings": {"type": "vat", "rate": 15}},
                                     {"product_id": 8}],
                        "store": {"id": 7, "accounts": {"box": 3}, "company": {"id": 1, "name": 5}},
                        "payments": [{"amount": 115.5, "method_id": 2, "payment_by": {"id": 9}}]}})");
        QCOMPARE(r.message(), std::optional<QString>(QStringLiteral("Invoice saved")));
        const Invoice inv = *r.invoice();
        QCOMPARE(inv.url(), std::optional<QString>(QStringLiteral("https://bo.test/i/501")));
        // Just the part after the last comma of new_qr is kept. It holds no comma itself, so
        // reading the written reply again leaves it unchanged.
        QCOMPARE(inv.newQr(), std::optional<QString>(QStringLiteral("AQVaT1JWSQ==")));
        QCOMPARE(inv.subTotal(), std::optional<double>(100.0));
        QCOMPARE(inv.fullTotal(), std::optional<double>(115.5));
        QCOMPARE(inv.wantedAmount(), std::optional<double>(0.0));
        QCOMPARE(inv.discount(), std::optional<double>(5.0));
        const QList<Products> lines = *inv.products();
        QCOMPARE(lines[0].price(), 12.0);
        // The second line has no price and reads as 0.0; the sale amounts above are optionals
        // instead.
        QCOMPARE(lines[1].price(), 0.0);
        // An option stays JSON as received, so its price is still the text "2" and not a number.
        QCOMPARE(lines[0].productOptions()->at(0).value("price").get<std::string>(), std::string("2"));
        QCOMPARE(inv.store()->accounts()->integer("box"), std::optional<qint64>(3));
        QCOMPARE(inv.payments()->at(0).paymentBy()->integer("id"), std::optional<qint64>(9));

        // Writer: scalars always (nulls included), objects and lists only when present, unknown keys dropped.
        const Json out = r.toJson();
        // Searching the whole text shows that the unknown key does not turn up at any depth.
        QCOMPARE(out.dump().find("extra_key"), std::string::npos);
        QCOMPARE(out["invoice"]["products"][0]["price"].dump(), std::string("12.0"));
        QCOMPARE(out["invoice"]["products"][1]["price"].dump(), std::string("0.0"));
        // The list mixes a number and an object and is passed through unchanged.
        QCOMPARE(out["invoice"]["products"][0]["group"].dump(), std::string(R"([1,{"a":2}])"));
        QVERIFY(!out["invoice"]["products"][1].contains("product_options"));
        QVERIFY(!out["invoice"]["products"][1].contains("tax_settings"));
        // The line came without a barcode, yet the key is written; the list and the object checked
        // above are left out when absent.
        QVERIFY(out["invoice"]["products"][1].contains("barcode"));
        QCOMPARE(out["invoice"]["new_qr"].get<std::string>(), std::string("AQVaT1JWSQ=="));
        // One of the ten accounts was sent. The other nine are written as null, in a fixed order.
        QCOMPARE(out["invoice"]["store"]["accounts"].dump(),
                 std::string(R"({"store":null,"box":3,"sales":null,"input_tax":null,"output_tax":null,)"
                             R"("allow_discount":null,"earned_discount":null,"return_seals":null,"seals_cost":null,"customers":null})"));
        // Reading the output and writing it again must change nothing. The original input would
        // not do for this comparison, because extra_key and the front of new_qr are already gone.
        QCOMPARE(InvoiceModel::fromJson(out).toJson().dump(), out.dump());
    }

    void replyWithoutInvoiceOrProducts()
    {
        const InvoiceModel r = read(R"({"message": "ok"})");
        QVERIFY(!r.invoice());
        QVERIFY(!r.toJson().contains("invoice"));
        QVERIFY(!read(R"({"invoice": {}})").invoice()->products());
        // An empty product list is kept as a list of size 0, so it can be told from a missing one,
        // which is unset in the line above.
        QCOMPARE(read(R"({"invoice": {"products": []}})").invoice()->products()->size(), 0);
        QCOMPARE(read(R"({"invoice": {"new_qr": "whole"}})").invoice()->newQr(), std::optional<QString>(QStringLiteral("whole")));
    }

    // The bad values sit at different depths, from the top level down to one account inside the
    // store. Each must fail the reply as a whole, not just the part that holds it.
    void wrongKindsFailTheReply_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("status as text") << R"({"status": "1"})";
        QTest::newRow("message as number") << R"({"message": 1})";
        QTest::newRow("invoice as list") << R"({"invoice": []})";
        QTest::newRow("url as number") << R"({"invoice": {"url": 1}})";
        QTest::newRow("id as text") << R"({"invoice": {"id": "501"}})";
        QTest::newRow("line price as text") << R"({"invoice": {"products": [{"price": "12"}]}})";
        QTest::newRow("products as object") << R"({"invoice": {"products": {}}})";
        QTest::newRow("group as object") << R"({"invoice": {"products": [{"group": {}}]}})";
        QTest::newRow("images element") << R"({"invoice": {"products": [{"images": [1]}]}})";
        QTest::newRow("store accounts text") << R"({"invoice": {"store": {"accounts": {"box": "3"}}}})";
        QTest::newRow("payment method text") << R"({"invoice": {"payments": [{"method_id": "2"}]}})";
        QTest::newRow("not an object") << R"("saved")";
    }
    void wrongKindsFailTheReply()
    {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(DataFormatError, InvoiceModel::fromJson(Json::parse(json.toStdString())));
    }
};

QTEST_GUILESS_MAIN(TestInvoiceModel)
#include "tst_invoice_model.moc"
