#include "ui/widgets/number_input_filter.h"

#include <QRegularExpression>

QString NumberInputFilter::keepNumber(const QString &text)
{
    // ASCII digits only: other scripts' digits are not numbers to the back office.
    static const QRegularExpression number(QStringLiteral(R"(^[0-9]+\.?[0-9]*)"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(0) : QString();
}

QString NumberInputFilter::format(const QString &oldText, const QString &newText) const
{
    Q_UNUSED(oldText)
    return keepNumber(newText);
}
