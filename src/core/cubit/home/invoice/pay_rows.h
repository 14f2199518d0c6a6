#pragma once

#include <QList>
#include <QString>

#include "core/enums/payment_method.h"
#include "core/model/init/payment_accounts.h"
#include "core/model/init/payment_methods.h"
#include "core/model/payments.h"
#include "core/pricing/money.h"
#include "core/pricing/payment_adjustments.h"

// The pay dialog's rows and amounts. The pay holder owns them and shows them;
// its checkout reads them into the sale and its credit payment fills them,
// each through this reference alone.
struct PayRows
{
    QList<PaymentMethods> paymentMethods;
    QList<PaymentAccounts> paymentAccounts;
    QList<Payments> payments;
    QList<QString> amounts;
    PaymentMethod paymentMethod = PaymentMethod::cash;
    Money totalAfterDiscount;
    Money remaining; // what is left to pay; quick pay: the change (below 0: still to receive)
    bool isQuickPay = false;
    bool cashFirst = false;
    // The invoice discount and the loyalty points.
    PaymentAdjustments adj;
};
