/*
 * Shows the garment parts as a row of cards and, once a part is current, a grid of its pictures to
 * pick from. A tap on a card only tells the SizesCubit, by selectType() or selectPart(); the
 * cubit's stateChanged then runs rebuild(), which replaces the cards from the cubit's state. The
 * page keeps no choice of its own, so a choice has to reach the cubit before it can be drawn.
 */
#include "ui/screens/home/body/invoice/pop_ups/cloth_sizes_parts/parts_step.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/cubit/home/invoice/sizes_cubit.h"
#include "core/model/tailoring/garment_parts.h"
#include "ui/helper/screen_util.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_images.h"
#include "ui/resources/app_theme.h"
#include "ui/widgets/app_image.h"
#include "ui/widgets/app_text.h"

using namespace size_literals;

namespace {

// A tappable card with a coloured rounded border around its content.
class PartCard : public QWidget
{
public:
    PartCard(const QColor &border, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), _border(border), _onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(4, 4, 4, 4);
        column->setSpacing(2);
    }
    QColor border() const { return _border; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(_border, 2));
        p.setBrush(Qt::NoBrush);
        // Inset by 1 because the 2 px pen is centred on the path: without it the outer half of the
        // border would be cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
            _onTap();
    }

private:
    QColor _border;
    std::function<void()> _onTap;
};

// The dark pictures are drawn on the light theme.
bool darkClothPictures() { return themeOf().brightness == AppTheme::Brightness::Light; }

} // namespace

PartsStep::PartsStep(SizesCubit *sizes, QWidget *parent) : QWidget(parent), _sizes(sizes)
{
    setObjectName(QStringLiteral("partsStep"));
    auto *column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    _parts = new QHBoxLayout;
    _parts->setSpacing((6_w).rounded());
    column->addLayout(_parts);
    _pictures = new QGridLayout;
    _pictures->setSpacing(4);
    column->addLayout(_pictures);
    column->addStretch(1);
    // Without a cubit the page stays empty: rebuild() then stops after clearing.
    if (sizes)
        connect(sizes, &Cubit::stateChanged, this, &PartsStep::rebuild);
    rebuild();
}

void PartsStep::rebuild()
{
    // A card may be the one whose tap led here: it goes once the tap is over.
    for (QWidget *card : _partCards + _pictureCards) {
        // Hiding the card and taking it from its parent removes it from the page now, so old and
        // new cards don't share a layout while the delete is pending.
        card->hide();
        card->setParent(nullptr);
        card->deleteLater();
    }
    _partCards.clear();
    _pictureCards.clear();
    if (!_sizes)
        return;
    const AppTheme &theme = themeOf(this);
    const QColor accent = AppColors::primaryColorAccentLight();
    const int cardSize = std::max(56, (60_h).rounded());
    for (int part = 0; part < GarmentParts::count; ++part) {
        // False for each part while none is current: an empty optional equals no number.
        const bool current = _sizes->partType() == part;
        // Guarded, as a tap may come after the cubit is gone.
        QPointer<SizesCubit> sizes = _sizes;
        auto *card = new PartCard(current ? accent : theme.primaryColor, [sizes, part] {
            if (sizes)
                sizes->selectType(part);
        }, this);
        card->setObjectName(QStringLiteral("partCard%1").arg(part));
        // The extra 24 px of height leave room for the caption under the picture. At the smallest
        // cardSize, 56, the card is 78 by 80.
        card->setFixedSize(int(cardSize * 1.4), cardSize + 24);
        // A part with no picture chosen yet shows its title alone.
        if (const std::optional<int> chosen = _sizes->selectedParts()[size_t(part)])
            card->layout()->addWidget(new AppImage(AppImageOptions{.imagePath =
                                                                       AppImages::clothPart(part, *chosen, darkClothPictures()),
                                                                   .width = 40, .height = 40, .boxFit = BoxFit::Contain},
                                                   card));
        card->layout()->addWidget(new AppText(
            AppTextOptions{.translation = GarmentParts::titleKey(part), .size = Length::sp(8), .textAlign = Qt::AlignCenter},
            card));
        _parts->addWidget(card);
        card->show(); // made while the page is shown: not shown by itself
        _partCards.append(card);
    }
    // Tests whether a part is current, not its number, so part 0 passes as well.
    if (!_sizes->partType())
        return;
    const int part = *_sizes->partType();
    const std::optional<int> chosen = _sizes->selectedParts()[size_t(part)];
    const int perRow = 9;
    const int pictureSize = std::max(40, (42_h).rounded());
    for (int j = 0; j < _sizes->childCount(); ++j) {
        QPointer<SizesCubit> sizes = _sizes;
        // With nothing chosen no card is green, not even picture 0.
        auto *card = new PartCard(chosen == j ? AppColors::green() : accent, [sizes, j] {
            if (sizes)
                sizes->selectPart(j);
        }, this);
        card->setObjectName(QStringLiteral("pictureCard%1").arg(j));
        // A picture has no caption: it is named by its part and its place, counted from one.
        card->setAccessibleName(AppText::translate(this, GarmentParts::titleKey(part)) + QLatin1Char(' ') +
                                QString::number(j + 1));
        card->setFixedSize(pictureSize, pictureSize);
        card->layout()->addWidget(new AppImage(
            AppImageOptions{.imagePath = AppImages::clothPart(part, j, darkClothPictures()), .width = 30, .height = 30,
                            .boxFit = BoxFit::Contain},
            card));
        // Nine to a row: picture 11 goes to row 1, column 2.
        _pictures->addWidget(card, j / perRow, j % perRow);
        card->show();
        _pictureCards.append(card);
    }
}
