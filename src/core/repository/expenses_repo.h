#pragma once

#include <QFuture>
#include <QList>

#include "core/dto/add_expenses.h"
#include "core/model/supplier.h"

class ApiClient;
class QObject;

// Loads the store's suppliers and posts expense vouchers through the REST
// client it is given. Holds nothing else.
class ExpensesRepo
{
public:
    explicit ExpensesRepo(ApiClient &api) : _api(&api) {}

    // GET "/api/supplier-selection". The "suppliers" of a 200 reply whose
    // "status" is 1 (absent: none); any other reply gives an empty list. A
    // failed call, or a supplier list that cannot be read, fails the future.
    QFuture<QList<Supplier>> getSuppliers() const;

    // POST "/app/expenses". Never fails: every outcome is shown (notices,
    // or the error dialog for a failed call) and gives true only when the
    // back office accepted the voucher (a status below 300).
    QFuture<bool> addExpenses(const QObject *context, const AddExpenses &expenses) const;

private:
    ApiClient *_api;
};
