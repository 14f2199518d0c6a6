/*
 * Draws a caption and a value side by side on a rounded coloured box. The constructor creates the
 * two texts once, build() applies the sizes that depend on the screen scale, and paintEvent()
 * fills the background. The accessors read back the text the labels display, so a caption comes
 * out as shown and not as its key.
 */
#include "ui/screens/home/body/invoice/pop_ups/segment.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "ui/resources/app_theme.h"
#include "ui/widgets/app_text.h"

Segment::Segment(const QString &value, const QString &labelKey, QWidget *parent) : BuildableWidget(parent)
{
    setObjectName(QStringLiteral("segment"));
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    _caption = new AppText(AppTextOptions{.translation = labelKey,
                                          .size = AppTextStyles::regular_10().size,
                                          .fontWeight = 600,
                                          .style = AppTextStyles::regular_10()},
                           this);
    row->addWidget(_caption);
    // The spacer and the value have the same stretch, so they share the spare width while the
    // caption keeps its own.
    row->addStretch(1);
    _value = new AppText(AppTextOptions{.text = value,
                                        .size = AppTextStyles::regular_10().size,
                                        .fontWeight = AppTextStyles::regular_10().weight,
                                        .style = AppTextStyles::regular_10(),
                                        .textAlign = Qt::AlignTrailing,
                                        .whole = true}, // a barcode cut is no barcode
                         this);
    row->addWidget(_value, 1);
    build();
}

QString Segment::caption() const { return _caption->displayedText(); }
QString Segment::value() const { return _value->displayedText(); }

// Only sizes are set here, so it can run again without creating the texts anew; the layout must
// exist before the first call.
void Segment::build()
{
    setFixedHeight(Length::h(30).rounded());
    const int side = Length::w(6).rounded();
    layout()->setContentsMargins(side, 0, side, 0);
    update();
}

// Qt paints a parent before its children, so the box lies beneath both texts. The colour is read
// at paint time, so a repaint is enough to pick up another theme.
void Segment::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    const double radius = Length::r(5).px();
    box.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(box, themeOf(this).primaryColor);
}

Segment *segment(QWidget *context, const QString &value, const QString &labelKey)
{
    return new Segment(value, labelKey, context);
}
