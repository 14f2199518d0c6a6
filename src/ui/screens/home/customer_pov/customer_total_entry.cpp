/*
 * Shows one labelled amount on a rounded, coloured block. The constructor creates both texts,
 * fills in the value for "nothing yet" and then applies the scaled sizes. After that setValue
 * changes only the amount, while build touches only margins and can run again without losing it.
 */
#include "ui/screens/home/customer_pov/customer_total_entry.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "ui/resources/app_colors.h"
#include "ui/resources/app_corners.h"
#include "ui/widgets/app_text.h"

namespace {
TextStyle entryStyle(int weight)
{
    TextStyle style;
    style.size = Length::sp(9);
    style.weight = weight;
    return style;
}
} // namespace

CustomerTotalEntry::CustomerTotalEntry(const QString &labelKey, const QColor &color, bool sar, QWidget *parent)
    : BuildableWidget(parent), _labelKey(labelKey), _color(color), _sar(sar)
{
    // The key in the object name tells the blocks apart, for example "total:tax".
    setObjectName(QStringLiteral("total:") + labelKey);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    _label = new AppText(AppTextOptions{.translation = labelKey,
                                        .color = AppColors::white(),
                                        .size = Length::sp(9),
                                        .fontWeight = 400,
                                        .style = entryStyle(400)},
                         this);
    row->addWidget(_label);
    row->addStretch(1);
    _value = new AppText(AppTextOptions{.color = AppColors::white(),
                                        .size = Length::sp(9),
                                        .fontWeight = 700,
                                        .style = entryStyle(700),
                                        .textAlign = Qt::AlignTrailing},
                         this);
    row->addWidget(_value);
    // Needs the value's widget to exist already, and gives the block a zero amount before the
    // first message.
    setValue(std::nullopt);
    // Called here because a virtual call from the base constructor would not reach this override.
    build();
}

void CustomerTotalEntry::setValue(const std::optional<QString> &text)
{
    // Only a missing text becomes zero; an empty one would leave just the suffix. With no value an
    // amount reads "0.00" and the currency, the count "0" and the translated "Items".
    const QString shown = text.value_or(_sar ? QStringLiteral("0.00") : QStringLiteral("0"));
    // The suffix reads after the amount in both languages.
    _value->setText(shown + QLatin1Char(' ') + (_sar ? AppText::currency(QStringLiteral("SAR")) : AppText::translate(this, "Items")));
}

QString CustomerTotalEntry::valueText() const { return _value->displayedText(); }
QString CustomerTotalEntry::labelText() const { return _label->displayedText(); }

void CustomerTotalEntry::build()
{
    const int margin = Length::r(5).rounded();
    layout()->setContentsMargins(margin, margin, margin, margin);
    _value->setContentsMargins(Length::w(5).rounded(), 0, Length::w(5).rounded(), 0);
    update();
}

void CustomerTotalEntry::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The radius is worked out at each paint, so it follows the current scale without being
    // stored.
    const double radius = Length::r(AppCorners::med).px();
    box.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(box, _color);
}
