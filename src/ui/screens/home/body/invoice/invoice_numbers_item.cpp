/*
 * Paints one label and value pair directly, without child widgets. valueRect() is the shared
 * geometry: painting, both size hints and the repaint in setValue() start from it, so they agree
 * on the box. build() fixes the height from the two fonts, and valueRect() centres the box in that
 * height.
 */
#include "ui/screens/home/body/invoice/invoice_numbers_item.h"

#include <QPainter>
#include <QPainterPath>

#include "core/utils/app_localizations.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_text_styles.h"
#include "ui/resources/app_theme.h"

namespace invoice_panel {

using namespace size_literals;

InvoiceNumbersItem::InvoiceNumbersItem(const QString &labelKey, QWidget *parent)
    : BuildableWidget(parent), _labelKey(labelKey), _value(QStringLiteral("0.00"))
{
    setObjectName(labelKey);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    build();
}

QString InvoiceNumbersItem::label() const
{
    return AppLocalizations::of(this)->translate(_labelKey);
}

void InvoiceNumbersItem::setValue(const QString &value)
{
    if (value == _value)
        return;
    _value = value;
    // The box is already measured with the new text here. The 40 pixels on each side also repaint
    // what a somewhat wider old box covered, on whichever side the layout direction puts it.
    update(valueRect().adjusted(-40, 0, 40, 0));
    updateGeometry();
}

QFont InvoiceNumbersItem::labelFont() const
{
    TextStyle style = AppTextStyles::regular_12();
    style.size = 9_sp;
    return style.font();
}

QFont InvoiceNumbersItem::valueFont() const
{
    TextStyle style = AppTextStyles::regular_12();
    style.size = 8_sp;
    return style.font();
}

void InvoiceNumbersItem::build()
{
    // The box is its text height plus 4, and 2 more leave a pixel above and below it. Label and
    // value font heights of 12 and 11 give max(12, 15) + 2 = 17.
    setFixedHeight(std::max(QFontMetrics(labelFont()).height(), QFontMetrics(valueFont()).height() + 4) + 2);
    update();
}

QSize InvoiceNumbersItem::sizeHint() const
{
    const int label = QFontMetrics(labelFont()).horizontalAdvance(this->label());
    return {label + 8 + valueRect().width(), height()};
}

QSize InvoiceNumbersItem::minimumSizeHint() const
{
    // Room for the whole value but only 20 pixels beside it: when space is short the label is
    // elided, not the amount.
    return {valueRect().width() + 20, height()};
}

QRect InvoiceNumbersItem::valueRect() const
{
    const int minWidth = std::max(30, (45_w).rounded());
    // With a minimum of 45, a text 20 wide stays in a box of 45 and one 52 wide gets 62.
    const int width = std::max(minWidth, QFontMetrics(valueFont()).horizontalAdvance(_value) + 10);
    const int h = QFontMetrics(valueFont()).height() + 4;
    const int top = (height() - h) / 2;
    return layoutDirection() == Qt::RightToLeft ? QRect(0, top, width, h) : QRect(this->width() - width, top, width, h);
}

void InvoiceNumbersItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = themeOf(this);
    const QRect box = valueRect();
    QPainterPath path;
    path.addRoundedRect(QRectF(box), (5_r).px(), (5_r).px());
    p.fillPath(path, theme.cardColor);
    p.setFont(valueFont());
    p.setPen(theme.brightness == AppTheme::Brightness::Dark ? AppColors::lightCyan() : AppColors::primaryColorFour());
    p.drawText(box, Qt::AlignCenter, _value);

    const QRect labelArea = layoutDirection() == Qt::RightToLeft
                                ? QRect(box.right() + 6, 0, width() - box.width() - 6, height())
                                : QRect(0, 0, width() - box.width() - 6, height());
    p.setFont(labelFont());
    p.setPen(theme.highlightColor);
    p.drawText(labelArea, int(Qt::AlignLeading | Qt::AlignVCenter),
               QFontMetrics(labelFont()).elidedText(label(), Qt::ElideRight, labelArea.width()));
}

} // namespace invoice_panel
