/*
 * Draws the body chart: a figure picture filling the widget and, across the same area, a label and
 * value per measurement. For each one paintEvent asks boxRect for the place, labelFont for a size
 * that fits it and the holder for the value. No place is cached, so boxes follow the widget's
 * current size and layout direction. One index runs through the positions table, the label keys
 * and the holder's values, so all three must keep the same order.
 */
#include "ui/screens/home/body/invoice/pop_ups/cloth_sizes_parts/size_chart.h"

#include <QPainter>
#include <algorithm>
#include <QStyle>

#include "core/cubit/home/invoice/sizes_cubit.h"
#include "core/model/tailoring/sizes_model.h"
#include "ui/helper/screen_util.h"
#include "ui/resources/app_images.h"
#include "ui/resources/app_text_styles.h"
#include "ui/resources/app_theme.h"
#include "ui/widgets/app_image.h"
#include "ui/widgets/app_text.h"

using namespace size_literals;

const std::array<QPointF, 14> &SizeChart::positions()
{
    // Chart units, not pixels: the largest x is 425 and the largest y 542, the divisors used in
    // tablePlace. Change them together, or a box lands past the edge.
    static const std::array<QPointF, 14> table{{{300, 5}, {155, 0}, {420, 55}, {55, 55}, {350, 175}, {425, 210},
                                               {55, 210}, {0, 290}, {120, 190}, {360, 245}, {375, 430},
                                               {100, 335}, {380, 500}, {165, 542}}};
    return table;
}

SizeChart::SizeChart(SizesCubit *sizes, QWidget *parent) : QWidget(parent), _sizes(sizes)
{
    setObjectName(QStringLiteral("sizeChart"));
    const QString gender = sizes && sizes->customer().gender == QLatin1String("2") ? QStringLiteral("2") : QStringLiteral("1");
    _picture = new AppImage(AppImageOptions{.imagePath = AppImages::model(gender, themeOf(this).brightness == AppTheme::Brightness::Light), .width = 170, .height = 280,
                                            .boxFit = BoxFit::Contain, .padding = QMargins(4, 4, 4, 4)},
                            this);
    if (sizes)
        connect(sizes, &Cubit::stateChanged, this, qOverload<>(&QWidget::update));
}

// Replays the placing from box 0, since each place depends on the ones before it. Later boxes have
// no effect, so a box stands the same with ten or fourteen shown. The index must be 0 to 13, as
// the table is read unchecked.
QRect SizeChart::boxRect(int index) const
{
    // The table puts some boxes close together; on a small chart they would
    // lie over each other. Each box moves down clear of the boxes before it
    // that it meets, or up when there is no room below.
    QList<QRect> placed;
    for (int i = 0; i <= index; ++i) {
        QRect box = tablePlace(i);
        // Two boxes could push this one to and fro without end, so the moves are capped: 2 for box
        // 0, 28 for box 13.
        for (int tries = 0; tries < 2 * i + 2; ++tries) {
            const auto met = std::find_if(placed.cbegin(), placed.cend(), [&](const QRect &o) { return o.intersects(box); });
            if (met == placed.cend())
                break;
            QRect below = box;
            below.moveTop(met->bottom() + 1);
            // A QRect's bottom() is its last row inside, so in a chart 300 high a bottom of 299
            // still fits and 300 sends the box up.
            if (below.bottom() < height())
                box = below;
            else
                box.moveBottom(met->top() - 1);
        }
        placed.append(box);
    }
    return placed.last();
}

QRect SizeChart::tablePlace(int index) const
{
    const QPointF at = positions()[size_t(index)];
    const int width = std::min(Length::w(70).rounded(), std::max(40, this->width() / 4));
    const int height = std::min(Length::h(64).rounded(), std::max(24, this->height() / 8)) / 2;
    // The table's spread (x up to 425, y up to 542) stretched over the chart
    // itself, so every box stays beside the figure whatever the window.
    const int left = int(at.x() / 425.0 * std::max(0, this->width() - width));
    // Taking off the box's height first keeps the lowest box inside: in a chart 480 high with
    // boxes 30 high, y 542 gives 450 and y 290 gives 240.
    const int top = int(at.y() / 542.0 * std::max(0, this->height() - height));
    // Mirrored for right-to-left layouts; boxRect then moves boxes only up or down, so the
    // mirrored side is kept.
    return QStyle::visualRect(layoutDirection(), rect(), QRect(left, top, width, height));
}

QString SizeChart::boxText(int index) const
{
    if (!_sizes || index < 0 || index >= _sizes->sizeControllers().size())
        return {};
    return AppText::translate(this, QString::fromLatin1(SizesModel::maleLabelKeys()[size_t(index)])) + QLatin1Char('\n') +
           _sizes->sizeControllers().value(index);
}

QFont SizeChart::labelFont(int index) const
{
    TextStyle style = AppTextStyles::regular_12();
    style.size = Length::sp(8);
    QFont font = style.font();
    const QString text = boxText(index).section(QLatin1Char('\n'), 0, 0);
    const int room = boxRect(index).width();
    // Text styles are sized in pixels; a font given in points shrinks the same way.
    if (font.pixelSize() > 0) {
        // The floor of 4 ends the loop even for a label that is still too wide.
        while (font.pixelSize() > 4 && QFontMetrics(font).horizontalAdvance(text) > room)
            font.setPixelSize(font.pixelSize() - 1);
    } else {
        while (font.pointSizeF() > 3 && QFontMetrics(font).horizontalAdvance(text) > room)
            font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    return font;
}

void SizeChart::resizeEvent(QResizeEvent *)
{
    _picture->setGeometry(rect());
}

void SizeChart::paintEvent(QPaintEvent *)
{
    if (!_sizes)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const AppTheme &theme = themeOf(this);
    TextStyle valueStyle = AppTextStyles::regular_12();
    valueStyle.size = Length::sp(7);
    // The table has 14 places, so further values are not drawn; a set of ten stops after box 9.
    for (int i = 0; i < std::min<qsizetype>(14, _sizes->sizeControllers().size()); ++i) {
        const QRect box = boxRect(i);
        const QString text = AppText::translate(this, QString::fromLatin1(SizesModel::maleLabelKeys()[size_t(i)]));
        p.setFont(labelFont(i));
        p.setPen(theme.primaryColorDark);
        const int half = box.height() / 2;
        p.drawText(QRect(box.left(), box.top(), box.width(), half), Qt::AlignCenter, text);
        QFont value = valueStyle.font();
        value.setWeight(QFont::DemiBold);
        p.setFont(value);
        p.setPen(theme.highlightColor);
        p.drawText(QRect(box.left(), box.top() + half, box.width(), box.height() - half), Qt::AlignCenter,
                   _sizes->sizeControllers().value(i));
    }
}
