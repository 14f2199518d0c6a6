// Money never overflows: its sums are exact while they fit 64 bits of
// halalas and stop at the nearest bound beyond (never wrapping round to the
// other sign, which showed a total due of -92,233,720,368,547,760.00); an
// amount as a double of any size becomes a Money without undefined steps;
// amounts beyond what a till takes are refused where they enter; and any
// cart of lines within those bounds prices without coming near the bound.
#include <rapidcheck.h>

#include <QTest>
#include <cmath>
#include <limits>

#include "core/model/product.h"
#include "core/pricing/input_bounds.h"
#include "core/pricing/line_pricing.h"
#include "core/pricing/money.h"
#include "core/pricing/payment_adjustments.h"

namespace {

constexpr qint64 kMost = std::numeric_limits<qint64>::max();
constexpr qint64 kLeast = std::numeric_limits<qint64>::min();

// The exact result, or the bound it went past.
qint64 bounded(__int128 exact)
{
    if (exact > kMost)
        return kMost;
    if (exact < kLeast)
        return kLeast;
    return qint64(exact);
}

// Halalas anywhere in 64 bits, often near the ends.
rc::Gen<qint64> halalas()
{
    return rc::gen::oneOf(rc::gen::arbitrary<qint64>(), rc::gen::inRange<qint64>(kMost - 1000, kMost),
                          rc::gen::inRange<qint64>(kLeast, kLeast + 1000),
                          rc::gen::inRange<qint64>(-100000000000, 100000000000));
}

// A line within what a till takes: up to a billion riyals a unit, up to a
// million units (in thousandths), both rates anywhere in 0..100.
rc::Gen<LineInput> lineWithinBounds()
{
    return rc::gen::exec([] {
        LineInput l;
        l.unitPrice = *rc::gen::inRange<qint64>(0, qint64(InputBounds::maxAmount) * 100 + 1) / 100.0;
        l.quantity = *rc::gen::inRange<qint64>(1, qint64(InputBounds::maxCount) * 1000 + 1) / 1000.0;
        l.rates.rate1 = double(*rc::gen::inRange<qint64>(0, InputBounds::maxTaxRate + 1));
        l.rates.rate2 = double(*rc::gen::inRange<qint64>(0, InputBounds::maxTaxRate + 1));
        l.rates.included1 = *rc::gen::arbitrary<bool>();
        l.rates.included2 = *rc::gen::arbitrary<bool>();
        if (*rc::gen::arbitrary<bool>())
            l.rates.minimum1 = *rc::gen::inRange<qint64>(0, qint64(InputBounds::maxAmount) * 100 + 1) / 100.0;
        if (*rc::gen::arbitrary<bool>())
            l.discountPerUnit = *rc::gen::inRange<qint64>(0, qint64(InputBounds::maxAmount) * 100 + 1) / 100.0;
        return l;
    });
}

} // namespace

class TestMoneyBounds : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sumsAreExactOrStopAtTheBound()
    {
        QVERIFY(rc::check("a + b, a - b, -a, += and -=", [] {
            const qint64 a = *halalas();
            const qint64 b = *halalas();
            const Money x = Money::fromHalalas(a);
            const Money y = Money::fromHalalas(b);
            RC_ASSERT((x + y).inHalalas() == bounded(__int128(a) + b));
            RC_ASSERT((x - y).inHalalas() == bounded(__int128(a) - b));
            RC_ASSERT((-x).inHalalas() == bounded(-__int128(a)));
            Money z = x;
            z += y;
            RC_ASSERT(z.inHalalas() == bounded(__int128(a) + b));
            z = x;
            z -= y;
            RC_ASSERT(z.inHalalas() == bounded(__int128(a) - b));
        }));
    }

    void anyDoubleBecomesAMoney()
    {
        QVERIFY(rc::check("Money::of of any double", [] {
            const double amount = *rc::gen::oneOf(
                rc::gen::arbitrary<double>(),
                rc::gen::map(rc::gen::inRange(-400, 400), [](int e) { return std::pow(10.0, e / 20.0); }),
                rc::gen::map(rc::gen::inRange(-400, 400), [](int e) { return -std::pow(10.0, e / 20.0); }),
                rc::gen::element(std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN(), 9.2233720368547758e16, -9.2233720368547758e16));
            const qint64 h = Money::of(amount).inHalalas();
            if (!std::isfinite(amount)) {
                RC_ASSERT(h == 0);
            } else if (std::fabs(amount) * 100 >= 9223372036854775808.0) {
                RC_ASSERT(h == (amount > 0 ? kMost : kLeast));
            } else {
                RC_ASSERT(std::fabs(double(h) - amount * 100) <= 0.5 + std::fabs(amount) * 1e-13);
            }
        }));
    }

    void amountsBeyondATillAreRefusedWhereTheyEnter()
    {
        QVERIFY(rc::check("a typed amount and a back-office price beyond a billion", [] {
            const double magnitude = *rc::gen::oneOf(
                rc::gen::map(rc::gen::inRange<qint64>(1, 1000000000), [](qint64 c) { return 1e9 + c / 100.0; }),
                rc::gen::map(rc::gen::inRange(91, 300), [](int e) { return std::pow(10.0, e / 10.0); }));
            const double amount = *rc::gen::arbitrary<bool>() ? magnitude : -magnitude;
            RC_ASSERT(!InputBounds::amount(amount));
            RC_ASSERT(!PaymentAdjustments::amountOf(QString::number(amount, 'g', 17)));
            Json j = Json::parse(R"({"id": 1, "price": 5, "ar_name": "x"})");
            j[*rc::gen::element("price", "tax_minimum_1", "wholesale_price")] = amount;
            RC_ASSERT_THROWS_AS(Product::fromJson(j), DataFormatError);
        }));
    }

    void cartsWithinBoundsNeverReachTheBound()
    {
        QVERIFY(rc::check("priced lines and their sums", [] {
            const auto cart = *rc::gen::resize(40, rc::gen::container<QList<LineInput>>(lineWithinBounds()));
            const bool phase2 = *rc::gen::arbitrary<bool>();
            CartTotals sum;
            for (const LineInput &l : cart) {
                const LinePricing line = priceLine(l, phase2);
                // Three times the largest line: the price, and each rate at most all of it again.
                RC_ASSERT(std::fabs(line.total.toDouble()) <= 3 * InputBounds::maxAmount * InputBounds::maxCount);
                sum.add(line);
            }
            RC_ASSERT(std::fabs(sum.total.toDouble()) < 9.2e16);
            RC_ASSERT(sum.total.inHalalas() < kMost);
        }));
    }
};

QTEST_GUILESS_MAIN(TestMoneyBounds)
#include "tst_money_bounds.moc"
