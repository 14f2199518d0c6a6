/*
 * Makes the shared text styles and turns a style into a QFont. Styles hold their size as a Length,
 * so they outlive a resize, but a QFont already taken from one does not follow it.
 */
#include "ui/resources/app_text_styles.h"

#include <algorithm>
#include <map>
#include <cmath>

const QString AppTextStyles::family = QStringLiteral("RB");

QFont TextStyle::font() const
{
    QFont f;
    f.setFamilies({family});
    // QFont wants a pixel size above zero, hence the minimum of 1. A size of 14_sp in a 1520-wide
    // window gives 28 pixels.
    f.setPixelSize(std::max(1, int(std::lround(size.px()))));
    f.setWeight(QFont::Weight(weight));
    return f;
}

namespace {
const TextStyle &style(double size, int weight)
{
    // One object per (size, weight): the styles are created once, on first use.
    static std::map<std::pair<double, int>, TextStyle> styles;
    auto it = styles.find({size, weight});
    if (it == styles.end())
        it = styles.emplace(std::make_pair(size, weight), TextStyle{AppTextStyles::family, Length::sp(size), weight, std::nullopt, std::nullopt}).first;
    // Returning a reference works because a std::map does not move its entries when others are
    // added.
    return it->second;
}
} // namespace

const TextStyle &AppTextStyles::regular_10() { return style(10, 400); }
const TextStyle &AppTextStyles::regular_12() { return style(12, 400); }
const TextStyle &AppTextStyles::regular_14() { return style(14, 400); }
const TextStyle &AppTextStyles::regular_15() { return style(15, 400); }
const TextStyle &AppTextStyles::regular_16() { return regular_15(); }
const TextStyle &AppTextStyles::semiBold_12() { return style(12, 600); }
const TextStyle &AppTextStyles::semiBold_14() { return style(14, 600); }
const TextStyle &AppTextStyles::bold_14() { return style(14, 700); }
const TextStyle &AppTextStyles::bold_24() { return style(24, 700); }

// Goes through a temporary style, so the family comes from TextStyle's default and the shared map
// gets no entry.
QFont TextStyle::fontOf(double fontUnits, int weight)
{
    TextStyle style;
    style.size = Length::sp(fontUnits);
    style.weight = weight;
    return style.font();
}
