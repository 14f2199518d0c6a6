#pragma once

#include <QString>
#include <optional>

#include "core/model/json_reader.h"

// A supplier of the store, as "/api/supplier-selection" lists it. Ids may
// come as decimal texts; any other text gives no id.
struct Supplier
{
    std::optional<qint64> id;
    std::optional<qint64> accountId; // the supplier's ledger account
    std::optional<QString> arName;
    std::optional<QString> enName;

    static Supplier fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const Supplier &) const;
};
