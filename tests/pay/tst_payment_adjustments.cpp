// The rules of the pay dialog's discount and points, on the plain value
// class alone: no holder, no event loop.
#include <QTest>
#include <rapidcheck.h>

#include "core/pricing/invoice_discount.h"
#include "core/pricing/money.h"
#include "core/pricing/payment_adjustments.h"

class TestPaymentAdjustments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Points typed are kept exactly while their balance row pays what they
    // are worth; once another way to pay drops them, the row's money is what
    // counts, and points beyond the customer's balance are never worth more
    // than it. A typed discount clears them too.
    void pointsLeaveWithTheirRow()
    {
        PaymentAdjustments adj;
        adj.points = QStringLiteral("33.333");
        adj.valuePoints(0.3, 50.00);
        QCOMPARE(adj.loyaltyValue, 10.00);
        QCOMPARE(adj.pointsPaid(1000, 0.3), 33.333);

        adj.dropPoints();
        QCOMPARE(adj.loyaltyValue, 0.0);
        QCOMPARE(adj.pointsPaid(1000, 0.3), 33.33);
        QCOMPARE(adj.pointsPaid(1000, 0.0), 0.0);

        adj.points = QStringLiteral("500");
        adj.valuePoints(0.3, 42.10);
        QCOMPARE(adj.loyaltyValue, 42.10);

        adj.discountType = DiscountType::amount;
        adj.discountTexts[1] = QStringLiteral("5");
        adj.applyTypedDiscount(80.00);
        QVERIFY(adj.points.isEmpty());
    }

    // The pay dialog's discount field shows what was typed, keystroke by
    // keystroke ("", "0", "0.", "0.4", "0.40"): it never fills itself in.
    void typedDiscountIsNeverRewritten()
    {
        for (const DiscountType type : {DiscountType::rate, DiscountType::amount}) {
            const int typed = type == DiscountType::rate ? 0 : 1;
            PaymentAdjustments adj;
            adj.discountType = type;
            for (const QString &text : {QString(), QStringLiteral("0"), QStringLiteral("0."), QStringLiteral("0.4"),
                                        QStringLiteral("0.40"), QString()}) {
                adj.discountTexts[typed] = text;
                adj.applyTypedDiscount(80.00);
                QCOMPARE(adj.discountTexts[typed], text);
            }
        }
    }

    // A credit invoice takes its discount in money from the amount field,
    // whatever the rate field says, and never more than is owed.
    void creditDiscountIsMoney_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("due");
        QTest::addColumn<QString>("rateShown");
        QTest::newRow("money, rate ignored") << "50" << "12.5" << true << 87.50 << "";
        QTest::newRow("all of it") << "" << "100.00" << true << 0.0 << "";
        QTest::newRow("more than owed") << "" << "100.01" << false << 0.0 << "";
        QTest::newRow("not a number") << "" << "ten" << false << 0.0 << "";
        QTest::newRow("empty is none") << "7" << "" << true << 100.00 << "0";
    }
    void creditDiscountIsMoney()
    {
        QFETCH(QString, rate);
        QFETCH(QString, amount);
        QFETCH(bool, accepted);
        QFETCH(double, due);
        QFETCH(QString, rateShown);
        PaymentAdjustments adj;
        adj.startCredit();
        adj.discountTexts[0] = rate;
        adj.discountTexts[1] = amount;
        const std::optional<double> left = adj.creditDue(100.00);
        QCOMPARE(left.has_value(), accepted);
        if (!accepted) {
            QCOMPARE(adj.discountTexts[1], amount); // the field keeps what was typed
            return;
        }
        QCOMPARE(Money::halalas(*left), Money::halalas(due));
        QCOMPARE(adj.discountTexts[0], rateShown);
        QCOMPARE(adj.discountTexts[1], amount); // the field typed into is never rewritten
    }

    // Whatever is typed (a rate above 100 %, an amount above the sale), the
    // discount spread over the lines puts no line below zero and the sale
    // comes to its value less the discount to the halala.
    void typedDiscountNeverPassesTheLines()
    {
        const bool ok = rc::check("typed discount spread over lines", [] {
            const auto cents = *rc::gen::container<std::vector<int>>(*rc::gen::inRange(1, 6), rc::gen::inRange(1, 50000));
            const bool rate = *rc::gen::arbitrary<bool>();
            const int typed = *rc::gen::inRange(0, 30000);
            QList<LineInput> lines;
            qint64 gross = 0;
            for (const int c : cents) {
                lines.append(LineInput{c / 100.0, 1, TaxRates{}, 0});
                gross += c;
            }
            PaymentAdjustments adj;
            adj.discountType = rate ? DiscountType::rate : DiscountType::amount;
            adj.discountTexts[rate ? 0 : 1] = rate ? QString::number(typed / 100) : QString::number(typed / 100.0, 'f', 2);
            adj.applyTypedDiscount(gross / 100.0);
            RC_ASSERT(Money::halalas(adj.invoiceDiscount) <= gross);
            qint64 total = 0;
            for (const LinePricing &line : spreadInvoiceDiscount(lines, adj.invoiceDiscount, false)) {
                RC_ASSERT(Money::halalas(line.total) >= 0);
                RC_ASSERT(Money::halalas(line.total) <= Money::halalas(line.gross));
                total += Money::halalas(line.total);
            }
            RC_ASSERT(total == gross - Money::halalas(adj.invoiceDiscount));
        });
        QVERIFY(ok);
    }
};

QTEST_APPLESS_MAIN(TestPaymentAdjustments)
#include "tst_payment_adjustments.moc"
