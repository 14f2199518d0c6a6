#pragma once

#include "core/model/json_reader.h"

// The cashier's permissions from the start-up data. The back office's two
// "cannot_" keys are held in their positive sense.
struct UserSettings
{
    bool allowCloseShift = true;
    bool canAddExpenses = true;
    bool canUpdatePrice = true;
    bool mayAddCustomers = true;    // "cannot_add_customer" negated
    bool canAddNewProduct = true;
    bool maySuspendInvoices = true; // "cannot_suspend_invoice" negated
    bool cannotAllowSell = false;   // true: a product below 1 in stock cannot be sold
    bool sealBelowCost = false;     // true: a price below cost is accepted
    bool disableDiscount = false;   // true: the pay dialog hides its discount part

    // What holds while no start-up data is loaded: every right refused.
    static UserSettings denyAll();

    static UserSettings fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const UserSettings &) const;
};
