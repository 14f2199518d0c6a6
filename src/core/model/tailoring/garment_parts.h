#pragma once

#include <QString>

// The four garment parts of a made-to-measure set (collar, pocket, sleeve,
// placket) and how the back office numbers their pictures: a part's picture
// travels as its number plus the part's offset, so picture ids of all parts
// share one number space on the server.
namespace GarmentParts {

inline constexpr int count = 4;

// 20, 1, 10, 40 for parts 0 to 3; any other index adds nothing.
inline int offset(int part)
{
    switch (part) {
    case 0: return 20;
    case 1: return 1;
    case 2: return 10;
    case 3: return 40;
    default: return 0;
    }
}

// Locale key of a part's title ("collar_type", ...); empty for other indexes.
inline QString titleKey(int part)
{
    switch (part) {
    case 0: return QStringLiteral("collar_type");
    case 1: return QStringLiteral("pocket_type");
    case 2: return QStringLiteral("sleeve_type");
    case 3: return QStringLiteral("jezo_type");
    default: return {};
    }
}

} // namespace GarmentParts
