/*
 * Reads ISO 8601 text with one regular expression, moves it to local time and writes it out
 * through letter patterns. getDate chains the two halves: parse gives an invalid QDateTime for
 * text it cannot read, and the text then comes back unchanged. format first expands a known
 * skeleton, then walks the pattern, copying quoted text and punctuation and handing each run of
 * one ASCII letter to field.
 */
#include "ui/helper/app_date_formatter.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

// The United States English patterns of the skeletons callers use.
QString expandSkeleton(const QString &pattern)
{
    if (pattern == QLatin1String("yMd"))
        return QStringLiteral("M/d/y");
    if (pattern == QLatin1String("jms"))
        return QStringLiteral("h:mm:ss a");
    if (pattern == QLatin1String("jm"))
        return QStringLiteral("h:mm a");
    if (pattern == QLatin1String("Hms"))
        return QStringLiteral("HH:mm:ss");
    if (pattern == QLatin1String("yMMMd"))
        return QStringLiteral("MMM d, y");
    if (pattern == QLatin1String("MEd"))
        return QStringLiteral("EEE, M/d");
    // An explicit pattern such as "EEE, M/d/y" equals no skeleton and passes through unchanged.
    return pattern;
}

QString padded(int value, int width) { return QString::number(value).rightJustified(width, QLatin1Char('0')); }

QString field(QChar letter, int count, const QDateTime &at)
{
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QDate date = at.date();
    const QTime time = at.time();
    switch (letter.unicode()) {
    case 'y':
        // Padding never shortens, so 2024 stays "2024" for y; yy alone is cut, to "24".
        return count == 2 ? padded(date.year() % 100, 2) : padded(date.year(), count);
    case 'M':
    case 'L':
        if (count >= 4)
            return us.monthName(date.month(), QLocale::LongFormat);
        if (count == 3)
            return us.monthName(date.month(), QLocale::ShortFormat);
        return padded(date.month(), count);
    case 'd':
        return padded(date.day(), count);
    case 'E':
        return us.dayName(date.dayOfWeek(), count >= 4 ? QLocale::LongFormat : QLocale::ShortFormat);
    case 'h': {
        // Hours 0 and 12 both leave 0 and are shown as 12, while 15 becomes 3.
        const int hour = time.hour() % 12;
        return padded(hour == 0 ? 12 : hour, count);
    }
    case 'H':
        return padded(time.hour(), count);
    case 'm':
        return padded(time.minute(), count);
    case 's':
        return padded(time.second(), count);
    case 'S':
        // Digits are cut off, not rounded: 45 ms is "045", so SS gives "04". More than three
        // letters still give three digits.
        return padded(time.msec(), 3).left(count);
    case 'a':
        return time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    default:
        return QString(count, letter);
    }
}

} // namespace

QString AppDateFormatter::format(const QDateTime &dateTime, const QString &pattern)
{
    const QString expanded = expandSkeleton(pattern);
    QString out;
    for (int i = 0; i < expanded.size();) {
        const QChar c = expanded.at(i);
        if (c == QLatin1Char('\'')) {
            // Quoted literal text; '' is one quote.
            int end = i + 1;
            QString literal;
            while (end < expanded.size()) {
                if (expanded.at(end) == QLatin1Char('\'')) {
                    if (end + 1 < expanded.size() && expanded.at(end + 1) == QLatin1Char('\'')) {
                        literal += QLatin1Char('\'');
                        end += 2;
                        continue;
                    }
                    break;
                }
                literal += expanded.at(end++);
            }
            // A closing quote directly after the opening one is the pair '' and gives one quote.
            // The bound check keeps a lone quote at the end of the pattern from counting as such a
            // pair; an unclosed literal runs to the end.
            out += end == i + 1 && end < expanded.size() ? QStringLiteral("'") : literal;
            i = end + 1;
            continue;
        }
        if (!c.isLetter() || c.unicode() > 127) {
            out += c;
            ++i;
            continue;
        }
        int count = 1;
        while (i + count < expanded.size() && expanded.at(i + count) == c)
            ++count;
        out += field(c, count, dateTime);
        i += count;
    }
    return out;
}

QDateTime AppDateFormatter::parse(const QString &text)
{
    // Groups 1 to 3 hold the date, 4 to 7 the time with its fraction, 8 the zone. Dashes and
    // colons are optional, so "20240105T150405Z" matches too.
    static const QRegularExpression iso(QStringLiteral(
        R"(^\s*([+-]?\d{4,6})-?(\d{2})-?(\d{2})(?:[T ](\d{2})(?::?(\d{2})(?::?(\d{2})(?:[.,](\d{1,9}))?)?)?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?\s*$)"));
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QString fraction = m.captured(7);
    // The fraction is brought to exactly three digits: "5" becomes 500 ms, "123456" becomes 123
    // ms.
    const int msec = fraction.isEmpty() ? 0 : fraction.left(3).leftJustified(3, QLatin1Char('0')).toInt();
    // Groups that took no part in the match convert to 0, so a date alone means midnight.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), msec);
    // The expression checks digit counts only; a date such as 2024-02-30 or an hour of 25 is
    // refused here.
    if (!date.isValid() || !time.isValid())
        return {};
    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return QDateTime(date, time); // already local
    int offset = 0;
    if (zone != QLatin1String("Z") && zone != QLatin1String("z")) {
        // Without the colon both spellings read alike: "+05:30" becomes "+0530", which is 5 hours
        // and 30 minutes or 19800 seconds. "-03" has only three characters, so its minutes are 0
        // and the offset is -10800.
        const QString digits = QString(zone).remove(QLatin1Char(':'));
        const int hours = digits.mid(1, 2).toInt();
        const int minutes = digits.size() > 3 ? digits.mid(3, 2).toInt() : 0;
        if (hours > 23 || minutes > 59)
            return {};
        offset = (hours * 60 + minutes) * 60 * (digits.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    return QDateTime(date, time, QTimeZone(offset)).toLocalTime();
}

QString AppDateFormatter::getDate(const std::optional<QString> &date, const QString &format, bool jms)
{
    if (!date)
        return {};
    const QDateTime at = parse(*date);
    if (!at.isValid())
        return *date; // a date the back office wrote in another form is shown as it came
    QString text = AppDateFormatter::format(at, format);
    if (jms)
        text += QLatin1Char(' ') + AppDateFormatter::format(at, QStringLiteral("jms"));
    return text;
}
