#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/enums/tax_type.h"
#include "core/model/activity.h"
#include "core/model/category.h"

// The body of a new product, as the add-product form fills it.
struct ProductDTO
{
    QString barcode;
    QString price; // as typed
    TaxType taxType = TaxType::vatIncluded;
    QString cost; // as typed
    std::optional<QString> file; // the picture in Base64; none without one
    QList<Category> categories;
    QString arName;
    QString enName;
    QList<Activity> activities;
    // The unit of sale chosen in the form; sent as "unit_id" (text) only when chosen.
    std::optional<qint64> unitId;

    // "tax_id" is the tax kind's position plus 1, as text; ids go as text.
    Json toJson() const;
};
