// The rules of the pay dialog's discount and points, on the plain value
// class alone, and checkout's refusals over a snapshot of the pay state: no
// holder, no event loop.
#include <QTest>
#include <functional>
#include <rapidcheck.h>

#include "core/cubit/home/invoice/checkout_refusals.h"
#include "core/cubit/home/invoice/pay_snapshot.h"
#include "core/pricing/invoice_discount.h"
#include "core/pricing/money.h"
#include "core/pricing/payment_adjustments.h"

namespace {

using Edit = std::function<void(PaySnapshot &)>;

// Makes a payment row as if the text had been typed into it. For "abc" typed is true but the
// amount keeps its default, which lets checkout tell unreadable text from an empty field. Pass
// std::nullopt for a row without a payment method.
PaySnapshotRow row(const char *typed, std::optional<qint64> methodId = CheckoutRules::cashMethodId)
{
    PaySnapshotRow r;
    // Blank text counts as not typed; "0" counts as typed.
    r.typed = QString::fromLatin1(typed).trimmed().size() > 0;
    if (const auto amount = Money::parse(QString::fromLatin1(typed)))
        r.amount = *amount;
    r.methodId = methodId;
    return r;
}

// A sale of one line of 100.00 paid in cash, then what the row changes.
PaySnapshot saleOf100(const Edit &edit)
{
    PaySnapshot s;
    // One default product is enough to get past the check for an empty cart.
    s.products = {Product{}};
    s.total = Money::of(100.00);
    // Equal to total, so the changed-cart refusal stays out of the way unless an edit alters one
    // of them.
    s.totalShown = Money::of(100.00);
    s.rows = {row("100.00")};
    // Calling an empty std::function throws, and the "paid exactly" row passes one.
    if (edit)
        edit(s);
    return s;
}

// The order cash, card, received is what quick pay is read by. The received row has no method
// because it is not a payment itself.
void quick(PaySnapshot &s, const char *cash, const char *card, const char *received)
{
    s.quickPay = true;
    s.rows = {row(cash), row(card, CheckoutRules::madaMethodId), row(received, std::nullopt)};
}

} // namespace

// Lets a test table carry a function as a column. The macro has to stand at global scope and
// before the first addColumn<Edit>.
Q_DECLARE_METATYPE(Edit)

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
        // 33.333 points at 0.3 are 9.9999, which rounds to 10.00, well within the 50.00 balance.
        adj.valuePoints(0.3, Money::fromHalalas(5000));
        QCOMPARE(adj.loyaltyValue.toDouble(), 10.00);
        // 1000 halalas are exactly what the points are worth, so the typed 33.333 comes back
        // instead of 10.00 / 0.3 rounded to 33.33.
        QCOMPARE(adj.pointsPaid(1000, 0.3), 33.333);

        adj.dropPoints();
        QCOMPARE(adj.loyaltyValue.toDouble(), 0.0);
        // With the points dropped, the count is worked out from the money: 10.00 / 0.3 gives
        // 33.33.
        QCOMPARE(adj.pointsPaid(1000, 0.3), 33.33);
        // A rate of zero yields no points rather than a division by zero.
        QCOMPARE(adj.pointsPaid(1000, 0.0), 0.0);

        adj.points = QStringLiteral("500");
        // 500 points would be worth 150.00, so the 42.10 balance caps them.
        adj.valuePoints(0.3, Money::fromHalalas(4210));
        QCOMPARE(adj.loyaltyValue.toDouble(), 42.10);

        adj.discountType = DiscountType::amount;
        adj.discountTexts[1] = QStringLiteral("5");
        // Applying a discount of 5 on 80.00 is what empties the points text.
        adj.applyTypedDiscount(Money::fromHalalas(8000));
        QVERIFY(adj.points.isEmpty());
    }

    // The pay dialog's discount field shows what was typed, keystroke by
    // keystroke ("", "0", "0.", "0.4", "0.40"): it never fills itself in.
    void typedDiscountIsNeverRewritten()
    {
        for (const DiscountType type : {DiscountType::rate, DiscountType::amount}) {
            // Index 0 of discountTexts is the rate field and index 1 the amount field.
            const int typed = type == DiscountType::rate ? 0 : 1;
            // One object per type lives through the whole sequence, so the state left by one
            // keystroke is there for the next.
            PaymentAdjustments adj;
            adj.discountType = type;
            // The closing empty text checks that clearing the field after a 0.40 discount leaves
            // it empty.
            for (const QString &text : {QString(), QStringLiteral("0"), QStringLiteral("0."), QStringLiteral("0.4"),
                                        QStringLiteral("0.40"), QString()}) {
                adj.discountTexts[typed] = text;
                adj.applyTypedDiscount(Money::fromHalalas(8000));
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
        // What the rate field holds after an accepted discount. The refused rows leave due and
        // rateShown at fillers that are not compared.
        QTest::addColumn<QString>("rateShown");
        // 100.00 less 12.50 is 87.50; taking the 50 % would give another result. The rate text
        // ends up cleared.
        QTest::newRow("money, rate ignored") << "50" << "12.5" << true << 87.50 << "";
        QTest::newRow("all of it") << "" << "100.00" << true << 0.0 << "";
        QTest::newRow("more than owed") << "" << "100.01" << false << 0.0 << "";
        QTest::newRow("not a number") << "" << "ten" << false << 0.0 << "";
        // No amount means no discount, so the full 100.00 stays due although the rate field said
        // 7, and that field then reads "0".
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
        // An empty optional means the discount was refused; a due of 0.00 is a valid answer and
        // must not be mistaken for it.
        const std::optional<Money> left = adj.creditDue(Money::fromHalalas(10000));
        QCOMPARE(left.has_value(), accepted);
        if (!accepted) {
            QCOMPARE(adj.discountTexts[1], amount); // the field keeps what was typed
            return;
        }
        // Compared as whole halalas to keep floating point out of the check.
        QCOMPARE(left->inHalalas(), Money::halalas(due));
        QCOMPARE(adj.discountTexts[0], rateShown);
        QCOMPARE(adj.discountTexts[1], amount); // the field typed into is never rewritten
    }

    // Whatever is typed (a rate above 100 %, an amount above the sale), the
    // discount spread over the lines puts no line below zero and the sale
    // comes to its value less the discount to the halala.
    void typedDiscountNeverPassesTheLines()
    {
        // RC_ASSERT is used inside the property so that RapidCheck can catch a failure and shrink
        // the case; the outcome reaches Qt Test through the returned bool.
        const bool ok = rc::check("typed discount spread over lines", [] {
            // The upper bound of inRange is exclusive: 1 to 5 lines of 0.01 to 499.99 each.
            const auto cents = *rc::gen::container<std::vector<int>>(*rc::gen::inRange(1, 6), rc::gen::inRange(1, 50000));
            const bool rate = *rc::gen::arbitrary<bool>();
            // Read as 0 to 299 % for a rate and 0.00 to 299.99 for an amount, so both kinds often
            // exceed the sale.
            const int typed = *rc::gen::inRange(0, 30000);
            QList<LineInput> lines;
            qint64 gross = 0;
            for (const int c : cents) {
                lines.append(LineInput{c / 100.0, 1, TaxRates{}, 0});
                // Summed in integers, which makes the exact comparison at the end possible.
                gross += c;
            }
            PaymentAdjustments adj;
            adj.discountType = rate ? DiscountType::rate : DiscountType::amount;
            adj.discountTexts[rate ? 0 : 1] = rate ? QString::number(typed / 100) : QString::number(typed / 100.0, 'f', 2);
            adj.applyTypedDiscount(Money::fromHalalas(gross));
            // A sale of 0.01 with 299.99 typed may be discounted by 0.01 at most.
            RC_ASSERT(adj.invoiceDiscount.inHalalas() <= gross);
            qint64 total = 0;
            for (const LinePricing &line : spreadInvoiceDiscount(lines, adj.invoiceDiscount, false)) {
                RC_ASSERT(line.total >= Money());
                RC_ASSERT(line.total <= line.gross);
                total += line.total.inHalalas();
            }
            // Rounding must neither lose nor add a halala: three lines of 0.01 less 0.01 cannot be
            // shared evenly, yet have to total 0.02.
            RC_ASSERT(total == gross - adj.invoiceDiscount.inHalalas());
        });
        QVERIFY(ok);
    }

    // Each reason a Pay is refused before anything is charged or stored, in
    // the order the checks run, with the first of two that apply winning.
    void checkoutRefusalsInOrder_data()
    {
        // Each row starts from the valid sale of saleOf100() and breaks it with its edit, so a
        // refusal can be traced to that change.
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<int>("reason"); // -1: the sale goes
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("failSound");
        using R = CheckoutRefusal;
        // The sound defaults to true; the rows refused over the approval code are the ones that
        // pass false.
        const auto add = [](const char *name, Edit edit, int reason, const char *message, bool sound = true) {
            QTest::newRow(name) << edit << reason << QString::fromLatin1(message) << sound;
        };
        add("paid exactly", {}, -1, "");
        add("no lines", [](PaySnapshot &s) { s.products.clear(); }, int(R::noLines), "thereAreNoSelectedProducts");
        add("dialog shows 90.00 for 100.00", [](PaySnapshot &s) { s.totalShown = Money::of(90.00); }, int(R::cartChanged), "cartChangedPayAgain");
        add("no lines before a changed total", [](PaySnapshot &s) { s.products.clear(); s.totalShown = Money::of(90.00); },
            int(R::noLines), "thereAreNoSelectedProducts");
        // The first row already covers the 100.00, but the unreadable second one still stops the
        // sale.
        add("text in an amount", [](PaySnapshot &s) { s.rows = {row("100.00"), row("abc")}; }, int(R::unreadableAmount), "invalidAmount");
        // 110.00 and -10 add up to exactly 100.00, so comparing sums would not catch this.
        add("a negative amount", [](PaySnapshot &s) { s.rows = {row("110.00"), row("-10")}; }, int(R::unreadableAmount), "invalidAmount");
        add("changed total before text", [](PaySnapshot &s) { s.totalShown = Money::of(90.00); s.rows = {row("abc")}; },
            int(R::cartChanged), "cartChangedPayAgain");
        // Shares its message with paying too little, so the reason is what tells the two apart.
        add("quick pay without its three fields", [](PaySnapshot &s) { s.quickPay = true; s.rows = {row("100.00"), row("0")}; },
            int(R::quickPayRowsMissing), "paidLessThanTotal");
        add("99.99 for 100.00", [](PaySnapshot &s) { s.rows = {row("99.99")}; }, int(R::paidLess), "paidLessThanTotal");
        // Cash and card cover the total here; it is the received amount that falls short.
        add("quick pay: 90.00 received for 100.00 in cash", [](PaySnapshot &s) { quick(s, "100.00", "0", "90.00"); },
            int(R::paidLess), "paidLessThanTotal");
        // Receiving more than the total is change, not overpayment, as long as cash and card come
        // to 100.00.
        add("quick pay: 120.00 received, change 20.00", [](PaySnapshot &s) { quick(s, "100.00", "0", "120.00"); }, -1, "");
        add("split 40.00 + 60.00", [](PaySnapshot &s) { s.rows = {row("40.00"), row("60.00", CheckoutRules::madaMethodId)}; }, -1, "");
        add("a donation without a charity", [](PaySnapshot &s) { s.donationText = QStringLiteral("1"); s.donation = Money::of(1); },
            int(R::donationWithoutCharity), "please_select_charity");
        // Both faults apply, 99 for 100.00 and no charity, and the shortfall is reported.
        add("paid short before the charity", [](PaySnapshot &s) { s.rows = {row("99")}; s.donationText = QStringLiteral("1"); },
            int(R::paidLess), "paidLessThanTotal");
        // The change is 100.50 - 100.00 = 0.50, less than the 1.00 donated.
        add("quick pay: a donation of 1.00 from 0.50 change",
            [](PaySnapshot &s) {
                quick(s, "100.00", "0", "100.50");
                s.donationText = QStringLiteral("1.00");
                s.donation = Money::of(1.00);
                s.hasCharity = true;
            },
            int(R::donationOverChange), "donation_limit_exceed");
        // A donation equal to the change is still allowed.
        add("quick pay: a donation of the 0.50 change",
            [](PaySnapshot &s) {
                quick(s, "100.00", "0", "100.50");
                s.donationText = QStringLiteral("0.50");
                s.donation = Money::of(0.50);
                s.hasCharity = true;
            },
            -1, "");
        // The charity is set, so the refusal comes from the unreadable text alone.
        add("a donation that is no amount", [](PaySnapshot &s) { s.donationText = QStringLiteral("x"); s.hasCharity = true; },
            int(R::donationOverChange), "donation_limit_exceed");
        add("100.01 for 100.00", [](PaySnapshot &s) { s.rows = {row("100.01")}; }, int(R::paidMore), "paidMoreThanTotal");
        add("the charity before paid too much", [](PaySnapshot &s) { s.rows = {row("101")}; s.donationText = QStringLiteral("1"); },
            int(R::donationWithoutCharity), "please_select_charity");
        add("quick pay: a card part without its approval code", [](PaySnapshot &s) { quick(s, "0", "100.00", "100.00"); },
            int(R::approvalCode), "must_enter_approval_code", false);
        // The card part is 0 here, yet a code that was entered is still checked for control
        // characters.
        add("quick pay: an approval code with a control byte",
            [](PaySnapshot &s) {
                quick(s, "100.00", "0", "100.00");
                s.approvalCode = QStringLiteral("12") + QChar(1);
            },
            int(R::approvalCode), "approvalCodeUnreadable", false);
        add("quick pay: the terminal is the card's proof",
            [](PaySnapshot &s) {
                quick(s, "0", "100.00", "100.00");
                s.cardTerminalOn = true;
                s.hasCardTerminal = true;
            },
            -1, "");
        // The switch alone does not replace the approval code; a terminal has to be present too.
        add("quick pay: the terminal switched on, none connected",
            [](PaySnapshot &s) {
                quick(s, "0", "100.00", "100.00");
                s.cardTerminalOn = true;
            },
            int(R::approvalCode), "must_enter_approval_code", false);
        // The card part has no approval code either, but the extra 0.01 is reported first.
        add("paid too much before the approval code", [](PaySnapshot &s) { quick(s, "0", "100.01", "100.01"); },
            int(R::paidMore), "paidMoreThanTotal");
        add("credit without a customer", [](PaySnapshot &s) { s.rows = {row("100.00", CheckoutRules::creditMethodId)}; },
            int(R::creditWithoutCustomer), "selectCustomerFirst");
        // 60.00 owed plus 100.00 is 160.00, above the 150.00 ceiling.
        add("credit of 100.00 owing 60.00 under a 150.00 ceiling",
            [](PaySnapshot &s) {
                s.rows = {row("100.00", CheckoutRules::creditMethodId)};
                s.customer.id = 7;
                s.creditLimit = Money::of(150.00);
                s.creditOwed = Money::of(60.00);
            },
            int(R::creditOverLimit), "customerExceededCreditLimit");
        // 50.00 plus 100.00 reaches the ceiling exactly, which is allowed.
        add("credit of 100.00 owing 50.00 under a 150.00 ceiling",
            [](PaySnapshot &s) {
                s.rows = {row("100.00", CheckoutRules::creditMethodId)};
                s.customer.id = 7;
                s.creditLimit = Money::of(150.00);
                s.creditOwed = Money::of(50.00);
            },
            -1, "");
        // A limit of zero means unlimited credit, so even 900.00 already owed does not stop the
        // sale.
        add("a ceiling of 0 is none",
            [](PaySnapshot &s) {
                s.rows = {row("100.00", CheckoutRules::creditMethodId)};
                s.customer.id = 7;
                s.creditLimit = Money();
                s.creditOwed = Money::of(900.00);
            },
            -1, "");
        add("100.00 from a balance worth 99.99",
            [](PaySnapshot &s) {
                s.rows = {row("100.00", CheckoutRules::balanceMethodId)};
                s.balanceWorth = Money::of(99.99);
            },
            int(R::balanceOverPoints), "loyaltyPointsExceed");
        // No customer is chosen and no balance worth is set, so both rows are at fault; the credit
        // row's reason wins.
        add("the customer before the balance",
            [](PaySnapshot &s) {
                s.rows = {row("50.00", CheckoutRules::creditMethodId), row("50.00", CheckoutRules::balanceMethodId)};
            },
            int(R::creditWithoutCustomer), "selectCustomerFirst");
    }

    void checkoutRefusalsInOrder()
    {
        QFETCH(Edit, edit);
        QFETCH(int, reason);
        QFETCH(QString, message);
        QFETCH(bool, failSound);
        const std::optional<CheckoutRefused> refused = CheckoutRules::firstRefusal(saleOf100(edit));
        // -1 stands for no refusal, which avoids reading an empty optional.
        QCOMPARE(refused ? int(refused->reason) : -1, reason);
        if (refused) {
            QCOMPARE(refused->message, message);
            QCOMPARE(refused->failSound, failSound);
        }
    }

    // The lines a snapshot posts: each row's amount to the halala under its
    // method and account; quick pay posts cash and card, never the amount
    // received.
    void checkoutPaymentLines()
    {
        // 40.005 becomes 40.01 and 59.995 becomes 60.00, together 100.01. That does not matter
        // here, as paymentsOf() is called without firstRefusal() before it.
        PaySnapshot split = saleOf100([](PaySnapshot &s) {
            s.rows = {row("40.005", CheckoutRules::creditMethodId), row("59.995", CheckoutRules::madaMethodId), row("0", std::nullopt)};
            s.rows[0].accountId = QStringLiteral("11");
        });
        CheckoutPayments paid = CheckoutRules::paymentsOf(split);
        // The row of 0 without a method is still listed.
        QCOMPARE(paid.lines.size(), 3);
        QCOMPARE(paid.lines[0].amount.value_or(Money()).toDouble(), 40.01);
        QCOMPARE(paid.lines[0].methodId.value_or(QString()), QStringLiteral("1"));
        QCOMPARE(paid.lines[0].accountId.value_or(QString()), QStringLiteral("11"));
        // The fallback "none" tells an absent id from an empty one: the id must be present and
        // empty.
        QCOMPARE(paid.lines[2].methodId.value_or(QStringLiteral("none")), QString());
        QCOMPARE(paid.credit, Money::of(40.01));
        QCOMPARE(paid.creditLines, 1);
        QCOMPARE(paid.card, Money::of(60.00));

        PaySnapshot quickSale = saleOf100([](PaySnapshot &s) { quick(s, "30.00", "70.00", "150.00"); });
        paid = CheckoutRules::paymentsOf(quickSale);
        // The 150.00 received is left out, leaving 30.00 in cash and 70.00 by card.
        QCOMPARE(paid.lines.size(), 2);
        QCOMPARE(paid.lines[1].amount.value_or(Money()).toDouble(), 70.00);
        QCOMPARE(paid.card, Money::of(70.00));
        QCOMPARE(paid.credit, Money());
    }
};

QTEST_APPLESS_MAIN(TestPaymentAdjustments)
#include "tst_payment_adjustments.moc"
