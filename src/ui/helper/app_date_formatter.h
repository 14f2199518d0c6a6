#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Dates on screens and receipts, always in United States English, whatever
// the interface language ("1/5/2024 3:04:05 PM").
class AppDateFormatter
{
public:
    // Reads the text as an ISO 8601 date and time ("2024-01-05 15:04:05",
    // "2024-01-05T12:04:05.000000Z", "2024-01-05"), converts it to local time
    // and formats it with the pattern (a skeleton such as "yMd", "jms", "jm",
    // or an explicit pattern such as "EEE, M/d/y"); with jms the time
    // ("h:mm:ss a") follows after a blank. No text gives an empty text; a text
    // that is not such a date is shown as it was received.
    static QString getDate(const std::optional<QString> &date, const QString &format = QStringLiteral("yMd"),
                           bool jms = true);

    // The pattern applied to a date and time, in United States English.
    static QString format(const QDateTime &dateTime, const QString &pattern);
    // The ISO 8601 text as a local date and time; invalid when unreadable.
    static QDateTime parse(const QString &text);
};
