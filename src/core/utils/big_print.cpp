/*
 * Cuts a long text into console-sized pieces and logs each as its own debug entry.
 */
#include "core/utils/big_print.h"

#include <QRegularExpression>
#include <QStringList>

#include "core/utils/log.h"

QStringList bigPrintLines(const QString &text)
{
    static const QRegularExpression terminators(QStringLiteral("[\\n\\r\\x{2028}\\x{2029}]"));
    QStringList out;
    // A line of 1700 characters gives pieces of 800, 800 and 100.
    for (const QString &line : text.split(terminators, Qt::SkipEmptyParts))
        for (qsizetype i = 0; i < line.size(); i += 800)
            out << line.mid(i, 800);
    return out;
}

void bigPrint(const QString &text)
{
    for (const QString &line : bigPrintLines(text))
        qCDebug(lcApp).noquote() << line;
}
