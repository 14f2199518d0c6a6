#pragma once

#include <QString>
#include <optional>

#include "core/model/json_reader.h"
#include "core/pricing/money.h"

// The open shift's total for one payment method, as the today's-sales
// report lists it ("amount" beside "text").
struct Methods
{
    std::optional<QString> statusIn;
    std::optional<qint64> methodId;
    std::optional<Money> amount; // read to the halala, written as a real
    std::optional<QString> text;
    std::optional<QString> arName;
    std::optional<QString> enName;
    std::optional<QString> shortcut;

    static Methods fromJson(const Json &j);
    Json toJson() const;
    bool operator==(const Methods &) const;
};
