#pragma once

#include <optional>

#include "core/model/json_reader.h"

// The body that moves an order from one table to another.
struct TransferTableDTO
{
    qint64 tableId = 0;    // the receiving table
    qint64 oldTableId = 0; // the table the order leaves
    std::optional<qint64> orderId; // none when the old table has no order

    Json toJson() const
    {
        Json j = Json::object();
        j["table_id"] = tableId;
        j["old_table_id"] = oldTableId;
        j["order_id"] = JsonWrite::value(orderId);
        return j;
    }
};
