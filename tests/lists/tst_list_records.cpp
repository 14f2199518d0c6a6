// Invoice-list rows, charities, coupons and credit payments as JSON records.
#include <QTest>

#include "json_keys.h"

#include "core/dto/credit_payment_dto.h"
#include "core/model/charity.h"
#include "core/model/coupon.h"
#include "core/model/credit_invoice.h"

namespace {

// Checks how list records are read from JSON and written back, and the money rules built on them.
// The reading tests separate what may be missing or unknown, which leaves a field empty, from a
// value of the wrong kind, which must throw DataFormatError. The writing tests compare key lists
// and dumped text, so key order and number form count as well as values. The coupon and payment
// tests take their cases from the _data function of the same name and compare in hundredths or
// against a refusal text.
Json parse(const char *text)
{
    return Json::parse(text);
}

} // namespace

class TestListRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void creditInvoiceReadsAsTheBackOfficeSendsIt()
    {
        const CreditInvoice row = CreditInvoice::fromJson(parse(R"({
            "id": 9, "tax": 15, "store_id": 7, "invoice_no": "INV-9", "total": 115.0, "wanted_amount": 20,
            "payment_status": 3, "returned_at": {"at": 1}, "type_inv": "simplified", "customer_name": "Sara",
            "payments": [{"amount": 25.7, "method_id": 2}],
            "tax_rate": 15, "order_type": "takeaway", "use_point": 3, "new_qr": "data:x,y,QR=="})"));
        // Only the part after the last comma is kept: "data:x,y,QR==" gives "QR==", where a cut at
        // the first comma would leave "y,QR==".
        QCOMPARE(row.zatcaQR, std::optional<QString>(QStringLiteral("QR==")));
        // A text that matches no order type reads as absent, while a number in the same field is
        // an error, as the wrong-kind cases below show.
        QVERIFY(!row.orderType);
        QCOMPARE(row.points, std::optional<double>(3.0));
        // "payments" without "advanced_payment": the same lines both ways.
        QCOMPARE(row.payments->size(), 1);
        QCOMPARE(row.advancedPayment->size(), 1);
        // The method id arrives as the number 2 and is held as text.
        QCOMPARE(row.advancedPayment->at(0).methodId, std::optional<QString>(QStringLiteral("2")));
        QVERIFY(!row.advancedPayment->at(0).accountId);
        // Missing products become an empty list that is present, not an absent one.
        QVERIFY(row.products && row.products->isEmpty());

        const Json out = row.toJson();
        // The list comparison fixes the order of the keys too. Fields the input lacked, such as
        // "discount", are still written, while "tax_rate" and "customer_name" are read but not
        // written back.
        QCOMPARE(keysOf(out),
                 QStringList({"id", "discount", "store_id", "invoice_no", "total", "wanted_amount", "status",
                              "payment_status", "returned_at", "return_type", "method_name", "ar_customer_name",
                              "en_customer_name", "customer_phone", "emp_name", "store_name", "shortcut", "type",
                              "customer_id", "shipping_company", "created_at", "invoice_date", "type_inv",
                              "status_zatca", "full_total", "message", "order_payment_status", "order_status",
                              "products", "payments", "advanced_payment", "sub_total", "tax", "taxes_type",
                              "discount_rate", "shift_id", "employee_note", "approval_code", "order_no",
                              "order_type", "use_point", "new_qr"}));
        QVERIFY(out["advanced_payment"][0]["account_id"] == Json(nullptr));
        QCOMPARE(out["use_point"].dump(), std::string("3.0"));
        QCOMPARE(out["tax"].dump(), std::string("15")); // carried values keep their form
        QVERIFY(out["returned_at"] == parse(R"({"at": 1})"));
        QVERIFY(out["taxes_type"] == Json::array());
        QVERIFY(out["new_qr"] == Json("QR=="));
        QVERIFY(out["order_type"].is_null());
        // Written back, the row reads the same.
        QVERIFY(CreditInvoice::fromJson(out).toJson() == out);

        const CreditInvoice bare = CreditInvoice::fromJson(Json::object());
        QVERIFY(!bare.zatcaQR && bare.advancedPayment->isEmpty() && bare.taxesType.isEmpty());
    }

    void creditInvoiceOfTheWrongKindFails_data()
    {
        QTest::addColumn<QString>("row");
        QTest::newRow("id as text") << R"({"id": "9"})";
        QTest::newRow("customer_name as number") << R"({"customer_name": 3})";
        QTest::newRow("order_type as number") << R"({"order_type": 1})";
        QTest::newRow("products as object") << R"({"products": {}})";
        // The list itself is of the right kind here; one entry that isn't an object is enough to
        // fail the row.
        QTest::newRow("unreadable product") << R"({"products": [3]})";
        QTest::newRow("use_point as text") << R"({"use_point": "3"})";
        QTest::newRow("not an object") << R"([1])";
        // The "data" key sends this case through CreditInvoices::fromReply, so one bad row must
        // fail the whole reply.
        QTest::newRow("data row") << R"({"data": [{"total": "x"}]})";
    }
    void creditInvoiceOfTheWrongKindFails()
    {
        QFETCH(QString, row);
        // Parsed outside the macro, so a malformed literal can't pass for the expected
        // DataFormatError.
        const Json j = Json::parse(row.toStdString());
        // The casts to void give both branches of the conditional the same type and discard the
        // result.
        QVERIFY_THROWS_EXCEPTION(DataFormatError, j.contains("data") ? (void)CreditInvoices::fromReply(j)
                                                                      : (void)CreditInvoice::fromJson(j));
    }

    void charityAndCouponRoundTrip()
    {
        const Charity charity = Charity::fromJson(parse(R"({"text": "Food Bank", "id": 2, "account_id": 602})"));
        QCOMPARE(charity.toJson().dump(), std::string(R"({"text":"Food Bank","id":2,"account_id":602})"));
        QVERIFY_THROWS_EXCEPTION(DataFormatError, Charities::fromJson(parse(R"([{"id": "2"}])")));

        const Coupon none = Coupon::fromJson(parse(R"({"status": 0, "message": "Coupon not found", "code": null})"));
        QVERIFY(!none.code);
        // Without a code the "code" key is left out altogether, while "site_id", also missing from
        // the input, is still written.
        QCOMPARE(keysOf(none.toJson()), QStringList({"site_id", "status", "currency", "currency_session", "message"}));

        const Coupon coupon = Coupon::fromJson(parse(R"({"site_id": 10, "status": 1,
            "code": {"code": "SAVE10", "discount_type": "rate", "discount_rate": 10, "not_allow_products": [105],
                     "not_allow_class": null}})"));
        QVERIFY(coupon.code && coupon.code->isRate());
        const Json terms = coupon.toJson()["code"];
        QCOMPARE(keysOf(terms), QStringList({"code", "start_date", "status", "end_date", "stores", "discount_type",
                                             "discount_rate", "not_allow_cats", "not_allow_products",
                                             "not_allow_class"}));
        // Lists missing from the input are written as empty arrays, but a missing date is written
        // as null.
        QVERIFY(terms["stores"] == Json::array());
        QVERIFY(terms["not_allow_cats"] == Json::array());
        QVERIFY(terms["not_allow_products"] == parse("[105]"));
        QVERIFY(terms["end_date"].is_null());
        // Entries are checked as well as the lists: a number among the stores fails, and so does
        // text among the categories.
        QVERIFY_THROWS_EXCEPTION(DataFormatError, Code::fromJson(parse(R"({"stores": [7]})")));
        QVERIFY_THROWS_EXCEPTION(DataFormatError, Code::fromJson(parse(R"({"not_allow_cats": ["3"]})")));
    }

    void couponDiscountIsNeverNegativeNorAboveTheBase_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("discount");
        QTest::newRow("rate") << "rate" << 10.0 << 100.30 << 10.03;
        // 15% of 0.10 is 0.015, which must come out as 0.02.
        QTest::newRow("rate rounds half up") << "rate" << 15.0 << 0.10 << 0.02;
        // 150% of 40 would be 60, so the discount stops at the base of 40.
        QTest::newRow("rate above 100") << "rate" << 150.0 << 40.0 << 40.0;
        QTest::newRow("negative rate") << "rate" << -10.0 << 40.0 << 0.0;
        QTest::newRow("amount") << "amount" << 25.5 << 100.0 << 25.5;
        QTest::newRow("amount above the base") << "amount" << 25.5 << 20.0 << 20.0;
        // The type is neither "rate" nor "amount"; the value is expected to be floored at zero all
        // the same.
        QTest::newRow("negative amount") << "fixed" << -5.0 << 20.0 << 0.0;
        // Capping 5 at a base of -20 would give -20, so the floor of zero has to win over the cap.
        QTest::newRow("negative base") << "amount" << 5.0 << -20.0 << 0.0;
    }
    void couponDiscountIsNeverNegativeNorAboveTheBase()
    {
        QFETCH(QString, type);
        QFETCH(double, rate);
        QFETCH(double, base);
        QFETCH(double, discount);
        Code code;
        code.discountType = type;
        code.discountRate = JsonNumber(rate);
        // Rounding both sides to whole hundredths keeps binary fractions out of the comparison:
        // 10.03 becomes 1003 on each side.
        QCOMPARE(std::llround(code.discountOn(base) * 100), std::llround(discount * 100));
    }

    void creditPaymentIsCheckedInHalalas_data()
    {
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("discount");
        QTest::addColumn<QString>("refusal");
        // 50.10 + 50.20 is exactly the 100.30 left, 5010 + 5020 = 10030 halalas. An empty refusal
        // means the payment is accepted.
        QTest::newRow("exact in parts") << 100.30 << 50.10 << 50.20 << "";
        QTest::newRow("part") << 100.30 << 0.01 << 0.0 << "";
        // 5011 + 5020 = 10031 halalas, one more than the 10030 left.
        QTest::newRow("one halala too much") << 100.30 << 50.11 << 50.20 << CreditPaymentDTO::moreThanDue;
        // 110.00 - 9.70 is exactly 100.30, so a check of the sum alone would let this through; the
        // sign of each part matters.
        QTest::newRow("negative discount") << 100.30 << 110.0 << -9.70 << CreditPaymentDTO::negativeAmount;
        QTest::newRow("nothing") << 100.30 << 0.0 << 0.0 << CreditPaymentDTO::nothingToPay;
        // Comparisons with NaN are false, so a plain "less than zero" test would miss it; it is
        // expected to be refused like a negative amount.
        QTest::newRow("not a number") << 100.30 << qQNaN() << 0.0 << CreditPaymentDTO::negativeAmount;
        // Beyond what a till takes: said so, whatever the amount left.
        QTest::newRow("amount of 10^10") << 100.30 << 1e10 << 0.0 << CreditPaymentDTO::tooLarge;
        QTest::newRow("amount of 10^20") << 100.30 << 1e20 << 0.0 << CreditPaymentDTO::tooLarge;
        QTest::newRow("discount of 10^20") << 100.30 << 10.0 << 1e20 << CreditPaymentDTO::tooLarge;
        // Both too large in size and negative; the sign decides which refusal is given.
        QTest::newRow("amount of -10^20") << 100.30 << -1e20 << 0.0 << CreditPaymentDTO::negativeAmount;
    }
    void creditPaymentIsCheckedInHalalas()
    {
        QFETCH(double, left);
        QFETCH(double, amount);
        QFETCH(double, discount);
        QFETCH(QString, refusal);
        CreditInvoice invoice;
        invoice.total = JsonNumber(500.0); // the part left counts, not the total
        invoice.wantedAmount = JsonNumber(left);
        CreditPaymentDTO payment;
        payment.amount = amount;
        payment.discount = discount; // the typed discount, in money
        // No refusal turns into a null QString, which compares equal to the empty text in the
        // table.
        QCOMPARE(payment.refusal(invoice).value_or(QString()), refusal);
    }

    void creditPaymentBody()
    {
        // The values are matched to the fields by position, so reordering the members of
        // CreditPaymentDTO would shift them. The typed " 12 " is read as 12.0 despite its spaces,
        // and "abc" as 0.0; the 8 milliseconds are padded to 008.
        CreditPaymentDTO payment{501, 2, 11, CreditPaymentDTO::fieldAmount(QStringLiteral(" 12 ")),
                                 CreditPaymentDTO::fieldAmount(QStringLiteral("abc")),
                                 CreditPaymentDTO::timestamp(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 8))), 31};
        QCOMPARE(payment.toJson().dump(),
                 std::string(R"({"invoice_id":501,"method_id":2,"account_id":11,"amount":12.0,"discount":0.0,)"
                             R"("created_at":"2026-03-04 05:06:07.008","payment_shift_id":31})"));
        QCOMPARE(CreditPaymentDTO::fieldAmount(QString()), 0.0);
        // The discount goes in money with two decimals, as typed (0.40 of 4.40, not a rate).
        CreditInvoice due;
        due.id = 544;
        due.wantedAmount = JsonNumber(4.40);
        const CreditPaymentDTO typed = CreditPaymentDTO::of(due, 3, 102, QStringLiteral("4.00"), QStringLiteral("0.40"),
                                                            QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 8)), 31);
        QCOMPARE(typed.toJson()["discount"].dump(), std::string("0.4"));
        QCOMPARE(typed.createdAt, QStringLiteral("2026-03-04 05:06:07.008"));
        QCOMPARE(typed.paymentShiftId, std::optional<qint64>(31));
        // 4.00 + 0.40 uses up the 4.40 left exactly, so nothing is refused.
        QCOMPARE(typed.refusal(due), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestListRecords)
#include "tst_list_records.moc"
