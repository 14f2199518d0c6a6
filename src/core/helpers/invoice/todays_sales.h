#pragma once

#include <QDate>
#include <QString>
#include <optional>

#include "core/model/init/init.h"
#include "core/model/today_sales/today_sales.h"

// The open shift's totals per payment method as an HTML page for the
// headless browser: logo, store and date, open cash, one line per method,
// total sales and the cash in the box.
QString getTodaysSales(const Sales &sales, const std::optional<Init> &init, const std::optional<QString> &logoBase64,
                       const QDate &today);
