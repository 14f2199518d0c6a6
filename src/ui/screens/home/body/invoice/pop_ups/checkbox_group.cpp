/*
 * Turns a list of options into check-box tiles and keeps the ticked ones as one list. A click goes
 * through toggle(), which updates that list, sets the tile and hands the full list with the
 * group's index to the UnitCubit. Tiles and options share one index, so their order must stay the
 * same.
 */
#include "ui/screens/home/body/invoice/pop_ups/checkbox_group.h"

#include <QCheckBox>
#include <QGridLayout>

#include "core/cubit/home/invoice/unit_cubit.h"
#include "ui/resources/app_text_styles.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/home/body/invoice/pop_ups/option_label.h"

namespace {
constexpr int checkboxColumns = 3;
}

CheckboxGroup::CheckboxGroup(QList<SupOptions> options, std::optional<QList<SupOptions>> initialOptions,
                             qsizetype groupIndex, UnitCubit *unit, const Session &session, QWidget *parent)
    : BuildableWidget(parent)
    , _session(session)
    , _options(std::move(options))
    , _groupIndex(groupIndex)
    , _unit(unit)
    , _selectedOptions(initialOptions.value_or(QList<SupOptions>{}))
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (qsizetype i = 0; i < _options.size(); ++i) {
        auto *tile = new OptionTile<QCheckBox>(this);
        tile->setObjectName(QStringLiteral("checkboxTile"));
        tile->setChecked(_selectedOptions.contains(_options[i]));
        // Filled row by row: option 4 lands in row 1, column 1.
        grid->addWidget(tile, int(i / checkboxColumns), int(i % checkboxColumns));
        // Wired to clicked, which setChecked() doesn't emit, so toggle() can set the tile without
        // calling itself.
        connect(tile, &QCheckBox::clicked, this, [this, i](bool ticked) { toggle(i, ticked); });
        _tiles.append(tile);
    }
    for (int c = 0; c < checkboxColumns; ++c)
        grid->setColumnStretch(c, 1);
    build();
}

void CheckboxGroup::toggle(qsizetype position, bool ticked)
{
    if (position < 0 || position >= _options.size())
        return;
    const SupOptions &option = _options[position];
    if (ticked) {
        // Keeps a repeated tick from listing the choice twice.
        if (!_selectedOptions.contains(option))
            _selectedOptions.append(option);
    } else {
        _selectedOptions.removeOne(option);
    }
    _tiles[position]->setChecked(ticked);
    // The selection stays up to date here even when the UnitCubit is gone.
    if (_unit)
        _unit->chooseCheckBoxOption(_groupIndex, _selectedOptions);
}

void CheckboxGroup::build()
{
    OptionLabel::styleTiles(QList<QAbstractButton *>(_tiles.cbegin(), _tiles.cend()), _options, _session.language, this);
}
