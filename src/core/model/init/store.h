#pragma once

#include <QString>
#include <optional>

#include "core/model/init/pos_settings.h"
#include "core/model/json_reader.h"

// The store's profile inside the start-up data (also the store of a table
// order). Keys of unknown kind are kept as received and written back as such.
struct Store
{
    // Made, copied and destroyed out of line: with this many members each
    // of these is large, and inline they were compiled again in every unit.
    Store();
    Store(const Store &);
    Store(Store &&) noexcept;
    Store &operator=(const Store &);
    Store &operator=(Store &&) noexcept;
    ~Store();

    std::optional<qint64> id;
    std::optional<QString> arName;
    std::optional<QString> enName;
    std::optional<QString> logo;
    std::optional<QString> logoBlack; // downloaded for the receipts
    std::optional<QString> posLogo;
    Json storePhone;
    std::optional<qint64> countryId;
    std::optional<qint64> cityId;
    Json arAddress;
    Json enAddress;
    Json commercialNum;
    Json taxNumber;
    std::optional<QString> name;
    Json address;
    std::optional<PosSettings> posSettings;

    // A tax number is set (not null and not an empty text).
    bool hasTaxNumber() const;

    static Store fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const Store &) const;
};
