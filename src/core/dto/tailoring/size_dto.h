#pragma once

#include <QString>
#include <array>
#include <optional>

#include "core/dto/tailoring/sizes.h"
#include "core/dto/tailoring/types.h"

// The body that creates or changes a customer's measurement set.
struct SizeDTO
{
    Sizes sizes;
    bool male = true;
    // The picture chosen for each garment part, by part index (none: no choice).
    std::array<std::optional<int>, 4> partChoices;
    qint64 customerId = 0; // 0 when the cart has no customer
    QString name;
    // The pictures written are those of the theme the cashier chose.
    bool lightTheme = false;
    // Each garment part's title in the cashier's language, by part index.
    std::array<QString, 4> partTitles;

    Json toJson() const;

    // The garment-part entry written for a picture of a part.
    Types typesEntry(int part, int picture) const;
    // "app-assets/images/tailor/" + "l" (light theme) or "d" + "-" +
    // picture with the part's offset + ".png".
    static QString getImgPath(int part, int picture, bool lightTheme);
};
