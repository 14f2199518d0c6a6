#pragma once

#include "core/enums/scale_type.h"

#include <QString>
#include <optional>

// A label printed by a weighing scale, all digits: the store's prefix, a
// five-digit item code, up to seven digits of price or weight, and one
// check digit (not verified).
struct ScaleBarcode
{
    QString itemCode;
    double value = 0; // a price in riyals or a weight in kilograms, by the scale's type

    // Whether the barcode carries the scale prefix (the decimal text of startWith).
    static bool hasPrefix(const QString &barcode, qint64 startWith);
    // Reads a barcode that carries the prefix. None when it is too short for
    // the layout, its value has more than seven digits, or it is not made of
    // digits.
    static std::optional<ScaleBarcode> parse(const QString &barcode, qint64 startWith, ScaleType type);
};
