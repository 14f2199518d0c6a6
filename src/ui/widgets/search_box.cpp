/*
 * Paints a rounded yellow box and, when the SVG could be loaded, the picture centred in it. Both
 * follow the widget's current size.
 */
#include "ui/widgets/search_box.h"

#include <QPainter>
#include <QPainterPath>

#include "base/app_settings.h"
#include "ui/helper/screen_util.h"
#include "ui/resources/app_colors.h"

SearchBox::SearchBox(QWidget *parent)
    : BuildableWidget(parent), _picture(AppSettings::assetPath(iconPath))
{
    setMinimumSize(16, 16);
}

QSize SearchBox::sizeHint() const
{
    const int side = std::max(20, Length::h(18).rounded());
    return QSize(side, side);
}

QRectF SearchBox::pictureRect() const
{
    const QSizeF natural = _picture.isValid() ? QSizeF(_picture.defaultSize()) : QSizeF(1, 1);
    // A box of 40 by 20 gives a side of 14, and a picture twice as wide as high becomes 14 by 7.
    const double side = std::min(width(), height()) * 0.7;
    QSizeF fitted = natural.scaled(QSizeF(side, side), Qt::KeepAspectRatio);
    QRectF placed(QPointF(0, 0), fitted);
    placed.moveCenter(QRectF(rect()).center());
    return placed;
}

void SearchBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    const double radius = Length::r(6).px();
    box.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(box, AppColors::deepYellow());
    if (_picture.isValid())
        _picture.render(&painter, pictureRect());
}
