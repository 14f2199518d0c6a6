/*
 * Lays out an optional title strip above a body that holds the caller's widget, and paints the
 * rounded panel behind them. The constructor creates the child widgets once; build() only applies
 * the width rules and asks for a new layout and paint, so running it again adds no children.
 * Painting reads the strip's place from the header's geometry, so the layout decides where the
 * yellow goes.
 */
#include "ui/widgets/app_card.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/resources/app_colors.h"
#include "ui/resources/app_theme.h"
#include "ui/widgets/app_text.h"

AppCard::AppCard(AppCardOptions options, QWidget *parent) : BuildableWidget(parent), _options(std::move(options))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (_options.title) {
        _header = new QWidget(this);
        auto *row = new QHBoxLayout(_header);
        row->setContentsMargins(4, 4, 4, 4);
        _title = new AppText(AppTextOptions{.translation = *_options.title,
                                            .color = AppColors::white(),
                                            .size = Length::sp(16),
                                            .textAlign = Qt::AlignCenter},
                             _header);
        row->addWidget(_title, 0, Qt::AlignCenter);
        layout->addWidget(_header);
    }
    _body = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(_body);
    // Without padding the margins are set to zero; otherwise the style's default layout margins
    // would stay.
    bodyLayout->setContentsMargins(_options.padding.value_or(QMargins()));
    if (_options.content)
        bodyLayout->addWidget(_options.content);
    // The stretch sends spare height to the body, so the header strip does not grow.
    layout->addWidget(_body, 1);

    if (_options.shadow) {
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(AppColors::shadow());
        shadow->setOffset(0, 1);
        shadow->setBlurRadius(6);
        setGraphicsEffect(shadow);
    }
    build();
}

QColor AppCard::cardColor() const { return _options.color.value_or(themeOf(this).cardColor); }

void AppCard::build()
{
    if (_options.width) {
        setFixedWidth(_options.width->rounded());
    } else {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        // Without a width: the whole width, or only what the content needs.
        setSizePolicy(_options.fullWidth ? QSizePolicy::Expanding : QSizePolicy::Maximum,
                      sizePolicy().verticalPolicy());
    }
    update();
    updateGeometry();
}

void AppCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath card = BorderRadius::roundedPath(QRectF(rect()), _options.radius);
    painter.fillPath(card, cardColor());
    if (_header) {
        QPainterPath strip;
        strip.addRect(QRectF(_header->geometry()));
        // Cut to the card's outline, the strip follows the rounded corners instead of covering
        // them.
        painter.fillPath(card.intersected(strip), AppColors::deepYellow());
    }
    if (_options.border) {
        painter.setPen(*_options.border);
        // A pen draws centred on its path, so a 2 px border is moved in by 1 px to stay whole
        // inside the widget.
        const double inset = _options.border->widthF() / 2;
        painter.drawPath(BorderRadius::roundedPath(QRectF(rect()).adjusted(inset, inset, -inset, -inset), _options.radius));
    }
}
