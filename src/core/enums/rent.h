#pragma once

#include <QString>
#include <optional>

// The period unit of a rented table's rent product ("rent_type", by member name).
enum class Rent { year, month, week, hour, minutes };

namespace RentEx {
QString name(Rent rent);
// Exact member-name match; none otherwise ("Ex2Rent.toRent").
std::optional<Rent> toRent(const QString &text);
// English word when the language is "en", Arabic otherwise ("ExRent.locale").
QString locale(Rent rent, const QString &languageCode);
// Minutes in one unit: a month is 30 days, a year 365 days.
qint64 minutes(Rent rent);
} // namespace RentEx
