/*
 * Matches the whole edited text against a pattern, which also accepts half-typed figures such as
 * "12." and ".5".
 */
#include "ui/screens/home/body/invoice/pay/widgets/money_input_filter.h"

#include <QRegularExpression>

bool MoneyInputFilter::isMoneyText(const QString &text, int decimals)
{
    // With no decimals the point is refused as well.
    const QString pattern = decimals > 0 ? QStringLiteral("^[0-9]*(\\.[0-9]{0,%1})?$").arg(decimals) : QStringLiteral("^[0-9]*$");
    return QRegularExpression(pattern).match(text).hasMatch();
}

QString MoneyInputFilter::format(const QString &oldText, const QString &newText) const
{
    return isMoneyText(newText, _decimals) ? newText : oldText;
}
