/*
 * Lays out the options of one group as exclusive radio tiles and passes the choice to the unit
 * holder. The constructor settles the starting option, builds the tiles and reports that option;
 * later clicks go through choose(), which reports in the same way. A tile's button id is its index
 * in the option list, which ties the tiles, the options and the reported choice together.
 */
#include "ui/screens/home/body/invoice/pop_ups/radio_group.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

#include "core/cubit/home/invoice/unit_cubit.h"
#include "ui/resources/app_text_styles.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/home/body/invoice/pop_ups/option_label.h"

namespace {
constexpr int radioColumns = 3;
}

RadioGroup::RadioGroup(QList<SupOptions> options, std::optional<SupOptions> initialOption, qsizetype groupIndex,
                       UnitCubit *unit, const Session &session, QWidget *parent)
    : BuildableWidget(parent)
    , _session(session)
    , _options(std::move(options))
    , _groupIndex(groupIndex)
    , _unit(unit)
    , _group(new QButtonGroup(this))
{
    _selectedOption = initialOption;
    if (!_selectedOption && !_options.isEmpty())
        _selectedOption = _options.first();

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The grid fills row by row: with three columns, the option at index 4 lands in row 1, column
    // 1.
    for (qsizetype i = 0; i < _options.size(); ++i) {
        auto *tile = new OptionTile<QRadioButton>(this);
        tile->setObjectName(QStringLiteral("radioTile"));
        tile->setChecked(_selectedOption && *_selectedOption == _options[i]);
        _group->addButton(tile, int(i));
        grid->addWidget(tile, int(i / radioColumns), int(i % radioColumns));
        _tiles.append(tile);
    }
    // Equal stretch keeps each column at a third of the width, even when a group has fewer than
    // three options.
    for (int c = 0; c < radioColumns; ++c)
        grid->setColumnStretch(c, 1);
    connect(_group, &QButtonGroup::idClicked, this, [this](int id) { choose(id); });

    // Every radio group has a choice, and the running price includes it.
    if (_selectedOption && _unit)
        _unit->chooseRadioOption(_groupIndex, *_selectedOption);
    build();
}

// Reached from a click and from direct callers, hence the range check and the explicit check of
// the tile. Setting the tile checked does not emit idClicked, so this does not call itself again.
void RadioGroup::choose(qsizetype position)
{
    if (position < 0 || position >= _options.size())
        return;
    _selectedOption = _options[position];
    _tiles[position]->setChecked(true);
    if (_unit)
        _unit->chooseRadioOption(_groupIndex, *_selectedOption);
}

void RadioGroup::build()
{
    OptionLabel::styleTiles(QList<QAbstractButton *>(_tiles.cbegin(), _tiles.cend()), _options, _session.language, this);
}
