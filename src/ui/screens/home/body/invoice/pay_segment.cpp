/*
 * Paints one tappable block of the pay bar by hand, with no child widgets: a rounded fill, a white
 * label and an optional picture. The constructor takes the look and the action, build() sets the
 * height and the accessible name, and paintEvent works out the label's size again on each paint,
 * so a new width needs no stored layout. A left click released inside the block ends in tap(),
 * which runs the action.
 */
#include "ui/screens/home/body/invoice/pay_segment.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "base/app_settings.h"
#include "core/utils/app_localizations.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_text_styles.h"

namespace invoice_panel {

using namespace size_literals;

PaySegment::PaySegment(const QColor &color, const QString &labelKey, std::function<void()> onTap,
                       const QString &iconPath, Length size, bool bold, QWidget *parent)
    : BuildableWidget(parent), _color(color), _labelKey(labelKey), _onTap(std::move(onTap)), _size(size), _bold(bold)
{
    setObjectName(labelKey);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (!iconPath.isEmpty())
        _icon = QImage(AppSettings::assetPath(iconPath));
    build();
}

QString PaySegment::label() const
{
    return AppLocalizations::of(this)->translate(_labelKey);
}

void PaySegment::setDimmed(bool dimmed)
{
    if (dimmed == _dimmed)
        return;
    _dimmed = dimmed;
    update();
}

void PaySegment::tap()
{
    if (_onTap)
        _onTap();
}

void PaySegment::build()
{
    // The label is painted: its words are also what the segment is called.
    setAccessibleName(label());
    setFixedHeight(std::max(22, (20_h).rounded()));
    update();
}

void PaySegment::showEvent(QShowEvent *event)
{
    // Built before it joined the window, it could not read its words yet.
    setAccessibleName(label());
    BuildableWidget::showEvent(event);
}

QSize PaySegment::sizeHint() const
{
    // Reports the height build() has fixed, so build() must have run first; the constructor sees
    // to that.
    return {60, height()};
}

QSize PaySegment::minimumSizeHint() const
{
    return {20, height()};
}

void PaySegment::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (_dimmed)
        p.setOpacity(0.5);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), (5_r).px(), (5_r).px());
    p.fillPath(path, _color);

    TextStyle style = _bold ? AppTextStyles::bold_14() : AppTextStyles::regular_12();
    style.size = _size;
    QFont font = style.font();
    const QString text = label();
    const int pad = std::max(2, (3_w).rounded());
    const int iconSide = _icon.isNull() ? 0 : int(height() * 0.62);
    const int iconGap = _icon.isNull() ? 0 : (5_w).rounded();
    // At least 1 even when the padding and the picture use up the block. With width 60, pad 3 and
    // no picture the label gets 54 px.
    const int room = std::max(1, width() - 2 * pad - iconSide - iconGap);
    // The label is made smaller until it fits its block on one line.
    const int natural = QFontMetrics(font).horizontalAdvance(text);
    // Scaled by room over natural width: a 12 px font whose text is 72 px wide in 54 px of room
    // becomes 9 px. Text that fits keeps its size.
    if (natural > room && natural > 0)
        font.setPixelSize(std::max(1, int(font.pixelSize() * double(room) / natural)));
    // Measured again after shrinking, and capped at the room since glyph widths don't scale
    // exactly.
    const int textWidth = std::min(room, QFontMetrics(font).horizontalAdvance(text));
    const int contentWidth = textWidth + iconGap + iconSide;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int start = (width() - contentWidth) / 2;
    // Label then picture in reading order.
    const QRect textRect(rtl ? start + iconSide + iconGap : start, 0, textWidth, height());
    p.setFont(font);
    p.setPen(AppColors::white());
    p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text);
    if (!_icon.isNull()) {
        const QRect iconRect(rtl ? start : start + textWidth + iconGap, (height() - iconSide) / 2, iconSide, iconSide);
        p.drawImage(iconRect, _icon);
    }
}

void PaySegment::mouseReleaseEvent(QMouseEvent *event)
{
    // Dragging out of the block before letting go cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}

} // namespace invoice_panel
