#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/model/json_number.h"

// A donation target of the pay dialog: the sale carries the charity's
// ledger account and the donated amount.
struct Charity
{
    std::optional<QString> text; // the name shown
    std::optional<JsonNumber> id;
    std::optional<JsonNumber> accountId;

    static Charity fromJson(const Json &j);
    Json toJson() const;
};

namespace Charities {
// A JSON array of charities; any element of another kind fails the whole list.
QList<Charity> fromJson(const Json &list);
Json toJson(const QList<Charity> &charities);
} // namespace Charities
