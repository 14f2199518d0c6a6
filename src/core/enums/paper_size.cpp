/*
 * Converts paper sizes to labels and back by position: "80 mm" is at index 1, the value of mm80,
 * so labels() must follow the enum's order.
 */
#include "core/enums/paper_size.h"

QStringList PaperSizeEx::labels()
{
    return {QStringLiteral("58 mm"), QStringLiteral("80 mm"), QStringLiteral("A4")};
}

QString PaperSizeEx::label(PaperSize size)
{
    return labels().at(static_cast<int>(size));
}

std::optional<PaperSize> PaperSizeEx::fromLabel(const QString &label)
{
    const int i = labels().indexOf(label);
    if (i < 0)
        return std::nullopt;
    return static_cast<PaperSize>(i);
}
