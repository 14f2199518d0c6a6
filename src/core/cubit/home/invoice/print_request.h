#pragma once

#include <optional>

#include "core/model/invoice.h"
#include "core/model/today_sales/today_sales.h"

// What a print request carries through the print routing.
struct PrintRequest
{
    bool fromSaved = false;           // an earlier invoice printed again
    std::optional<Invoice> invData;   // the sale; none for the day's sales
    bool openBox = false;             // open the cash drawer / printers dialog
    std::optional<Sales> todaysSales; // the day's sales report
    // Not the cart's sale (a menu order printed from its dialog): the cart
    // the cashier is working on stays as it is, and the printout reads
    // nothing of it (its customer, its pay rows).
    bool keepCart = false;
};
