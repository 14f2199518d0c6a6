#pragma once

#include <QString>
#include <optional>

// The kind of order of a sale. Travels by member name ("order_type").
enum class OrderType { pickUpOrder, localOrder, deliveryOrder };

namespace OrderTypeEx {
QString name(OrderType type);
// Exact, case-sensitive match of the member name; none otherwise.
std::optional<OrderType> fromString(const std::optional<QString> &text);
QString icon(OrderType type);
} // namespace OrderTypeEx
