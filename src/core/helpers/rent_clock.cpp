/*
 * Works out how long a rented table has been in use and puts that time into words. The start comes
 * from the order's text dates, elapsedSeconds measures from it to the caller's now, and
 * limitMinutes gives the span the rent allows; timedOut and elapsedText compare the two in
 * seconds. The current time is not read here, so calls given the same now agree with each other.
 */
#include "core/helpers/rent_clock.h"

#include <QStringList>

#include "core/model/tables/table.h"

namespace RentClock {

namespace {

std::optional<QDateTime> parseLocal(const std::optional<QString> &text)
{
    // Blank text counts as absent, which lets startOf go on to the order's other date.
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    const QString t = text->trimmed();
    QDateTime at = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(t, Qt::ISODate);
    if (!at.isValid()) {
        // The back office's "2026-01-02 10:00:00.000" form.
        for (const char *format : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm"}) {
            // The text is cut to the pattern's length, so characters beyond it do not fail the
            // parse. The longest pattern goes first, to keep the milliseconds where there are any.
            at = QDateTime::fromString(t.left(QString::fromLatin1(format).size()), QString::fromLatin1(format));
            if (at.isValid())
                break;
        }
    }
    if (!at.isValid())
        return std::nullopt;
    // A time with an offset or a Z is converted here; one without is taken as local already.
    return at.toLocalTime();
}

QString two(qint64 n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// wordsFor fills these by position, so the order of the fields must match both of its lists.
struct Words
{
    QString seconds, minutes, hours, days, weeks, months, years, andWord;
};

const Words &wordsFor(bool english)
{
    static const Words en{"seconds", "minutes", "hours", "days", "weeks", "months", "years", "and"};
    static const Words ar{"ثواني", "دقائق", "ساعات", "أيام", "أسابيع", "أشهر", "سنوات", "و"};
    return english ? en : ar;
}

} // namespace

std::optional<QDateTime> startOf(const Order &order)
{
    if (auto at = parseLocal(order.updatedAt))
        return at;
    return parseLocal(order.date);
}

qint64 elapsedSeconds(const Table &table, const QDateTime &now)
{
    std::optional<QDateTime> start = table.order ? startOf(*table.order) : std::nullopt;
    if (!start)
        return 0;
    // A start later than now counts as 0 seconds, not as a negative time.
    return std::max<qint64>(0, start->secsTo(now));
}

std::optional<qint64> limitMinutes(const Table &table)
{
    if (!table.product || !table.product->rentPeriod || !table.product->rentType)
        return std::nullopt;
    // Stays 1 unless an order line carries the rent product's id; the first such line decides. A
    // product without an id is not looked up, as it would equal a line that has none either.
    double quantity = 1;
    if (table.order && table.product->id) {
        for (const Product &line : table.order->products) {
            if (line.id == table.product->id) {
                quantity = line.count;
                break;
            }
        }
    }
    // Multiplied as doubles so that a fractional count works, then cut to whole minutes: period 1,
    // count 1.5 and a unit of 60 minutes give 90.
    return qint64(double(*table.product->rentPeriod) * quantity * double(RentEx::minutes(*table.product->rentType)));
}

bool timedOut(const Table &table, const QDateTime &now)
{
    const auto limit = limitMinutes(table);
    // Reaching the limit is enough: 90 minutes are used up at second 5400. Without a limit the
    // answer is false.
    return limit && elapsedSeconds(table, now) >= *limit * 60;
}

// The largest unit that fits leads and the smaller ones follow as a remainder. Months count as 30
// days and years as 365, not by the calendar.
QString words(qint64 s, const QString &languageCode)
{
    const bool english = languageCode == QLatin1String("en");
    const Words &w = wordsFor(english);
    const qint64 m = s / 60, h = s / 3600, d = s / 86400;
    QString text;
    if (s < 60) {
        text = QString::number(s) + ' ' + w.seconds;
    } else if (m < 60) {
        text = QString::number(m) + ':' + two(s % 60) + ' ' + w.minutes;
    } else if (h < 24) {
        // m holds all the minutes, not those of the last hour: 3725 seconds give h 1 and m 62, so
        // the text is 1:02:05.
        text = QString::number(h) + ':' + two(m % 60) + ':' + two(s % 60) + ' ' + w.hours;
    } else if (d < 7) {
        text = QString::number(d) + ' ' + w.days + ' ';
        // h holds all the hours, so 26 hours read as 1 day and 2 hours; a remainder of zero is
        // left out.
        if (h % 24 != 0)
            text += w.andWord + ' ' + QString::number(h % 24) + ' ' + w.hours;
    } else if (d < 30) {
        text = QString::number(d / 7) + ' ' + w.weeks + ' ';
        if (d % 7 != 0)
            text += w.andWord + ' ' + QString::number(d % 7) + ' ' + w.days;
    } else if (d < 365) {
        text = QString::number(d / 30) + ' ' + w.months + ' ';
        if (d % 30 != 0)
            text += w.andWord + ' ' + QString::number(d % 30) + ' ' + w.days;
    } else {
        // 400 days give y 1 and r 35, which is 1 year, 1 month and 5 days.
        const qint64 y = d / 365, r = d % 365;
        text = QString::number(y) + ' ' + w.years + ' ';
        if (r / 30 != 0)
            text += w.andWord + ' ' + QString::number(r / 30) + ' ' + w.months;
        text += ' ';
        if (r % 30 != 0)
            text += w.andWord + ' ' + QString::number(r % 30) + ' ' + w.days;
    }
    return english ? text + QStringLiteral(" ago") : QStringLiteral("منذ ") + text;
}

QString elapsedText(const Table &table, const QDateTime &now, const QString &languageCode)
{
    qint64 seconds = elapsedSeconds(table, now);
    // A rent of 90 minutes reads 1:30:00 from second 5400 on, however late the table is looked at.
    if (const auto limit = limitMinutes(table); limit && seconds >= *limit * 60)
        seconds = *limit * 60;
    return words(seconds, languageCode);
}

std::pair<QString, QString> timeoutNotification(const Table &table, const QString &languageCode)
{
    // Without a table number the body ends after its fixed text.
    const QString number = table.tableNumber ? QString::number(qint64(table.tableNumber->value())) : QString();
    if (languageCode == QLatin1String("en"))
        return {QStringLiteral("Rent Table"), QStringLiteral("Time Exceeded for table ") + number};
    return {QStringLiteral("طاوله للايجار"), QStringLiteral("انهاء الوقت للطاوله رقم ") + number};
}

} // namespace RentClock
