#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/model/payments.h"
#include "core/pricing/money.h"

struct PaySnapshot;

// Why a Pay is refused before anything is charged or stored, in the order
// the checks run: the first that applies is the one the cashier hears.
// (Two refusals stay with the run itself: a second press while a run is on
// its way only says "paying", and a card part with the terminal switched on
// but none connected is refused once the sale has its numbers, since a card
// approved before for the same cart needs no terminal.)
enum class CheckoutRefusal {
    noLines,               // "thereAreNoSelectedProducts"
    cartChanged,           // "cartChangedPayAgain": the dialog's total is not the cart's
    unreadableAmount,      // "invalidAmount": text or a negative amount in a field
    quickPayRowsMissing,   // "paidLessThanTotal"
    paidLess,              // "paidLessThanTotal" (quick pay: or the received is short)
    donationWithoutCharity, // "please_select_charity"
    donationOverChange,    // "donation_limit_exceed"
    paidMore,              // "paidMoreThanTotal"
    approvalCode,          // quick pay: an unkeepable code, or a card part without one
    creditWithoutCustomer, // "selectCustomerFirst"
    creditOverLimit,       // "customerExceededCreditLimit"
    balanceOverPoints,     // "loyaltyPointsExceed"
};

struct CheckoutRefused
{
    CheckoutRefusal reason;
    QString message;        // the locale key the cashier is shown
    bool failSound = true;  // the approval code's form speaks for itself
};

// The payment lines a snapshot posts ("payments") and what they add up to.
struct CheckoutPayments
{
    QList<Payments> lines;
    Money credit;         // on the credit method
    int creditLines = 0;
    Money card;           // on the card (mada) method; quick pay: its card field
    Money fromBalance;    // on the balance method
};

namespace CheckoutRules {

// The method ids checkout treats specially.
inline constexpr qint64 creditMethodId = 1;
inline constexpr qint64 cashMethodId = 2;
inline constexpr qint64 madaMethodId = 3;
inline constexpr qint64 balanceMethodId = 16;

// The first refusal that applies to the snapshot, or none: the sale may go.
std::optional<CheckoutRefused> firstRefusal(const PaySnapshot &pay);
// The lines the snapshot posts (quick pay: cash and card; the amount
// received only gives the change).
CheckoutPayments paymentsOf(const PaySnapshot &pay);
// Quick pay's approval code: the message key, or none when it may go. A
// code with control bytes or of no sane length is never stored nor posted;
// with a terminal the terminal's own approval is the proof.
std::optional<QString> approvalCodeError(const QString &code, Money card, bool terminalProves);

} // namespace CheckoutRules
