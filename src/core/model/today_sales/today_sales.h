#pragma once

#include <QList>
#include <optional>

#include "core/model/json_reader.h"
#include "core/model/today_sales/methods.h"
#include "core/pricing/money.h"

// The running totals of the open shift (kept under the local key "sales").
// Every total is read to the halala (an absent or null key as 0) and written
// as a real.
struct Sales
{
    Money openCash;
    Money cashSales;
    Money totalSales;
    Money returnTotalSales;
    Money totalCashBox;
    Money salesFutures;
    Money cashExpenses;
    // None when the report carried no list (then none is written either).
    std::optional<QList<Methods>> methods;

    static Sales fromJson(const Json &j);
    Json toJson() const;
    bool operator==(const Sales &) const;
};
