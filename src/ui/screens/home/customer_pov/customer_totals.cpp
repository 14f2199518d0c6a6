/*
 * Arranges five amount blocks and fills them from one totals message. The constructor creates them
 * once and keeps them in a list; later updates find each block by its label key and replace its
 * text. Four blocks share a grid of two equal columns, and the total has the full width below.
 */
#include "ui/screens/home/customer_pov/customer_totals.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "ui/helper/screen_util.h"

#include "ui/resources/app_colors.h"
#include "ui/screens/home/customer_pov/customer_total_entry.h"

CustomerTotals::CustomerTotals(QWidget *parent) : BuildableWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _grid = new QGridLayout;
    _grid->setContentsMargins(0, 0, 0, 0);
    // The grid joins the column before any block does, so the total added later lands under it.
    column->addLayout(_grid);
    const auto add = [this, column](const QString &key, const QColor &color, int row, int col, int, bool sar) {
        auto *entry = new CustomerTotalEntry(key, color, sar, this);
        if (row < 2)
            _grid->addWidget(entry, row, col);
        else
            column->addWidget(entry); // the total, below both columns
        _entries.append(entry);
    };
    add(QStringLiteral("subTotal"), AppColors::deepYellow(), 0, 0, 1, true);
    // The count is a quantity, so it is the one block created without the currency.
    add(QStringLiteral("count"), AppColors::primaryColorFour(), 0, 1, 1, false);
    add(QStringLiteral("discount"), AppColors::deepGreen(), 1, 0, 1, true);
    add(QStringLiteral("tax"), AppColors::deepRed(), 1, 1, 1, true);
    add(QStringLiteral("total"), AppColors::primaryColorAccentLight(), 2, 0, 2, true);
    _grid->setColumnStretch(0, 1);
    _grid->setColumnStretch(1, 1);
    build();
}

// Gives null for a key that was not added. setTotal uses the result directly, so its keys must
// stay the same as those in the constructor.
CustomerTotalEntry *CustomerTotals::entry(const QString &labelKey) const
{
    for (CustomerTotalEntry *entry : _entries) {
        if (entry->labelKey() == labelKey)
            return entry;
    }
    return nullptr;
}

void CustomerTotals::setTotal(const std::optional<Total> &total)
{
    // No total is treated as a default one, so the previous sale's amounts are overwritten and do
    // not stay on the screen.
    const Total t = total.value_or(Total{});
    entry(QStringLiteral("subTotal"))->setValue(t.subTotal);
    entry(QStringLiteral("discount"))->setValue(t.discount);
    entry(QStringLiteral("count"))->setValue(t.count);
    entry(QStringLiteral("tax"))->setValue(t.tax);
    entry(QStringLiteral("total"))->setValue(t.total);
}

void CustomerTotals::build()
{
    _grid->setHorizontalSpacing(Length::w(10).rounded());
    _grid->setVerticalSpacing(Length::h(5).rounded());
    layout()->setSpacing(Length::h(10).rounded()); // before the total
}
