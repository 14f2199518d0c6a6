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
    for (int i = 0; i < 4; ++i) {
        // Each cube unfolds (10-25 %), stays (25-75 %), folds away (75-90 %)
        // and is gone for the rest, a quarter of a second after the one before.
        const double phase = std::fmod(t - i * 0.125 + 1.0, 1.0);
        double visibility = 0.0;
        if (phase >= 0.10 && phase < 0.25)
            visibility = (phase - 0.10) / 0.15;
        else if (phase >= 0.25 && phase < 0.75)
            visibility = 1.0;
        else if (phase >= 0.75 && phase < 0.90)
            visibility = 1.0 - (phase - 0.75) / 0.15;
        if (visibility <= 0.0)
            continue;
        QColor c = colour;
        c.setAlphaF(float(visibility));
        painter.save();
        // Cube i sits in quarter i going round clockwise; it folds towards the centre.
        painter.rotate(90.0 * i);
        painter.fillRect(QRectF(-cube, -cube * visibility, cube, cube * visibility), c);
        painter.restore();
    }
}
