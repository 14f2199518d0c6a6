#pragma once

#include <QString>

#include <QList>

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
QString tileText(const SupOptions &option, const QWidget *context = nullptr);
// Gives the tiles of a group (radio buttons or check boxes, one per option,
// in order) the current theme's font, colours and texts.
void styleTiles(const QList<QAbstractButton *> &tiles, const QList<SupOptions> &options, const QWidget *context);
} // namespace OptionLabel
