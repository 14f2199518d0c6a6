/*
 * Decides from a pay snapshot whether a sale may go, and turns its rows into the payment lines to
 * post. The checks run from the cart to the amounts to the customer and stop at the first refusal.
 * The customer checks work on the sums from paymentsOf, which reads a row without an amount as 0,
 * so they depend on the amount checks having run before.
 */
#include "core/cubit/home/invoice/checkout_refusals.h"

#include <algorithm>

#include "core/cubit/home/invoice/pay_snapshot.h"
#include "core/model/invoice.h"
#include "core/repository/invoice_repository.h"

namespace {

Money typedOrZero(const PaySnapshot &pay, qsizetype row)
{
    // A row index past the end gives a default-made row instead of failing.
    return pay.rows.value(row).amount.value_or(Money());
}

CheckoutRefused refusedFor(CheckoutRefusal reason, const QString &message)
{
    return CheckoutRefused{reason, message, true};
}

// What the rows pay against the total, and quick pay's change.
std::optional<CheckoutRefused> amountRefusal(const PaySnapshot &pay)
{
    // Every amount field holds an amount or nothing: text or a negative
    // amount is refused, never read as 0.
    for (const PaySnapshotRow &row : pay.rows)
        if (row.typed && !row.amount)
            return refusedFor(CheckoutRefusal::unreadableAmount, QStringLiteral("invalidAmount"));
    // Quick pay's rows are read by position: the first two pay the sale and the third is the
    // amount received.
    if (pay.quickPay && pay.rows.size() < 3)
        return refusedFor(CheckoutRefusal::quickPayRowsMissing, QStringLiteral("paidLessThanTotal"));
    Money paid;
    for (qsizetype i = 0; i < (pay.quickPay ? 2 : pay.rows.size()); ++i)
        paid += typedOrZero(pay, i);
    // With a total of 50, rows of 30 and 20 and 60 received, paid is 50 and the change 10. With 40
    // received the change is -10, which the next check refuses although the total is covered.
    const Money change = pay.quickPay ? typedOrZero(pay, 2) - paid : Money();
    if (paid < pay.total || change < Money())
        return refusedFor(CheckoutRefusal::paidLess, QStringLiteral("paidLessThanTotal"));
    if (!pay.donationText.trimmed().isEmpty()) {
        // With a change of 10 a donation of 10 passes and one of 12 is refused. Outside quick pay
        // the donation has to be readable but is not held against the change.
        if (!pay.hasCharity)
            return refusedFor(CheckoutRefusal::donationWithoutCharity, QStringLiteral("please_select_charity"));
        // The donation comes out of the change.
        if (!pay.donation || (pay.quickPay && *pay.donation > change))
            return refusedFor(CheckoutRefusal::donationOverChange, QStringLiteral("donation_limit_exceed"));
    }
    // A smaller sum was refused above, so past this check the rows pay the total exactly.
    if (paid > pay.total)
        return refusedFor(CheckoutRefusal::paidMore, QStringLiteral("paidMoreThanTotal"));
    if (pay.quickPay) {
        // A terminal stands in for a typed code only when it is both switched on and present.
        if (auto invalid = CheckoutRules::approvalCodeError(pay.approvalCode, typedOrZero(pay, 1),
                                                            pay.cardTerminalOn && pay.hasCardTerminal))
            return CheckoutRefused{CheckoutRefusal::approvalCode, *invalid, false};
    }
    return std::nullopt;
}

// What the payment lines ask of the customer.
std::optional<CheckoutRefused> customerRefusal(const PaySnapshot &pay, const CheckoutPayments &payments)
{
    // The limit covers the old debt and this sale together: with a limit of 500 and 450 owed, 50
    // more on credit passes and 51 is refused.
    if (payments.credit > Money()) {
        if (!pay.customer.id)
            return refusedFor(CheckoutRefusal::creditWithoutCustomer, QStringLiteral("selectCustomerFirst"));
        // None or 0: no ceiling.
        if (pay.creditLimit && !pay.creditLimit->isZero() && pay.creditOwed + payments.credit > *pay.creditLimit)
            return refusedFor(CheckoutRefusal::creditOverLimit, QStringLiteral("customerExceededCreditLimit"));
    }
    // The balance paid cannot be more than the customer holds.
    if (payments.fromBalance > pay.balanceWorth)
        return refusedFor(CheckoutRefusal::balanceOverPoints, QStringLiteral("loyaltyPointsExceed"));
    return std::nullopt;
}

} // namespace

namespace CheckoutRules {

std::optional<CheckoutRefused> firstRefusal(const PaySnapshot &pay)
{
    if (pay.products.isEmpty())
        return refusedFor(CheckoutRefusal::noLines, QStringLiteral("thereAreNoSelectedProducts"));
    // The dialog shows another total than the cart's.
    if (pay.total != pay.totalShown)
        return refusedFor(CheckoutRefusal::cartChanged, QStringLiteral("cartChangedPayAgain"));
    if (auto refused = amountRefusal(pay))
        return refused;
    return customerRefusal(pay, paymentsOf(pay));
}

CheckoutPayments paymentsOf(const PaySnapshot &pay)
{
    CheckoutPayments out;
    // paymentsOf can be called without firstRefusal, so quick pay with fewer than two rows must
    // not be read past its end.
    const qsizetype count = pay.quickPay ? std::min<qsizetype>(2, pay.rows.size()) : pay.rows.size();
    for (qsizetype i = 0; i < count; ++i) {
        const PaySnapshotRow &row = pay.rows[i];
        const Money amount = row.amount.value_or(Money());
        out.lines.append(Payments{amount, row.methodId ? QString::number(*row.methodId) : QString(), row.accountId});
        // A row without a method equals none of the ids compared here: it is posted with an empty
        // method text and adds to no method's sum.
        if (row.methodId == balanceMethodId)
            out.fromBalance += amount;
        // Quick pay takes the card part from the second row whatever its method id, and leaves the
        // credit sum at 0.
        if (pay.quickPay) {
            if (i == 1)
                out.card = amount;
        } else if (row.methodId == creditMethodId) {
            out.credit += amount;
            ++out.creditLines;
        } else if (row.methodId == madaMethodId) {
            out.card += amount;
        }
    }
    return out;
}

std::optional<QString> approvalCodeError(const QString &code, Money card, bool terminalProves)
{
    const QString typed = code.trimmed();
    // An unkeepable code is refused before the terminal or the card amount is looked at, so it
    // stops even a sale paid wholly in cash.
    if (!typed.isEmpty() && !Invoice::keepableCardReference(typed))
        return InvoiceRepository::approvalCodeUnreadable;
    if (terminalProves)
        return std::nullopt;
    if (card > Money() && typed.isEmpty())
        return QStringLiteral("must_enter_approval_code");
    return std::nullopt;
}

} // namespace CheckoutRules
