#pragma once

#include <QString>
#include <optional>

#include "core/enums/discount_type.h"
#include "core/pricing/money.h"

// What the pay dialog takes off a sale besides its lines' own discounts:
// the invoice discount (typed as a rate or an amount, or a coupon's) and
// the loyalty points the customer pays with through a balance row. Plain
// values and their rules; the dialog's holder (PayCubit) owns one.
class PaymentAdjustments
{
public:
    DiscountType discountType = DiscountType::rate;
    // The discount fields as shown: [0] the rate, [1] the amount. The one
    // typed fills the other.
    QString discountTexts[2];
    // The discount in money the sale carries.
    Money invoiceDiscount;
    // The code whose discount the sale carries (posted as "coupon_id"): a
    // code typed but refused or not checkable gives none.
    QString appliedCoupon;
    // The points typed, and what they are worth in money.
    QString points;
    Money loyaltyValue;

    // Reads a typed figure by the rules of a money text (Money::parseNumber):
    // none when it is empty, not a number, negative or beyond what a till takes.
    static std::optional<double> amountOf(const QString &text);

    // The discount typed in the field of discountType, against `gross` (the
    // sale's worth before it): a rate (at most 100 %) gives its money to the
    // halala, an amount never more than `gross`. An empty field is no
    // discount and shows 0 in both; an unreadable one is no discount. It
    // replaces a coupon's discount and the points typed.
    void applyTypedDiscount(Money gross);
    // A coupon the back office accepted: its discount replaces the typed one.
    void applyCoupon(const QString &code, Money discount);
    // The points typed at `pointValue` each, to the halala, at most `balance`;
    // worth nothing without a point value.
    void valuePoints(double pointValue, Money balance);
    // Points are paid by a balance row: without one they are dropped.
    void dropPoints();
    // The points that `paidHalalas` of balance rows pay: the points typed
    // when they are worth exactly that, else that money in points; 0 without
    // a point value or such rows.
    double pointsPaid(qint64 paidHalalas, double pointValue) const;

    // A credit invoice is paid with a discount in money only, typed in the
    // amount field, on `left` (what is still owed).
    void startCredit();
    // What is due after the typed discount; none when the text is refused
    // (not a number, or more than `left`: what is due never turns negative).
    // An empty field is no discount and shows 0 in both fields.
    std::optional<Money> creditDue(Money left);
};
