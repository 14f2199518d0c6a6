#pragma once

#include <QList>
#include <optional>

#include "core/model/json_reader.h"
#include "core/model/today_sales/methods.h"

// The running totals of the open shift (kept under the local key "sales").
// Every total reads an integer as a real and an absent or null key as 0.
struct Sales
{
    double openCash = 0;
    double cashSales = 0;
    double totalSales = 0;
    double returnTotalSales = 0;
    double totalCashBox = 0;
    double salesFutures = 0;
    double cashExpenses = 0;
    // None when the report carried no list (then none is written either).
    std::optional<QList<Methods>> methods;

    static Sales fromJson(const Json &j);
    Json toJson() const;
    bool operator==(const Sales &) const = default;
};
