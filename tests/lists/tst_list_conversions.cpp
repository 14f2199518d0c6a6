// A queued sale shown as an invoice-list row, and a row turned back into a
// sale for reprinting.
#include <QTest>

#include "core/helpers/invoice_list_rows.h"
#include "core/session/session.h"

namespace {

// Checks the conversion of a queued sale into an invoice-list row and of a row back into a sale.
// The three fixtures belong together: the sale names its customer and payment methods only by id,
// and the two lists supply the names the row should show. Each call builds fresh values, so a test
// may change its copy without touching the others. The expected names and sums below come from
// these fixtures, so edit both together.
Invoice queuedSale()
{
    // The payments add up to the total, 60 + 55 = 115 = 100 + 15 tax. Here method ids are text,
    // while the method list has them as numbers, so the lookup has to bridge the two.
    Invoice i = Invoice::fromJson(Json::parse(R"({
        "products": [{"id": 101, "en_name": "Arabic Coffee", "price": 50, "count": 2}],
        "payments": [{"amount": 60.0, "method_id": "3", "account_id": "12"}, {"amount": 55.0, "method_id": "2"}],
        "customer_id": 3, "sub_total": 100.0, "total": 115.0, "wanted_amount": 0,
        "taxes_type": [{"tax_num": 1, "name": "VAT", "rate": 15, "tax": 15.0}], "tax": 15.0, "discount": 0,
        "discount_rate": 0, "shift_id": 31, "payment_status": 1, "employee_note": "no sugar",
        "invoice_date": "2026-12-14 10:00:00.000", "invoice_no": "INV-00042", "approve_code": "A1",
        "order_no": 4, "order_type": "deliveryOrder", "new_qr": "QRTEXT", "use_point": 2})"));
    return i;
}

QList<Customer> cartCustomers()
{
    // The buyer, id 3, stands second, so a lookup that just took the first entry would show
    // Mohammed and fail.
    return {Customer::fromJson(Json::parse(R"({"id": 2, "ar_name": "محمد", "en_name": "Mohammed"})")),
            Customer::fromJson(Json::parse(R"({"id": 3, "ar_name": "سارة", "en_name": "Sara"})"))};
}

QList<PaymentMethods> methods()
{
    return {PaymentMethods::fromJson(Json::parse(R"({"id": 2, "ar_name": "نقدي", "en_name": "Cash"})")),
            PaymentMethods::fromJson(Json::parse(R"({"id": 3, "ar_name": "مدى", "en_name": "Mada"})"))};
}

} // namespace

class TestListConversions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void queuedSaleBecomesARow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("method");
        QTest::newRow("en") << "en" << "Mada";
        QTest::newRow("ar") << "ar" << "مدى";
    }
    void queuedSaleBecomesARow()
    {
        QFETCH(QString, language);
        QFETCH(QString, method);
        const Invoice sale = queuedSale();
        const CreditInvoice row = toCreditInvoice(sale, cartCustomers(), methods(), language);
        // The row leaves "total" empty and carries the sale's 115.0 in fullTotal; the JSON check
        // below expects null, not 0.
        QVERIFY(!row.id && !row.total);
        QCOMPARE(row.fullTotal->value(), 115.0);
        // The sale has two payments, and the name comes from the first one, method "3", in the
        // language asked for.
        QCOMPARE(row.methodName, std::optional<QString>(method));
        // Both customer names are filled whichever language is passed; only the method name
        // depends on it.
        QCOMPARE(row.enCustomerName, std::optional<QString>(QStringLiteral("Sara")));
        QCOMPARE(row.arCustomerName, std::optional<QString>(QStringLiteral("سارة")));
        QCOMPARE(row.orderType, std::optional<OrderType>(OrderType::deliveryOrder));
        QCOMPARE(row.advancedPayment->size(), 2);
        const Json json = row.toJson();
        QVERIFY(json["total"].is_null() && json["id"].is_null());
        QVERIFY(json["invoice_no"] == Json("INV-00042"));
        // Compared as text, because 2 and 2.0 are equal as JSON numbers and the written form would
        // go unchecked.
        QCOMPARE(json["use_point"].dump(), std::string("2.0"));
        QVERIFY(json["approval_code"] == Json("A1"));
        QCOMPARE(json["taxes_type"].size(), size_t(1));
    }

    void unknownCustomerAndMethodStayAbsent()
    {
        Invoice sale = queuedSale();
        sale.customerId = 99;
        (*sale.payments)[0].methodId = QStringLiteral("7");
        const CreditInvoice row = toCreditInvoice(sale, cartCustomers(), methods(), QStringLiteral("en"));
        // The second payment still has the known method "2", yet no name is expected: an unknown
        // first method doesn't fall back to the next.
        QVERIFY(!row.arCustomerName && !row.enCustomerName && !row.methodName);
        sale.payments.reset();
        QVERIFY(!toCreditInvoice(sale, cartCustomers(), methods(), QStringLiteral("en")).methodName);
    }

    void rowBecomesASaleForPrinting()
    {
        CreditInvoice row = toCreditInvoice(queuedSale(), cartCustomers(), methods(), QStringLiteral("en"));
        row.total = JsonNumber(20.0); // a credit row's "total" is not what is printed
        const Invoice sale = toInvoice(row);
        // Gives 115.0 from fullTotal, not the 20.0 just put in total.
        QCOMPARE(sale.total, std::optional<Money>(Money::of(115.0)));
        QCOMPARE(sale.comingFrom, std::optional<QString>(QStringLiteral("pos")));
        // Everything else a receipt needs comes back as the queued sale had it.
        Invoice expected = queuedSale();
        expected.comingFrom = QStringLiteral("pos");
        // Comparing the whole JSON text makes a field lost on the way through the row show up
        // here.
        QCOMPARE(sale.toJson(QStringLiteral("ar")).dump(), expected.toJson(QStringLiteral("ar")).dump());

        const CreditInvoice server = CreditInvoice::fromJson(Json::parse(R"({"id": 5, "total": 40, "full_total": 46.5})"));
        QCOMPARE(toInvoice(server).total, std::optional<Money>(Money::of(46.5)));
    }
};

QTEST_GUILESS_MAIN(TestListConversions)
#include "tst_list_conversions.moc"
