/*
 * Judges the shape of an address while it is being typed, not its values: "192." and an empty
 * group pass, while "1921" is refused for its fourth digit.
 */
#include "ui/screens/home/drawer_screens/printers/ipv4_filter.h"

#include <QRegularExpression>

bool acceptIpv4Edit(const QString &previous, const QString &next)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{0,3}(\\.\\d{0,3}){0,3}$"));
    if (next.size() < previous.size())
        return true;
    // Only ASCII digits: \d would also take other scripts' digits.
    for (const QChar c : next)
        if (c != QLatin1Char('.') && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return false;
    return pattern.match(next).hasMatch();
}
