/*
 * Paints a rounded bar with a lighter band that sweeps from left to right. A timer moves _phase on
 * and asks for a repaint, and paintEvent turns _phase into the place of the gradient. The timer
 * runs only between a show event and a hide event, so a hidden bar costs no repaints.
 */
#include "ui/helper/screen_util.h"
#include "ui/screens/home/body/invoice/shimmer_bar.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "ui/resources/app_colors.h"

namespace invoice_panel {

using namespace size_literals;

ShimmerBar::ShimmerBar(QWidget *parent) : BuildableWidget(parent)
{
    setObjectName(QStringLiteral("shimmer"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _timer.setInterval(40);
    connect(&_timer, &QTimer::timeout, this, [this] {
        // The band reaches 0.3 of the width to each side of _phase. At 1.4 it starts at 1.1 and at
        // -0.4 it ends at -0.1, so it is off the bar at both ends and the jump back isn't seen.
        _phase += 0.04;
        if (_phase > 1.4)
            _phase = -0.4;
        update();
    });
    build();
}

void ShimmerBar::build()
{
    setFixedHeight(std::max(14, (20_h).rounded()));
    update();
}

void ShimmerBar::showEvent(QShowEvent *event)
{
    BuildableWidget::showEvent(event);
    _timer.start();
}

void ShimmerBar::hideEvent(QHideEvent *event)
{
    BuildableWidget::hideEvent(event);
    _timer.stop();
}

void ShimmerBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outer;
    outer.addRoundedRect(QRectF(rect()), (10_r).px(), (10_r).px());
    p.fillPath(outer, AppColors::primaryColorTwo());
    // Centred vertically: whatever the widget's height, the inner bar is 18_h less 2 pixels tall.
    const QRectF inner = QRectF(rect()).adjusted(3, (height() - (18_h).px()) / 2 + 1, -3, -((height() - (18_h).px()) / 2 + 1));
    QColor base = AppColors::textColor();
    base.setAlphaF(0.35);
    QColor light = AppColors::textColor();
    light.setAlphaF(0.12);
    QLinearGradient sweep(inner.left() + inner.width() * (_phase - 0.3), 0, inner.left() + inner.width() * (_phase + 0.3), 0);
    sweep.setColorAt(0, base);
    sweep.setColorAt(0.5, light);
    sweep.setColorAt(1, base);
    QPainterPath bar;
    bar.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    p.fillPath(bar, sweep);
}

} // namespace invoice_panel
