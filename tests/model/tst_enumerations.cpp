/*
 * Checks how texts and ids map to enum values and back to labels, ids and picture paths. The
 * lookups differ in strictness: some need the exact spelling, one ignores case, and one falls back
 * to a default where others give no value. The cases call static helpers and keep no state.
 */
#include <QTest>

#include "core/enums/options.h"
#include "core/enums/order_type.h"
#include "core/enums/paper_size.h"
#include "core/enums/payment_method.h"
#include "core/enums/prod_type.h"
#include "core/enums/rent.h"
#include "core/enums/scale_type.h"
#include "core/enums/tax_type.h"

class TestEnumerations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void namesMatchExactly()
    {
        QCOMPARE(OrderTypeEx::fromString(QStringLiteral("deliveryOrder")), OrderType::deliveryOrder);
        QVERIFY(!OrderTypeEx::fromString(QStringLiteral("pickuporder")));
        QVERIFY(!OrderTypeEx::fromString(QString()));
        QVERIFY(!OrderTypeEx::fromString(std::nullopt));
        QCOMPARE(RentEx::toRent(QStringLiteral("minutes")), Rent::minutes);
        QVERIFY(!RentEx::toRent(QStringLiteral("minute")));
        QVERIFY(!RentEx::toRent(QStringLiteral("Year")));
        // A scale type has no "unknown" result: nothing, empty text and the wrong case all give
        // weight.
        QCOMPARE(ScaleTypeEx::fromString(std::nullopt), ScaleType::weight);
        QCOMPARE(ScaleTypeEx::fromString(QString()), ScaleType::weight);
        QCOMPARE(ScaleTypeEx::fromString(QStringLiteral("PRICE")), ScaleType::weight);
        QCOMPARE(ScaleTypeEx::fromString(QStringLiteral("price")), ScaleType::price);
        // Case is ignored here, unlike the order and rent names above: "Checkbox" and "textarea"
        // both match.
        QCOMPARE(OptionsEx::fromInputType(QStringLiteral("Checkbox")), Options::checkBox);
        QCOMPARE(OptionsEx::fromInputType(QStringLiteral("textarea")), Options::textArea);
        QVERIFY(!OptionsEx::fromInputType(QStringLiteral("select")));
        QVERIFY(!OptionsEx::fromInputType(std::nullopt));
        QCOMPARE(PaperSizeEx::fromLabel(QStringLiteral("80 mm")), PaperSize::mm80);
        // The space is part of the label, so "80mm" finds nothing.
        QVERIFY(!PaperSizeEx::fromLabel(QStringLiteral("80mm")));
        QCOMPARE(OrderTypeEx::icon(OrderType::localOrder), QStringLiteral("assets/icons/order_type/localOrder.png"));
    }

    void paymentMethodIds_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("position"); // -1: no kind
        // 0 is a real id, so callers must test the optional and not the number.
        QTest::newRow("multipayment") << 0 << int(PaymentMethod::multipayment);
        QTest::newRow("nearpay") << 21 << int(PaymentMethod::nearpay);
        QTest::newRow("bank") << 9 << int(PaymentMethod::bank);
        QTest::newRow("8") << 8 << -1;
        // Ids have gaps: 8 and 18 lie between known ones and still give no kind.
        QTest::newRow("18") << 18 << -1;
        QTest::newRow("22") << 22 << -1;
        QTest::newRow("-1") << -1 << -1;
    }
    void paymentMethodIds()
    {
        QFETCH(int, id);
        QFETCH(int, position);
        const auto m = PaymentMethodsEx::fromId(id);
        if (position < 0) {
            QVERIFY(!m);
        } else {
            QCOMPARE(int(*m), position);
            // Going back from the kind must give the same id, which differs from the enum's
            // position in general.
            QCOMPARE(PaymentMethodsEx::id(*m), id);
        }
    }

    void labelsFallBack()
    {
        QCOMPARE(TaxTypeEx::name(TaxType::vatExempt, QStringLiteral("fr")), QStringLiteral("Tax exempt"));
        QCOMPARE(ProdTypeEx::val(ProdType::item, QStringLiteral("fr")), QStringLiteral("Item"));
        // For an unknown language, rent labels fall back to Arabic, but tax and product labels to
        // English.
        QCOMPARE(RentEx::locale(Rent::hour, QStringLiteral("fr")), QStringLiteral("ساعات"));
        QCOMPARE(TaxTypeEx::taxId(TaxType::nonTaxable), 4);
        QCOMPARE(TaxTypeEx::taxId(TaxType::vatIncluded), 1);
        QCOMPARE(PaymentMethodsEx::image(PaymentMethod::cash, QStringLiteral("ar")),
                 QStringLiteral("assets/images/payment_methods/cash_ar.png"));
        // Cash has a picture for the language, whereas visa uses one without a language suffix.
        QCOMPARE(PaymentMethodsEx::image(PaymentMethod::visa, QStringLiteral("ar")),
                 QStringLiteral("assets/images/payment_methods/visa.png"));
    }
};

QTEST_MAIN(TestEnumerations)
#include "tst_enumerations.moc"
