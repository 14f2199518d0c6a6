#pragma once

#include <QString>
#include <optional>

#include "core/model/json_reader.h"
#include "core/model/today_sales/today_sales.h"

// The body of the shift-closing post: the counted cash, the shift, the
// employee, the payment account (its id as text) and the totals shown.
struct CloseShiftDTO
{
    double closeCash = 0;
    qint64 shiftId = 0;
    qint64 employeeId = 0;
    QString accountId;
    std::optional<Sales> info;

    Json toJson() const
    {
        Json j = Json::object();
        j["close_cash"] = closeCash;
        j["shift_id"] = shiftId;
        j["employee_id"] = employeeId;
        j["account_id"] = accountId.toStdString();
        j["info"] = info ? info->toJson() : Json(nullptr);
        return j;
    }
};
