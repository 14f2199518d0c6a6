/*
 * Gives app bar widgets a padded row, a rounded background and a tap action. Subclasses fill row()
 * and override build(), reaching this version of it for the margins and the repaint.
 */
#include "ui/screens/home/app_bar/app_bar_chip.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "ui/resources/app_theme.h"

AppBarChip::AppBarChip(Length radius, QWidget *parent) : BuildableWidget(parent), _radius(radius)
{
    _row = new QHBoxLayout(this);
    _row->setSpacing(0);
    setCursor(Qt::PointingHandCursor);
    build();
}

void AppBarChip::setPadding(Length horizontal, Length vertical)
{
    _padX = horizontal;
    _padY = vertical;
    // The class name keeps this call non-virtual: AppBarIcon::build() calls setPadding(), so a
    // virtual call would lead back into that build() without end.
    AppBarChip::build();
}

void AppBarChip::setPainted(bool painted)
{
    _painted = painted;
    update();
}

void AppBarChip::tap()
{
    if (_onTap)
        _onTap();
}

void AppBarChip::build()
{
    _row->setContentsMargins(_padX.rounded(), _padY.rounded(), _padX.rounded(), _padY.rounded());
    update();
}

void AppBarChip::paintEvent(QPaintEvent *)
{
    if (!_painted)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(themeOf(this).primaryColor);
    const double r = _radius.px();
    painter.drawRoundedRect(QRectF(rect()), r, r);
}

void AppBarChip::mouseReleaseEvent(QMouseEvent *event)
{
    // A chip without an action of its own (the user chip) leaves the click to
    // the widget around it (the profile menu's anchor).
    if (!_onTap) {
        event->ignore();
        return;
    }
    // A press dragged off the chip before the release does nothing, nor do other buttons.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}
