/*
 * Paints a square button with an SVG icon turned white, and runs a callback on a left click.
 * build() sets the size from the current scale, and paintEvent works out the icon's place from
 * that size.
 */
#include "ui/helper/screen_util.h"
#include "ui/screens/home/body/invoice/add_button.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include "base/app_settings.h"
#include "ui/resources/app_colors.h"

namespace invoice_panel {

using namespace size_literals;

AddButton::AddButton(std::function<void()> onTap, std::optional<QColor> color, const QString &iconPath, QWidget *parent)
    : BuildableWidget(parent), _onTap(std::move(onTap)), _color(color), _iconPath(iconPath),
      _icon(std::make_unique<QSvgRenderer>(AppSettings::assetPath(iconPath)))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    build();
}

// Defined here, where QSvgRenderer is a complete type, as the unique_ptr needs to delete it.
AddButton::~AddButton() = default;

QColor AddButton::color() const
{
    return _color.value_or(AppColors::primaryColorLight());
}

void AddButton::tap()
{
    if (_onTap)
        _onTap();
}

void AddButton::build()
{
    // Never under 18 pixels: a scaled 15 still gives 18.
    const int side = std::max(18, (20_r).rounded());
    setFixedSize(side, side);
    update();
}

void AddButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), (6_r).px(), (6_r).px());
    p.fillPath(path, color());
    if (!_icon->isValid())
        return;
    // The icon in white, whatever colour the file draws it in.
    const int side = std::max(8, int(width() * 0.55));
    // Centres the icon: a 20 pixel button gives a side of 11 and an offset of 4.
    const QRect box((width() - side) / 2, (height() - side) / 2, side, side);
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels to stay sharp: at ratio 2, an 11 pixel box gets a 22 pixel image.
    QImage icon(box.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    icon.setDevicePixelRatio(ratio);
    icon.fill(Qt::transparent);
    {
        QPainter ip(&icon);
        _icon->render(&ip, QRectF(QPointF(0, 0), QSizeF(box.size())));
        // SourceIn keeps the icon's alpha and replaces its colour, which is why the image starts
        // out transparent.
        ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
        ip.fillRect(QRectF(QPointF(0, 0), QSizeF(box.size())), AppColors::white());
    }
    p.drawImage(box.topLeft(), icon);
}

void AddButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the button cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}

} // namespace invoice_panel
