/*
 * Draws a checkable button as a rounded track with a knob; a click leaves the checked state alone
 * because nextCheckState() is overridden to do nothing.
 */
#include "ui/widgets/app_switch.h"

#include <QPainter>

#include "ui/resources/app_colors.h"

AppSwitch::AppSwitch(const QColor &onColor, QWidget *parent) : QAbstractButton(parent), _onColor(onColor)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize AppSwitch::sizeHint() const
{
    return {38, 20};
}

void AppSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? _onColor : AppColors::grey());
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double d = height() - 2;
    // The knob sits at the end in the reading direction when on.
    const bool atEnd = isChecked() != (layoutDirection() == Qt::RightToLeft);
    // At the hinted 38 x 20 the diameter is 18, so the left edge is 1 or 38 - 18 - 1 = 19.
    const QRectF knob(atEnd ? width() - d - 1 : 1, 1, d, d);
    p.setBrush(Qt::white);
    p.drawEllipse(knob);
}
