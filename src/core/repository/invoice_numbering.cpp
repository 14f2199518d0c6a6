/*
 * Works out invoice numbers on their text alone and keeps no state. Each number is split into
 * head, counter and tail; two numbers are comparable only when head and tail match. Counters stay
 * strings throughout, so their length is not bound by an integer type.
 */
#include "core/repository/invoice_numbering.h"

#include <algorithm>

namespace {

struct Parts
{
    QString head;   // everything before the counter
    QString digits; // the counter (empty: none)
    QString tail;   // everything after it
};

bool isDigit(QChar c)
{
    // ASCII only, because increment() adds 1 to the character code and wraps at '9';
    // QChar::isDigit would also let other scripts' digits in.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool allDigits(const QString &s)
{
    return !s.isEmpty() && std::all_of(s.cbegin(), s.cend(), isDigit);
}

// Splits around the last run of ASCII digits. For a well-formed number this
// is the prefix up to the first "-" and the counter after it.
Parts split(const QString &text)
{
    // Scans from the right: "inv-0042" gives "inv-", "0042" and an empty tail, "A1B" gives "A",
    // "1" and "B". Without digits both indexes reach 0 and the whole text lands in the tail.
    int end = text.size();
    while (end > 0 && !isDigit(text[end - 1]))
        --end;
    int begin = end;
    while (begin > 0 && isDigit(text[begin - 1]))
        --begin;
    return Parts{text.left(begin), text.mid(begin, end - begin), text.mid(end)};
}

bool wellFormed(const QString &text)
{
    // The first "-" decides: "A-B-0099" leaves "B-0099", which is not all digits.
    const int dash = text.indexOf(QLatin1Char('-'));
    return allDigits(dash < 0 ? text : text.mid(dash + 1));
}

QString increment(const QString &digits)
{
    QString out = digits;
    // Adds 1 with a carry from the right: "0099" becomes "0100". Only a run of nines leaves the
    // loop, and "999" grows to "1000".
    for (int i = out.size() - 1; i >= 0; --i) {
        if (out[i] != QLatin1Char('9')) {
            out[i] = QChar(out[i].unicode() + 1);
            return out;
        }
        out[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + out;
}

QString withoutLeadingZeros(const QString &digits)
{
    int i = 0;
    // Stops before the last digit, so "000" gives "0" and not an empty text.
    while (i < digits.size() - 1 && digits[i] == QLatin1Char('0'))
        ++i;
    return digits.mid(i);
}

int compareDecimal(const QString &a, const QString &b)
{
    const QString x = withoutLeadingZeros(a);
    const QString y = withoutLeadingZeros(b);
    // Without leading zeros the longer counter is the greater: "10" beats "9", which a plain text
    // comparison would reverse. At equal length text order is number order.
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return QString::compare(x, y);
}

} // namespace

QString InvoiceNumbering::next(const QString &last)
{
    const Parts p = split(last);
    if (p.digits.isEmpty())
        return last + QLatin1Char('1');
    // A well-formed number ends with its counter, so there is no tail to put back.
    if (wellFormed(last))
        return p.head + withoutLeadingZeros(increment(p.digits));
    return p.head + increment(p.digits) + p.tail;
}

bool InvoiceNumbering::sameSeries(const QString &a, const QString &b)
{
    const Parts x = split(a);
    const Parts y = split(b);
    return !x.digits.isEmpty() && !y.digits.isEmpty() && x.head == y.head && x.tail == y.tail;
}

QString InvoiceNumbering::series(const QString &number)
{
    const Parts p = split(number);
    return p.digits.isEmpty() ? QString() : p.head + QStringLiteral("{n}") + p.tail;
}

bool InvoiceNumbering::isAhead(const QString &candidate, const QString &current)
{
    return sameSeries(candidate, current) && compareDecimal(split(candidate).digits, split(current).digits) > 0;
}

QString InvoiceNumbering::reconcile(const std::optional<QString> &local, const QString &server,
                                    bool offlineQueueHasSales)
{
    if (!local || local->isEmpty())
        return server;
    if (server.isEmpty())
        return *local;
    // Equal numbers keep the local one, since isAhead is strict.
    if (sameSeries(server, *local))
        return isAhead(server, *local) ? server : *local;
    return offlineQueueHasSales ? *local : server;
}
