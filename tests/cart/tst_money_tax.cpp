/*
 * Checks how amounts round to the halala and how taxes, priced lines and cart totals are built on
 * that rounding. Slots ending in _data fill tables of worked figures, and Qt Test runs the slot of
 * the same name once per row; other slots sweep ranges of amounts against a result computed
 * another way. The checks climb from one rounded amount, through the taxes of a price, to a line
 * and a cart's sums. Phase 2 rounding is passed as a plain flag, or read from a session the slots
 * share, which is cleared between runs.
 */
#include <QTest>

#include "core/pricing/line_pricing.h"
#include "core/pricing/money.h"
#include "core/pricing/price_formatter.h"
#include "core/pricing/tax_calculator.h"
#include "core/pricing/zatca.h"
#include "core/repository/init_data_repository.h"
#include "core/session/session.h"

#include <cmath>

namespace {
// Replaces the session's start-up data with a default Init that differs just in this flag, so
// anything set there earlier is gone.
void setPhase2(Session &session, bool on)
{
    Init init;
    init.zatcaPhase2 = on;
    session.setInit(init);
}

// Compared by exact equality, so a table row cannot use -1 as a real minimum.
constexpr double kAbsent = -1; // table marker for "no minimum"

// Exact comparison of doubles works here because the marker travels through the table unchanged,
// with no arithmetic on it.
std::optional<double> opt(double v)
{
    return v == kAbsent ? std::nullopt : std::optional<double>(v);
}

// The tolerance is absolute, so it also works where the expected figure is 0, and it is far
// smaller than a halala (0.01). A NaN on either side makes it false.
bool near(double a, double b)
{
    return std::fabs(a - b) < 1e-9;
}
} // namespace

class TestMoneyTax : public QObject
{
    Q_OBJECT
    Session session; // whose start-up data says whether phase 2 rounding applies

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, also when a check failed and
    // returned early, so a phase 2 flag set by one run cannot leak into the next.
    void cleanup() { session.setInit(std::nullopt); }

    // The text column catches what the number cannot: a minus sign left on zero, or missing
    // decimals.
    void decimalRounding_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("rounded");
        QTest::addColumn<QString>("text");
        // The double nearest 1.005 lies just below it, and times 100 it reads 100.49999999999999,
        // so plain rounding of the product would give 1.00.
        QTest::newRow("1.005") << 1.005 << 1.01 << "1.01";
        QTest::newRow("2.675") << 2.675 << 2.68 << "2.68";
        // 0.125 is exact in binary, a true tie: half away from zero gives 0.13 where half to even
        // would give 0.12. The next row mirrors it below zero.
        QTest::newRow("0.125") << 0.125 << 0.13 << "0.13";
        QTest::newRow("-0.125") << -0.125 << -0.13 << "-0.13";
        // Just short of the half: a correction generous enough to lift 1.005 must not lift this
        // one too.
        QTest::newRow("1.0049999") << 1.0049999 << 1.0 << "1.00";
        QTest::newRow("0.1+0.2") << 0.1 + 0.2 << 0.3 << "0.30";
        // Zero equals minus zero as a double, so the text is what shows that the sign was dropped.
        QTest::newRow("-0.004 is zero") << -0.004 << 0.0 << "0.00";
        QTest::newRow("whole") << 100.0 << 100.0 << "100.00";
        QTest::newRow("large") << 1234567.895 << 1234567.9 << "1234567.90";
        // The carry runs through both decimals into the whole part.
        QTest::newRow("99.995 carries") << 99.995 << 100.0 << "100.00";
    }
    // A typed amount is read to the halala by the same rounding; what is no
    // amount a till takes is refused (-1 halala: none).
    void typedAmounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("halalas");
        // The cast matters: Qt Test requires a value of exactly the column's type, and a plain 101
        // would be an int.
        QTest::newRow("1.005") << "1.005" << qint64(101);
        QTest::newRow("spaces") << " 12.5 " << qint64(1250);
        // A minus sign alone does not refuse the text: this amount comes to zero halalas and is
        // accepted, while -0.01 below is a whole halala under zero and is not.
        QTest::newRow("-0.004 is zero") << "-0.004" << qint64(0);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("not a number") << "12,5x" << qint64(-1);
        QTest::newRow("negative") << "-0.01" << qint64(-1);
        // One halala above a billion riyals.
        QTest::newRow("beyond a till") << "1000000000.01" << qint64(-1);
    }
    void typedAmounts()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, halalas);
        const std::optional<Money> read = Money::parse(typed);
        // -1 can stand for "nothing read" because negative amounts are refused, so no accepted
        // text yields it.
        QCOMPARE(read ? read->inHalalas() : -1, halalas);
    }

    void decimalRounding()
    {
        QFETCH(double, amount);
        QFETCH(double, rounded);
        QFETCH(QString, text);
        // QCOMPARE allows doubles a tiny relative difference, about one part in 10^12, far less
        // than the gap between a rounded and an unrounded amount in this table.
        QCOMPARE(Money::of(amount).toDouble(), rounded);
        QCOMPARE(Money::text2(amount), text);
        // Phase 2 rounds with the same rule; before phase 2 amounts stay as they are.
        QCOMPARE(Zatca::zatcaRound(amount, true), rounded);
        QCOMPARE(Zatca::zatcaRound(amount, false), amount);
        // The same rule again, now with the flag read from the session in its three states: on,
        // off and without start-up data.
        setPhase2(session, true);
        QCOMPARE(Zatca::zatcaRound(amount, session.zatcaPhase2()), rounded);
        setPhase2(session, false);
        QCOMPARE(Zatca::zatcaRound(amount, session.zatcaPhase2()), amount);
        session.setInit(std::nullopt); // no start-up data: no rounding
        QCOMPARE(Zatca::zatcaRound(amount, session.zatcaPhase2()), amount);
    }

    // Every amount of up to three decimals (and a few of four) rounds like
    // its written decimal text, halves away from zero.
    void roundingFollowsTheWrittenDecimals()
    {
        // Rounds by reading digits instead of calculating. The shortest text that reads back as
        // the same double is what a person would write: 1.005 gives "1.005", so 100 halalas from
        // "1" and "00", then one more for the third decimal 5.
        const auto reference = [](double x) {
            const QString text = QString::number(x, 'f', QLocale::FloatingPointShortest);
            const bool negative = text.startsWith('-');
            const QString digits = negative ? text.mid(1) : text;
            const qsizetype point = digits.indexOf('.');
            const QString whole = point < 0 ? digits : digits.left(point);
            const QString fraction = point < 0 ? QString() : digits.mid(point + 1);
            // The padding covers short fractions: 12.5 has "5", which becomes "500" and is cut to
            // "50", giving 1250; a whole number gets "00".
            qint64 cents = whole.toLongLong() * 100 + (fraction + "00").left(2).toLongLong();
            // The third decimal alone decides, since later digits cannot bring a 4 up to the half.
            // The sign was taken off before, so halves move away from zero on both sides.
            if (fraction.size() > 2 && fraction.at(2) >= '5')
                ++cents;
            return negative ? -cents : cents;
        };
        // Each thousandth from -300 to 300, so each tenth amount is a half halala.
        for (qint64 k = -300000; k <= 300000; ++k) {
            const double x = double(k) / 1000;
            QCOMPARE(Money::halalas(x), reference(x));
        }
        // All of these end in half a halala, where the error of binary storage shows: 9999000.005
        // must give 999900001.
        for (qint64 k = 9999000; k <= 10001000; ++k) { // around the fast path's limit
            const double x = double(k) + 0.005;
            QCOMPARE(Money::halalas(x), reference(x));
        }
        // Four decimals put amounts on both sides close to the half: 12345.0049 stays at 1234500
        // halalas, 12345.0050 goes up to 1234501.
        for (qint64 k = 0; k <= 200000; ++k) {
            const double x = double(k) / 10000 + 12345.0;
            QCOMPARE(Money::halalas(x), reference(x));
        }
    }

    void moneyComparesWholeHalalas()
    {
        // Proves the premise first: if the two doubles were equal, the next check would show
        // nothing about Money.
        QVERIFY(50.10 + 50.20 != 100.30); // the binary sum is off ...
        QCOMPARE(Money::of(50.10 + 50.20), Money::of(100.30)); // ... the money is not
        QCOMPARE(Money::halalas(1.005), 101);
        QCOMPARE(Money::halalas(-0.125), -13);
        QVERIFY(Money::of(10.0) < Money::of(10.01));
        // As doubles 0.1 + 0.2 is greater than 0.3; as money both are 30 halalas.
        QVERIFY(!(Money::of(0.1 + 0.2) > Money::of(0.3)));
        QVERIFY(Money::of(0.004).isZero());
        // Not a number becomes zero halalas, so it cannot spread through later sums.
        QCOMPARE(Money::halalas(std::nan("")), 0);
    }

    // Whole numbers are written without decimals, others with exactly two.
    void priceFormatter_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("3") << 3.0 << "3";
        QTest::newRow("0.5") << 0.5 << "0.50";
        QTest::newRow("1.239") << 1.239 << "1.24";
        QTest::newRow("1.005") << 1.005 << "1.01";
        QTest::newRow("0") << 0.0 << "0";
        QTest::newRow("-0") << -0.0 << "0";
        QTest::newRow("-2") << -2.0 << "-2";
        // Whether decimals are shown depends on the number before rounding: 2.999 is not whole, so
        // it keeps them although it rounds to 3.
        QTest::newRow("2.999") << 2.999 << "3.00";
        QTest::newRow("1e6") << 1e6 << "1000000";
    }
    void priceFormatter()
    {
        QFETCH(double, number);
        QFETCH(QString, text);
        QCOMPARE(PriceFormatter::format(number), text);
    }

    // The first eight columns are the input, the last five the expected breakdown. "tax" holds
    // just what is added on top of the price, "included" what is already inside it.
    void getTax_data()
    {
        QTest::addColumn<double>("r1");
        QTest::addColumn<double>("r2");
        QTest::addColumn<bool>("inc1");
        QTest::addColumn<bool>("inc2");
        QTest::addColumn<double>("min1");
        QTest::addColumn<double>("min2");
        QTest::addColumn<double>("price");
        QTest::addColumn<bool>("phase2");
        // expected: "tax", "price", "included_tax", "tax1", "tax2"
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("net");
        QTest::addColumn<double>("included");
        QTest::addColumn<double>("t1");
        QTest::addColumn<double>("t2");

        // 115 / 1.15 = 100 net, and the 15 inside the price counts as included, leaving nothing to
        // add on top.
        QTest::newRow("15 included") << 15.0 << 0.0 << true << false << kAbsent << kAbsent << 115.0 << true
                                     << 0.0 << 100.0 << 15.0 << 15.0 << 0.0;
        QTest::newRow("15 added") << 15.0 << 0.0 << false << false << kAbsent << kAbsent << 100.0 << true
                                  << 15.0 << 100.0 << 0.0 << 15.0 << 0.0;
        QTest::newRow("15+5 both included") << 15.0 << 5.0 << true << true << kAbsent << kAbsent << 120.0 << true
                                            << 0.0 << 100.0 << 20.0 << 15.0 << 5.0;
        // The tax on top is taken from the net, not from the shelf price: 115 / 1.15 = 100, and 10
        // % of that is 10, where 10 % of 115 would be 11.5. The next row swaps the two rates, so
        // neither slot may be treated specially.
        QTest::newRow("15 included, 10 added") << 15.0 << 10.0 << true << false << kAbsent << kAbsent << 115.0 << true
                                               << 10.0 << 100.0 << 15.0 << 15.0 << 10.0;
        QTest::newRow("10 added, 15 included") << 10.0 << 15.0 << false << true << kAbsent << kAbsent << 115.0 << true
                                               << 10.0 << 100.0 << 15.0 << 10.0 << 15.0;
        QTest::newRow("15+5 both added") << 15.0 << 5.0 << false << false << kAbsent << kAbsent << 100.0 << true
                                         << 20.0 << 100.0 << 0.0 << 15.0 << 5.0;
        // 15 % of 10 is 1.5, below the minimum of 2, so 2 is charged.
        QTest::newRow("added minimum wins") << 15.0 << 0.0 << false << false << 2.0 << kAbsent << 10.0 << true
                                            << 2.0 << 10.0 << 0.0 << 2.0 << 0.0;
        // The minimum raises the tax from 15 to 20 while the net stays 100, so net and included
        // tax together come to 120, above the price of 115.
        QTest::newRow("included minimum keeps net") << 15.0 << 0.0 << true << false << 20.0 << kAbsent << 115.0 << true
                                                    << 0.0 << 100.0 << 20.0 << 20.0 << 0.0;
        QTest::newRow("second minimum, both included") << 15.0 << 5.0 << true << true << kAbsent << 10.0 << 120.0 << true
                                                       << 0.0 << 100.0 << 25.0 << 15.0 << 10.0;
        QTest::newRow("minimum below tax ignored") << 15.0 << 5.0 << false << false << 1.0 << 0.4 << 100.0 << true
                                                   << 20.0 << 100.0 << 0.0 << 15.0 << 5.0;
        QTest::newRow("no rates, phase 2 off") << 0.0 << 0.0 << false << false << kAbsent << kAbsent << 10.005 << false
                                               << 0.0 << 10.005 << 0.0 << 0.0 << 0.0;
        QTest::newRow("no rates, phase 2 on") << 0.0 << 0.0 << false << false << kAbsent << kAbsent << 10.005 << true
                                              << 0.0 << 10.01 << 0.0 << 0.0 << 0.0;
        // Without phase 2 nothing is rounded here, so the expected figures are written as the
        // division itself.
        QTest::newRow("15 included, phase 2 off") << 15.0 << 0.0 << true << false << kAbsent << kAbsent << 100.0 << false
                                                  << 0.0 << 100 / 1.15 << 100 - 100 / 1.15 << 100 - 100 / 1.15 << 0.0;
        // 10 / 1.15 = 8.6956... becomes 8.70 and the tax 1.3043... becomes 1.30, which still add
        // up to 10.
        QTest::newRow("15 included 10, phase 2") << 15.0 << 0.0 << true << false << kAbsent << kAbsent << 10.0 << true
                                                 << 0.0 << 8.7 << 1.3 << 1.3 << 0.0;
    }
    void getTax()
    {
        QFETCH(double, r1);
        QFETCH(double, r2);
        QFETCH(bool, inc1);
        QFETCH(bool, inc2);
        QFETCH(double, min1);
        QFETCH(double, min2);
        QFETCH(double, price);
        QFETCH(bool, phase2);
        QFETCH(double, tax);
        QFETCH(double, net);
        QFETCH(double, included);
        QFETCH(double, t1);
        QFETCH(double, t2);

        const TaxRates rates{r1, r2, inc1, inc2, opt(min1), opt(min2)};
        // The leading :: is needed: inside the class the plain name finds this test slot, which
        // hides the free function.
        const TaxBreakdown b = ::getTax(rates, price, phase2);
        QVERIFY2(near(b.tax, tax), qPrintable(QString::number(b.tax, 'g', 17)));
        QVERIFY2(near(b.price, net), qPrintable(QString::number(b.price, 'g', 17)));
        QVERIFY2(near(b.includedTax, included), qPrintable(QString::number(b.includedTax, 'g', 17)));
        QVERIFY(near(b.tax1, t1));
        QVERIFY(near(b.tax2, t2));
        // Each of the two taxes is either added or included, so both ways of splitting the sum
        // must agree.
        QVERIFY(near(b.tax1 + b.tax2, b.tax + b.includedTax));
        if (phase2) // rounded figures are exact decimals
            QCOMPARE(Money::text2(b.price), Money::text2(net));

        // The order of the keys is checked too, not just their presence. It is not alphabetical,
        // so the Json type has to keep the order of insertion.
        const Json j = b.toJson();
        QStringList keys;
        for (auto it = j.begin(); it != j.end(); ++it)
            keys << QString::fromStdString(it.key());
        QCOMPARE(keys, QStringList({"tax", "price", "included_tax", "tax1", "tax2"}));
    }

    // Tax on top is the decimal product: 15 % of 4.10 is 0.615, a half
    // halala rounded away from zero (the binary 15 * 4.1 / 100 reads 0.61499...).
    void taxOnTopIsTheDecimalProduct_data()
    {
        QTest::addColumn<bool>("phase2");
        QTest::newRow("phase 2 off") << false;
        QTest::newRow("phase 2 on") << true;
    }
    void taxOnTopIsTheDecimalProduct()
    {
        QFETCH(bool, phase2);
        const TaxRates rates{15.0, 0.0, false, false, std::nullopt, std::nullopt};
        QCOMPARE(Money::halalas(::getTax(rates, 4.10, phase2).tax), 62);
        // The same price through a whole line: 410 halalas plus 62 of tax make 472.
        const LinePricing line = priceLine(LineInput{4.10, 1, rates, 0}, phase2);
        QCOMPARE(line.tax.inHalalas(), 62);
        QCOMPARE(line.total.inHalalas(), 472);
        QCOMPARE(Money::percentOf(15, 4.1), 0.615);
        QCOMPARE(Money::percentOf(2.5, 1000000), 25000.0);
    }

    // Any price in thousandths, of either sign, gives the double nearest the
    // exact product (rate and k thousandths: rate x k / 10^8, one rounding);
    // amounts with more digits than an exact product holds give the binary
    // product.
    void percentOfIsTheNearestDoubleToTheDecimalProduct()
    {
        // Each rate stands beside itself in thousandths, so the expected value can be computed in
        // whole numbers.
        const std::pair<double, qint64> rates[] = {{0, 0}, {2.5, 2500}, {5, 5000}, {14.975, 14975}, {15, 15000}};
        for (const auto &[rate, rateThousandths] : rates) {
            // 31 shares no factor with 10, so the steps run through all final digits without
            // visiting each thousandth.
            for (qint64 k = -20000; k <= 2000000; k += 31) {
                const double amount = double(k) / 1000;
                // The integer product stays below 2^53 (at most 15000 x 2000000 = 3 x 10^10) and
                // converts exactly, leaving the division as the sole rounding. For 15 % of 11:
                // 15000 x 11000 / 10^8 = 1.65.
                const double expected = double(rateThousandths * k) / 1e8;
                const double got = Money::percentOf(rate, amount);
                // Compared with ==, since the claim is the nearest double, not merely a close one.
                QVERIFY2(got == expected, qPrintable(QStringLiteral("%1 %% of %2: %3, not %4")
                                                         .arg(rate)
                                                         .arg(amount, 0, 'g', 17)
                                                         .arg(got, 0, 'g', 17)
                                                         .arg(expected, 0, 'g', 17)));
            }
        }
        QVERIFY(Money::percentOf(15, 1e-8) == 15 / 1e10);                // "0.00000001": nine digits
        QVERIFY(Money::percentOf(15, 99999999.9) == 14999999985 / 1e3);  // nine digits
        QVERIFY(Money::percentOf(15, -0.07) == -105 / 1e4);
        // More than nine digits each, counted as above, so the plain binary expression is expected
        // bit for bit, multiplication first. For 5e-324, the smallest double, it comes to 0.
        const double binary[] = {0.1 + 0.2, 1e-9, 5e-324, 123456789.25, 1e300};
        for (const double amount : binary)
            QVERIFY(Money::percentOf(15, amount) == 15 * amount / 100);
    }

    void sessionFlagDrivesGetTax()
    {
        const TaxRates none;
        // Relies on cleanup having left the session without start-up data, which means no
        // rounding.
        QCOMPARE(::getTax(none, 10.005, session.zatcaPhase2()).price, 10.005);
        setPhase2(session, true);
        QCOMPARE(::getTax(none, 10.005, session.zatcaPhase2()).price, 10.01);
    }

    // A discount lowers the taxable base; the tax is that of the discounted
    // price; net - discount + tax = total; gross is before discounts.
    void linePricing_data()
    {
        // The discount column is per unit, while net, lineDiscount, tax, total and gross are for
        // the whole line.
        QTest::addColumn<double>("r1");
        QTest::addColumn<double>("r2");
        QTest::addColumn<bool>("inc1");
        QTest::addColumn<bool>("inc2");
        QTest::addColumn<double>("min1");
        QTest::addColumn<double>("unit");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("discount");
        QTest::addColumn<bool>("phase2");
        QTest::addColumn<double>("net");
        QTest::addColumn<double>("lineDiscount");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("gross");

        // 2 x 100 = 200, less 2 x 10 = 20, leaves 180; 15 % of it is 27, total 207. Gross keeps
        // the tax of the undiscounted 200: 230.
        QTest::newRow("added, 10% off") << 15.0 << 0.0 << false << false << kAbsent << 100.0 << 2.0 << 10.0 << true
                                        << 200.0 << 20.0 << 27.0 << 207.0 << 230.0;
        // The 11.5 comes off the price with tax in: 103.5 / 1.15 = 90 net. The discount is
        // therefore reported as 10, the drop in the net, and the other 1.5 shows as lower tax.
        QTest::newRow("included, 10% off") << 15.0 << 0.0 << true << false << kAbsent << 115.0 << 1.0 << 11.5 << true
                                           << 100.0 << 10.0 << 13.5 << 103.5 << 115.0;
        QTest::newRow("included + added, 10% off") << 15.0 << 10.0 << true << false << kAbsent << 115.0 << 1.0 << 11.5 << true
                                                   << 100.0 << 10.0 << 22.5 << 112.5 << 125.0;
        QTest::newRow("added + included, 10% off") << 10.0 << 15.0 << false << true << kAbsent << 115.0 << 1.0 << 11.5 << true
                                                   << 100.0 << 10.0 << 22.5 << 112.5 << 125.0;
        QTest::newRow("both included, 10% off") << 15.0 << 5.0 << true << true << kAbsent << 120.0 << 1.0 << 12.0 << true
                                                << 100.0 << 10.0 << 18.0 << 108.0 << 120.0;
        QTest::newRow("both added, 10% off, 3") << 15.0 << 5.0 << false << false << kAbsent << 100.0 << 3.0 << 10.0 << true
                                                << 300.0 << 30.0 << 54.0 << 324.0 << 360.0;
        // The minimum is applied after the discount: 15 % of the remaining 5 is 0.75, so 2 is
        // charged and the total is 7.
        QTest::newRow("minimum on discounted base") << 15.0 << 0.0 << false << false << 2.0 << 10.0 << 1.0 << 5.0 << true
                                                    << 10.0 << 5.0 << 2.0 << 7.0 << 12.0;
        QTest::newRow("no discount, included") << 15.0 << 0.0 << true << false << kAbsent << 115.0 << 2.0 << 0.0 << true
                                               << 200.0 << 0.0 << 30.0 << 230.0 << 230.0;
        // 15 off a price of 10 takes just 10, so the total stops at zero.
        QTest::newRow("discount above price is capped") << 0.0 << 0.0 << false << false << kAbsent << 10.0 << 1.0 << 15.0 << true
                                                        << 10.0 << 10.0 << 0.0 << 0.0 << 10.0;
        QTest::newRow("negative discount ignored") << 15.0 << 0.0 << false << false << kAbsent << 10.0 << 1.0 << -3.0 << true
                                                   << 10.0 << 0.0 << 1.5 << 11.5 << 11.5;
        // 3.33 x 0.75 = 2.4975 gives 2.50, and the tax of 0.375 gives 0.38.
        QTest::newRow("weighed line rounds per line") << 15.0 << 0.0 << false << false << kAbsent << 3.33 << 0.75 << 0.0 << true
                                                      << 2.5 << 0.0 << 0.38 << 2.88 << 2.88;
    }
    void linePricing()
    {
        QFETCH(double, r1);
        QFETCH(double, r2);
        QFETCH(bool, inc1);
        QFETCH(bool, inc2);
        QFETCH(double, min1);
        QFETCH(double, unit);
        QFETCH(double, qty);
        QFETCH(double, discount);
        QFETCH(bool, phase2);
        QFETCH(double, net);
        QFETCH(double, lineDiscount);
        QFETCH(double, tax);
        QFETCH(double, total);
        QFETCH(double, gross);

        const LineInput in{unit, qty, TaxRates{r1, r2, inc1, inc2, opt(min1), {}}, discount};
        const LinePricing p = priceLine(in, phase2);
        QCOMPARE(p.net.text(), Money::text2(net));
        QCOMPARE(p.discount.text(), Money::text2(lineDiscount));
        QCOMPARE(p.tax.text(), Money::text2(tax));
        QCOMPARE(p.total.text(), Money::text2(total));
        QCOMPARE(p.gross.text(), Money::text2(gross));
        // These compare Money, so they must hold to the halala. The total is made of the line's
        // own rounded figures, and a receipt adds up as printed.
        QCOMPARE(p.tax, p.addedTax + p.includedTax);
        QCOMPARE(p.tax, p.tax1 + p.tax2);
        QCOMPARE(p.total, p.net - p.discount + p.tax);
    }

    void cartTotalsAreSumsOfLines()
    {
        // The three lines repeat rows of the linePricing table, so the sums can be checked by
        // hand: tax 27.00 + 13.50 + 0.38 = 40.88.
        CartTotals totals;
        const LinePricing a = priceLine({100, 2, TaxRates{15, 0, false, false, {}, {}}, 10}, true);
        const LinePricing b = priceLine({115, 1, TaxRates{15, 0, true, false, {}, {}}, 11.5}, true);
        const LinePricing c = priceLine({3.33, 0.75, TaxRates{15, 0, false, false, {}, {}}, 0}, true);
        for (const auto &line : {a, b, c})
            totals.add(line);
        QCOMPARE(totals.subTotal.text(), QStringLiteral("302.50"));
        QCOMPARE(totals.discount.text(), QStringLiteral("30.00"));
        QCOMPARE(totals.tax.text(), QStringLiteral("40.88"));
        QCOMPARE(totals.total.text(), QStringLiteral("313.38"));
        QCOMPARE(totals.grossTotal.text(), QStringLiteral("347.88"));
        QCOMPARE(totals.total.text(), (totals.subTotal - totals.discount + totals.tax).text());
        QCOMPARE(totals.tax, a.tax + b.tax + c.tax);
    }

    // Without phase 2 the unit's figures keep their precision and the line
    // is rounded once, to whole halalas that add up.
    void phase2OffRoundsTheLineOnce()
    {
        // 100 / 1.15 = 86.9565...: the unit's tax keeps its full 13.0434..., while the line shows
        // 86.96 and 13.04, which make 100.00 again.
        const LinePricing p = priceLine({100, 1, TaxRates{15, 0, true, false, {}, {}}, 0}, false);
        QVERIFY(near(p.listTaxes.tax1, 100 - 100 / 1.15));
        QCOMPARE(p.tax, Money::of(13.04));
        QCOMPARE(p.net + p.tax, p.total);
        QCOMPARE(p.tax.text(), QStringLiteral("13.04"));
        QCOMPARE(p.net.text(), QStringLiteral("86.96"));
        QCOMPARE(p.total.text(), QStringLiteral("100.00"));
    }
};

// Runs without a GUI application. The .moc include below is needed because the Q_OBJECT class is
// defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestMoneyTax)
#include "tst_money_tax.moc"
