#pragma once

#include <QList>
#include <QPoint>
#include <QString>

struct SupOptions;
class QAbstractButton;
class QWidget;

// The texts of an option choice in the options pop-up.
namespace OptionLabel {
// "Free" (translated) at a price of 0; otherwise the price in its shortest
// decimal form with at least one decimal ("2.0", "2.5"); empty without a
// price. The sign is not shown: the running price tells it.
QString priceText(const SupOptions &option, const QWidget *context = nullptr);
// The choice's name in the app's language, a gap and its price text.
QString tileText(const SupOptions &option, const QString &language, const QWidget *context = nullptr);
// Gives the tiles of a group (radio buttons or check boxes, one per option,
// in order) the current theme's font, colours and texts.
void styleTiles(const QList<QAbstractButton *> &tiles, const QList<SupOptions> &options, const QString &language,
                const QWidget *context);
} // namespace OptionLabel

// A choice's tile (QRadioButton or QCheckBox) that takes a click anywhere on
// it: a tile is wider than its mark and text, and in a right-to-left window
// its middle lies beside them, where the plain button hears nothing.
template <typename Button>
class OptionTile : public Button
{
public:
    using Button::Button;

protected:
    bool hitButton(const QPoint &pos) const override { return this->rect().contains(pos); }
};
