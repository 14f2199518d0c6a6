#include "ui/widgets/app_loading.h"

#include <QPainter>
#include <cmath>

#include "ui/helper/screen_util.h"
#include "ui/resources/app_colors.h"

AppLoading::AppLoading(double size, QWidget *parent) : BuildableWidget(parent), _size(size)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _cycle.setStartValue(0.0);
    _cycle.setEndValue(1.0);
    _cycle.setDuration(cycleMs);
    _cycle.setLoopCount(-1);
    connect(&_cycle, &QVariantAnimation::valueChanged, this, [this] { update(); });
    build();
}

void AppLoading::build()
{
    setMinimumSize(Length::w(_size).rounded(), Length::w(_size).rounded());
    updateGeometry();
}

QSize AppLoading::sizeHint() const
{
    const int side = Length::w(_size).rounded();
    return {side, side};
}

void AppLoading::showEvent(QShowEvent *event)
{
    BuildableWidget::showEvent(event);
    _cycle.start();
}

void AppLoading::hideEvent(QHideEvent *event)
{
    _cycle.stop();
    BuildableWidget::hideEvent(event);
}

void AppLoading::paintEvent(QPaintEvent *)
{
    // Four cubes in a square turned by 45 degrees; each folds away and back
    // in turn, a quarter of the cycle after the one before.
    const double side = Length::w(_size).px();
    const double cube = side / 2.0 / std::sqrt(2.0);
    const double t = _cycle.state() == QAbstractAnimation::Running ? _cycle.currentValue().toDouble() : 0.0;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(45);
    const QColor colour = AppColors::primaryColorOne();
    const QPointF corners[4] = {{-cube, -cube}, {0, -cube}, {0, 0}, {-cube, 0}};
    for (int i = 0; i < 4; ++i) {
        double phase = std::fmod(t - i * 0.125 + 1.0, 1.0);
        // Visible for the first and last part of the cycle, folded in the middle.
        double visibility = 1.0;
        if (phase > 0.1 && phase < 0.75)
            visibility = std::max(0.0, 1.0 - (phase < 0.25 ? (phase - 0.1) / 0.15 : 1.0) + (phase > 0.6 ? (phase - 0.6) / 0.15 : 0.0));
        visibility = std::clamp(visibility, 0.0, 1.0);
        QColor c = colour;
        c.setAlphaF(float(visibility));
        painter.fillRect(QRectF(corners[i], QSizeF(cube, cube * std::max(0.05, visibility))), c);
    }
}
