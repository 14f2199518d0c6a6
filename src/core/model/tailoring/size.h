#pragma once

#include <QMap>
#include <QString>
#include <optional>

#include "core/model/json_number.h"
#include "core/model/tailoring/sizes_model.h"

// A customer's saved set of tailoring measurements, as the back office
// returns it, with the picture chosen for each garment part. A
// made-to-measure cart line carries one.
struct Size
{
    // Made, copied and destroyed out of line: with this many members each
    // of these is large, and inline they were compiled again in every unit.
    Size();
    Size(const Size &);
    Size(Size &&) noexcept;
    Size &operator=(const Size &);
    Size &operator=(Size &&) noexcept;
    ~Size();

    std::optional<JsonNumber> id;
    std::optional<JsonNumber> siteId;
    std::optional<JsonNumber> storeId;
    std::optional<JsonNumber> customerId;
    std::optional<QString> name;
    std::optional<SizesModel> sizes;
    // "types" as the back office gave it (null when absent), written back
    // as it came: a sale's line carries the garment parts chosen.
    Json types;
    // Garment part index (0 to 3) -> picture number, decoded from "types".
    QMap<int, int> partChoices;
    std::optional<JsonNumber> gender; // 1 male, 2 female
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;

    // The set's server id as an integer (none when there is none).
    std::optional<qint64> serverId() const;

    // Strict on the declared kinds; entries of "types" that carry no
    // readable choice are skipped.
    static Size fromJson(const Json &j);
    Json toJson() const;

    // The part choices of a "types" list (entries without a readable choice skipped).
    static QMap<int, int> readPartChoices(const Json &types);
};
