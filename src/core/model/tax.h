#pragma once

#include <QString>
#include <optional>

#include "core/model/json_reader.h"
#include "core/pricing/money.h"

// The tax total of a sale for one tax number.
struct Tax
{
    std::optional<qint64> taxNum;
    std::optional<QString> name;
    std::optional<qint64> rate; // percent
    std::optional<Money> tax; // read to the halala

    static Tax fromJson(const Json &j);
    Json toJson() const;
};
