#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

struct Table;
struct Order;

// The clock of a rented table: when its order started, how long the rent
// runs and how the time used reads on the card.
namespace RentClock {

// The order's updated_at, else its date, as local time; none when both are
// absent or unreadable.
std::optional<QDateTime> startOf(const Order &order);
// Whole seconds since the order started (the start is now when unknown).
qint64 elapsedSeconds(const Table &table, const QDateTime &now);
// The rent in minutes: period x count of the rent line (1 without one) x
// minutes of the unit; none (unlimited) without a rent product, period or unit.
std::optional<qint64> limitMinutes(const Table &table);
// Whether the rent time is used up.
bool timedOut(const Table &table, const QDateTime &now);
// The time used in words ("1:30 minutes ago", "منذ 3 أيام"), held at the
// limit once it is reached. languageCode "en" gives English, else Arabic.
QString elapsedText(const Table &table, const QDateTime &now, const QString &languageCode);
// The words for a number of seconds, without the limit.
QString words(qint64 seconds, const QString &languageCode);
// The desktop notification of a used-up rent: {title, body}.
std::pair<QString, QString> timeoutNotification(const Table &table, const QString &languageCode);

} // namespace RentClock
