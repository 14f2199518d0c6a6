/*
 * Sorts accounts into cash and other, and matches them to the method's own kind from takesCash.
 * accountFor and keptOrFor both choose from the list accountsFor returns, so a change there
 * reaches all three. That list is empty only when the store has no accounts.
 */
#include "core/helpers/payment_accounts_rule.h"

#include <algorithm>

namespace {

constexpr qint64 cashMethodId = 2;

// The type is a JSON value: " Cash " counts, while a number or a missing type does not.
bool isCashAccount(const PaymentAccounts &account)
{
    return account.type.is_string()
        && QString::fromStdString(account.type.get<std::string>()).trimmed().compare(QLatin1String("cash"), Qt::CaseInsensitive) == 0;
}

} // namespace

namespace PaymentAccountsRule {

bool takesCash(const PaymentMethods &method)
{
    return method.type == 0 || method.id == cashMethodId;
}

QList<PaymentAccounts> accountsFor(const QList<PaymentAccounts> &all, const PaymentMethods &method)
{
    // last() further down needs a list that is not empty.
    if (all.isEmpty())
        return all;
    const bool cash = takesCash(method);
    // One account marked as cash is enough to go by kind; unmarked accounts then count as not
    // cash.
    if (std::any_of(all.cbegin(), all.cend(), isCashAccount)) {
        QList<PaymentAccounts> matching;
        for (const PaymentAccounts &a : all)
            if (isCashAccount(a) == cash)
                matching.append(a);
        return matching.isEmpty() ? all : matching;
    }
    if (cash)
        return {all.last()};
    // Of A, B and C, cash gets C and the rest A and B; a lone A serves both.
    QList<PaymentAccounts> rest = all;
    if (rest.size() > 1)
        rest.removeLast();
    return rest;
}

PaymentAccounts accountFor(const QList<PaymentAccounts> &all, const PaymentMethods &method)
{
    const QList<PaymentAccounts> accounts = accountsFor(all, method);
    return accounts.isEmpty() ? PaymentAccounts{} : accounts.first();
}

PaymentAccounts keptOrFor(const QList<PaymentAccounts> &all, const PaymentMethods &method, const PaymentAccounts &current)
{
    const QList<PaymentAccounts> accounts = accountsFor(all, method);
    if (current.id && std::any_of(accounts.cbegin(), accounts.cend(), [&](const PaymentAccounts &a) { return a.id == current.id; }))
        return current;
    return accounts.isEmpty() ? PaymentAccounts{} : accounts.first();
}

} // namespace PaymentAccountsRule
