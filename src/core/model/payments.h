#pragma once

#include <QString>
#include <optional>

#include "core/model/json_reader.h"
#include "core/pricing/money.h"

// One payment line of a sale: the amount, the payment method's id and the
// id of the account that receives it (both ids as text).
struct Payments
{
    std::optional<Money> amount;
    std::optional<QString> methodId;
    std::optional<QString> accountId;

    // Ids given as numbers are kept as their text (2 gives "2").
    static Payments fromJson(const Json &j);
    Json toJson() const;
};
