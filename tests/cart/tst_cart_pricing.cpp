// The one line computation of a cart: an invoice-wide discount spread over
// the lines exactly to the halala, the lines' own discounts rounded once per
// line, and a parked cart priced as the live one (store offers included).
#include <QTest>

#include "core/pricing/cart_pricing.h"
#include "core/pricing/invoice_discount.h"
#include "core/pricing/money.h"
#include "core/model/invoice.h"
#include "core/model/invoice/pending_invoice.h"
#include "core/model/tables/order.h"
#include "core/repository/init_data_repository.h"

namespace {

TaxRates vat(bool included)
{
    return TaxRates{15, 0, included, false, {}, {}};
}

qint64 sum(const QList<LinePricing> &lines, Money LinePricing::*field)
{
    Money s;
    for (const LinePricing &line : lines)
        s += line.*field;
    return s.inHalalas();
}

Product product(qint64 id, double price, qint64 category)
{
    Product p;
    p.id = id;
    p.oPrice = price;
    p.taxRate = 15;
    p.taxType = false;
    p.taxNum = 1;
    Category c;
    c.id = category;
    p.categories = {c};
    return p;
}

Offer rateOffer(double rate, const QString &category)
{
    Offer offer;
    offer.discount = rate;
    offer.discountType = QStringLiteral("rate");
    Attribute scope;
    scope.cats = {category};
    offer.attribute = scope;
    return offer;
}

} // namespace

class TestCartPricing : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Carts measured at the counter: the customer pays the lines' value less
    // the discount typed, to the halala, whatever the quantity.
    void measuredCarts_data()
    {
        QTest::addColumn<double>("unit");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<bool>("included");
        QTest::addColumn<double>("discount");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("total");

        QTest::newRow("0.50 + 15 % x 250, 25.00 off") << 0.50 << 250.0 << false << 25.0 << "145.00" << "120.00";
        QTest::newRow("0.99 + 15 % x 13, 5.00 off") << 0.99 << 13.0 << false << 5.0 << "14.82" << "9.82";
        QTest::newRow("3.75 tax in x 12, 4.50 off") << 3.75 << 12.0 << true << 4.5 << "45.00" << "40.50";
    }
    void measuredCarts()
    {
        QFETCH(double, unit);
        QFETCH(double, quantity);
        QFETCH(bool, included);
        QFETCH(double, discount);
        QFETCH(QString, value);
        QFETCH(QString, total);

        const QList<LinePricing> lines = spreadInvoiceDiscount({LineInput{unit, quantity, vat(included), 0}}, Money::of(discount), true);
        QCOMPARE(lines[0].gross.text(), value);
        QCOMPARE(lines[0].total.text(), total);
        QCOMPARE((lines[0].net - lines[0].discount + lines[0].tax).inHalalas(), lines[0].total.inHalalas());
        // The per-unit figures a record carries are derived from the line,
        // and multiplied back they give the line again.
        QCOMPARE(Money::halalas(lines[0].soldTaxes.price * quantity), lines[0].taxable().inHalalas());
        QCOMPARE(Money::halalas(lines[0].soldTaxes.tax1 * quantity), lines[0].tax1.inHalalas());
    }

    // Shares in proportion to the lines' value, none above its line, the
    // remainder on the last line with room: they add up to the discount.
    void spreadingIsExact_data()
    {
        QTest::addColumn<QList<double>>("units");
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<double>("discount");
        QTest::addColumn<QList<qint64>>("shares");

        QTest::newRow("three equal lines, 1.00") << QList<double>{1, 1, 1} << QList<double>{1, 1, 1} << 1.0
                                                << QList<qint64>{33, 33, 34};
        QTest::newRow("weighed and counted") << QList<double>{9.99, 4.25} << QList<double>{0.733, 7} << 3.33
                                             << QList<qint64>{65, 268};
        QTest::newRow("a last line too small for the remainder") << QList<double>{0.33, 0.33, 0.01} << QList<double>{1, 1, 1}
                                                                  << 0.66 << QList<qint64>{32, 33, 1};
        QTest::newRow("more than the sale: all of it") << QList<double>{2, 3} << QList<double>{1, 1} << 9.0
                                                       << QList<qint64>{200, 300};
        QTest::newRow("a free line takes nothing") << QList<double>{0, 5} << QList<double>{4, 1} << 1.0
                                                   << QList<qint64>{0, 100};
    }
    void spreadingIsExact()
    {
        QFETCH(QList<double>, units);
        QFETCH(QList<double>, quantities);
        QFETCH(double, discount);
        QFETCH(QList<qint64>, shares);

        QList<LineInput> input;
        for (qsizetype i = 0; i < units.size(); ++i)
            input.append(LineInput{units[i], quantities[i], TaxRates{}, 0});
        const QList<LinePricing> lines = spreadInvoiceDiscount(input, Money::of(discount), false);
        QList<qint64> given;
        for (const LinePricing &line : lines) {
            given << line.gross.inHalalas() - line.total.inHalalas();
            QVERIFY(line.total.inHalalas() >= 0);
        }
        QCOMPARE(given, shares);
    }

    // A line's own discount is the rate of the line, rounded once: 10 % of
    // 0.99 x 13 is 1.29, not 13 x 0.10.
    void lineDiscountIsRoundedOncePerLine()
    {
        const LinePricing line = priceLine(LineInput{0.99, 13, TaxRates{}, 0.099}, true);
        QCOMPARE(line.discount.text(), QStringLiteral("1.29"));
        QCOMPARE(line.total.text(), QStringLiteral("11.58"));
    }

    // A customer's discount lowers the price as sold (the gross where the tax
    // is in the price, the net where it is added) and the lowered price is
    // rounded once, half away from zero; the tax is that of the lowered price.
    // Sara Alqahtani, 5 % in the seed's customers.
    void customerDiscountLowersThePriceAsSold_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<bool>("included");
        QTest::addColumn<double>("count");
        QTest::addColumn<QString>("subTotal");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("total");
        // 2.50 x 0.95 = 2.375, sold at 2.38 (not 2.50 - 0.13 = 2.37). Net
        // 2.50 - 0.33 = 2.17; sold 2.38 - 0.31 (2.38 x 15 / 115 = 0.3104) = 2.07.
        QTest::newRow("2.50, tax in") << 2.50 << true << 1.0 << "2.17" << "0.10" << "0.31" << "2.38";
        // Four of them: 10.00 x 0.95 = 9.50; 9.50 x 15 / 115 = 1.239 -> 1.24.
        QTest::newRow("2.50, tax in, x 4") << 2.50 << true << 4.0 << "8.68" << "0.42" << "1.24" << "9.50";
        // The seed's Fresh Tomatoes, 6.50 x 3 = 19.50 x 0.95 = 18.525 -> 18.53;
        // tax 18.53 x 15 / 115 = 2.417 -> 2.42, net 16.11. Undiscounted: tax
        // 0.85 a unit (6.50 x 15 / 115 = 0.848), net 19.50 - 2.55 = 16.95.
        QTest::newRow("6.50, tax in, x 3") << 6.50 << true << 3.0 << "16.95" << "0.84" << "2.42" << "18.53";
        // Tax on top: 2.50 x 0.95 = 2.375 -> 2.38 net, tax 0.357 -> 0.36.
        QTest::newRow("2.50, tax added") << 2.50 << false << 1.0 << "2.50" << "0.12" << "0.36" << "2.74";
    }
    void customerDiscountLowersThePriceAsSold()
    {
        QFETCH(double, price);
        QFETCH(bool, included);
        QFETCH(double, count);
        Init init;
        init.zatcaPhase2 = true;
        Customer sara;
        sara.id = 3;
        sara.discount = 5;
        Product item = product(1, price, 9);
        item.taxType = included;
        const QList<LinePricing> lines = CartPricing::ofStore(init, sara).price({item}, {count});
        QCOMPARE(lines.size(), 1);
        QTEST(lines[0].net.text(), "subTotal");
        QTEST(lines[0].discount.text(), "discount");
        QTEST(lines[0].tax.text(), "tax");
        QTEST(lines[0].total.text(), "total");
    }

    // 10 % typed is stored as 10 % whatever the taxes; 4.50 off 45.00 is 10 %.
    void discountRateIsTheShareOfTheValue()
    {
        QCOMPARE(CartPricing::discountRate(spreadInvoiceDiscount({LineInput{100, 1, vat(false), 0}}, Money::of(11.5), true)), 10.0);
        QCOMPARE(CartPricing::discountRate(spreadInvoiceDiscount({LineInput{3.75, 12, vat(true), 0}}, Money::of(4.5), true)), 10.0);
        QCOMPARE(CartPricing::discountRate({priceLine(LineInput{10, 1, TaxRates{}, 0}, true)}), 0.0);
    }

    // An 8.00 coffee under a 10 % store offer: parked, posted as a sale or
    // put on its table, it is 7.20 + VAT as in the cart, not 8.00 + VAT.
    void parkedCartsApplyStoreOffers()
    {
        Init init;
        init.zatcaPhase2 = true;
        init.offersStore = QList<Offer>{rateOffer(10, QStringLiteral("5"))};

        PendingInvoice parked;
        Customer nobody;
        nobody.id = 1;
        parked.customer = nobody;
        parked.products = {product(1, 8, 5), product(2, 10, 6)};
        parked.counters = {1, 2};
        parked.date = QStringLiteral("2026-12-14 10:30:00.000000");

        const QList<LinePricing> live = CartPricing::ofStore(init, nobody).price(parked.products, parked.counters);
        QCOMPARE(live[0].taxable().text(), QStringLiteral("7.20"));
        const Invoice sale = parked.toInv(init, std::nullopt);
        QCOMPARE(sale.total->inHalalas(), sum(live, &LinePricing::total));
        QCOMPARE(sale.total->text(), QStringLiteral("31.28")); // 8.28 + 23.00
        QCOMPARE(sale.discount->amount().text(), QStringLiteral("0.80"));
        const Order order = parked.toOrder(init);
        QCOMPARE(Money::halalas(order.total->value()), sale.total->inHalalas());
        QCOMPARE(Money::halalas(order.discount->value()), 80);
    }
};

QTEST_GUILESS_MAIN(TestCartPricing)
#include "tst_cart_pricing.moc"
