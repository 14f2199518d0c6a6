#pragma once

#include <QString>
#include <optional>

// The kind of a weighing-scale barcode: it carries the price or the weight.
enum class ScaleType { price, weight };

namespace ScaleTypeEx {
// price only for exactly "price"; weight for every other text and for none.
inline ScaleType fromString(const std::optional<QString> &text)
{
    return text && *text == QLatin1String("price") ? ScaleType::price : ScaleType::weight;
}
inline QString name(ScaleType type)
{
    return type == ScaleType::price ? QStringLiteral("price") : QStringLiteral("weight");
}
} // namespace ScaleTypeEx
