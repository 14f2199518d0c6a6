/*
 * Maps order types to their member names and back through one table, and builds the icon path from
 * the same name. Renaming an entry therefore also changes which icon file is looked for.
 */
#include "core/enums/order_type.h"

#include <array>

namespace {
// Indexed by the enum's value, so the order must match OrderType.
constexpr std::array<const char *, 3> kNames{"pickUpOrder", "localOrder", "deliveryOrder"};
}

QString OrderTypeEx::name(OrderType type)
{
    return QString::fromLatin1(kNames[static_cast<size_t>(type)]);
}

std::optional<OrderType> OrderTypeEx::fromString(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    for (size_t i = 0; i < kNames.size(); ++i)
        if (*text == QLatin1String(kNames[i]))
            return static_cast<OrderType>(i);
    return std::nullopt;
}

QString OrderTypeEx::icon(OrderType type)
{
    return QStringLiteral("assets/icons/order_type/") + name(type) + QStringLiteral(".png");
}
