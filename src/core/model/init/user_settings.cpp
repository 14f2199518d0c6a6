/*
 * Builds the cashier's permissions either from JSON or as a full refusal, and writes them back.
 * Two members are the negation of their keys, and fromJson and toJson must both turn them round.
 */
#include "core/model/init/user_settings.h"

using namespace JsonRead;

UserSettings UserSettings::denyAll()
{
    // A fresh record grants most rights, so each member is set here; a new one left out would keep
    // its default. Refusal is true for cannotAllowSell and disableDiscount, false for the others.
    UserSettings s;
    s.allowCloseShift = false;
    s.canAddExpenses = false;
    s.canUpdatePrice = false;
    s.mayAddCustomers = false;
    s.canAddNewProduct = false;
    s.maySuspendInvoices = false;
    s.cannotAllowSell = true;
    s.sealBelowCost = false;
    s.disableDiscount = true;
    return s;
}

UserSettings UserSettings::fromJson(const Json &json)
{
    requireObject(json, "\"user_settings\"");
    UserSettings s;
    // Each fallback equals the member's default in the header, so a key without a value changes
    // nothing.
    s.allowCloseShift = optBool(json, "allow_close_shift").value_or(true);
    s.canAddExpenses = optBool(json, "can_add_expenses").value_or(true);
    s.canUpdatePrice = optBool(json, "can_update_price").value_or(true);
    // Negated after the fallback: no value gives !false, so adding is allowed; true gives false.
    s.mayAddCustomers = !optBool(json, "cannot_add_customer").value_or(false);
    s.canAddNewProduct = optBool(json, "can_add_new_product").value_or(true);
    s.maySuspendInvoices = !optBool(json, "cannot_suspend_invoice").value_or(false);
    s.cannotAllowSell = optBool(json, "cannot_allow_sell").value_or(false);
    s.sealBelowCost = optBool(json, "seal_below_cost").value_or(false);
    s.disableDiscount = optBool(json, "disable_discount").value_or(false);
    return s;
}

Json UserSettings::toJson() const
{
    return Json{{"allow_close_shift", allowCloseShift},
                {"can_add_expenses", canAddExpenses},
                {"can_update_price", canUpdatePrice},
                {"cannot_add_customer", !mayAddCustomers},
                {"cannot_suspend_invoice", !maySuspendInvoices},
                {"can_add_new_product", canAddNewProduct},
                {"cannot_allow_sell", cannotAllowSell},
                {"seal_below_cost", sealBelowCost},
                {"disable_discount", disableDiscount}};
}

bool UserSettings::operator==(const UserSettings &) const = default;
