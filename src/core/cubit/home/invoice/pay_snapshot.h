#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/enums/order_type.h"
#include "core/model/customer.h"
#include "core/model/product.h"
#include "core/pricing/line_pricing.h"
#include "core/pricing/money.h"
#include "core/pricing/payment_adjustments.h"

// One amount field of the pay dialog and what it is booked to.
struct PaySnapshotRow
{
    bool typed = false;            // the field holds more than blanks
    std::optional<Money> amount;   // none: empty, not a number or negative
    std::optional<qint64> methodId; // posted as "method_id" (none: empty)
    QString accountId;             // posted as "account_id" (empty: none)
};

// The pay state as one checkout run reads it, taken once when the run
// starts: the cart as priced, the amounts typed, the methods and accounts
// they go to, and the settings that decide the checks. Plain values: the
// checks over it (checkout_refusals.h) need no holder, store or window.
struct PaySnapshot
{
    // The cart.
    QList<Product> products;
    QList<LinePricing> lines;
    Customer customer;
    Money total;      // the lines' total
    Money totalShown; // the total the dialog shows

    // Quick pay: three rows, cash, card and the amount received (which only
    // gives the change).
    bool quickPay = false;
    QList<PaySnapshotRow> rows;

    // The customer's credit ceiling (none or 0: none), what they owe
    // already, and their points in money.
    std::optional<Money> creditLimit;
    Money creditOwed;
    Money balanceWorth;

    // A donation typed, what it reads as and whether a charity takes it.
    QString donationText;
    std::optional<Money> donation;
    bool hasCharity = false;
    std::optional<QString> charityAccountId;

    // The card: the approval code typed on quick pay, whether the terminal
    // is switched on in the settings and whether one is connected.
    QString approvalCode;
    bool cardTerminalOn = false;
    bool hasCardTerminal = false;

    // What the sale record carries besides.
    PaymentAdjustments adj;
    double pointValue = 0;
    QString notes;
    QString invoiceType;
    OrderType orderType = OrderType::pickUpOrder;
    std::optional<QString> lastInvoiceNo; // the start-up data's
};
