#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

#include "ui/helper/screen_util.h"

// A text style: family, size, weight and, optionally, a line height (a
// multiplier of the font size) and a colour.
struct TextStyle
{
    QString family = QStringLiteral("RB");
    Length size = Length::sp(14);
    int weight = 400; // 100..900, as QFont::Weight
    std::optional<double> height;
    std::optional<QColor> color;

    // The font at the current window size.
    QFont font() const;
    // The program's family at a size in font units and a weight.
    static QFont fontOf(double fontUnits, int weight = 400);
};

// The program's text styles, all in the family "RB"; sizes in font units.
class AppTextStyles
{
public:
    static const QString family; // "RB"

    static const TextStyle &regular_10();
    static const TextStyle &regular_12();
    static const TextStyle &regular_14();
    static const TextStyle &regular_15();
    static const TextStyle &regular_16(); // the same style as regular_15
    static const TextStyle &semiBold_12();
    static const TextStyle &semiBold_14();
    static const TextStyle &bold_14();
    static const TextStyle &bold_24();
};
