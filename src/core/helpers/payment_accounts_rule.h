#pragma once

#include <QList>

#include "core/model/init/payment_accounts.h"
#include "core/model/init/payment_methods.h"

// Which of the store's accounts a payment by a method is booked to. Every
// payment row (a sale's, quick pay's, an expense voucher's, a credit
// payment's) offers and books by this one rule, so the account a row shows
// is the account it posts.
namespace PaymentAccountsRule {

// Cash (the method kind 0, or the store's cash method) goes to a cash box.
bool takesCash(const PaymentMethods &method);
// The accounts a payment by this method may be booked to, the first being
// the one taken while the cashier chooses none: accounts that say their kind
// ("type": "cash") are chosen by it wherever they stand in the list; without
// kinds the last account is the cash box and the others take the rest.
QList<PaymentAccounts> accountsFor(const QList<PaymentAccounts> &all, const PaymentMethods &method);
// The first of accountsFor (an empty account when the store has none).
PaymentAccounts accountFor(const QList<PaymentAccounts> &all, const PaymentMethods &method);
// The row's account when the method offers it, else the method's own:
// a row whose method changed never keeps an account it does not show.
PaymentAccounts keptOrFor(const QList<PaymentAccounts> &all, const PaymentMethods &method,
                          const PaymentAccounts &current);

} // namespace PaymentAccountsRule
