/*
 * Holds one ledger account as plain data, filled by fromJson() and turned back by toJson(). The
 * optional members have a fixed kind and may be empty; the bare Json members carry values whose
 * kind is not settled here.
 */
#pragma once

#include <QString>
#include <optional>

#include "core/model/json_number.h"

// The ledger account that received an advance payment.
struct Account
{
    std::optional<JsonNumber> id;
    std::optional<JsonNumber> siteId;
    std::optional<JsonNumber> reportTo;
    std::optional<JsonNumber> mainId;
    std::optional<QString> arName;
    std::optional<QString> enName;
    std::optional<JsonNumber> status;
    std::optional<JsonNumber> fatherId;
    Json modelType; // kept as received
    Json modelId;
    std::optional<JsonNumber> storeId;
    Json accountId;
    Json accountType;
    Json type;
    Json arDescription;
    Json enDescription;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<QString> name;

    static Account fromJson(const Json &j);
    Json toJson() const;
};
