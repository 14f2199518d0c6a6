#pragma once

#include <QList>
#include <QPointer>
#include <optional>

#include "core/model/sup_options.h"
#include "core/session/session.h"
#include "ui/helper/rebuild.h"

class QCheckBox;
class UnitCubit;

// The choices of a check-box option group: a grid of three columns of
// check-box tiles, each the choice's name and price. It starts with the
// choices made before (an edited line's) ticked and reports the whole
// selection on every change.
class CheckboxGroup : public BuildableWidget
{
    Q_OBJECT
public:
    CheckboxGroup(QList<SupOptions> options, std::optional<QList<SupOptions>> initialOptions, qsizetype groupIndex,
                  UnitCubit *unit, const Session &session, QWidget *parent = nullptr);

    const QList<SupOptions> &options() const { return _options; }
    const QList<QCheckBox *> &tiles() const { return _tiles; }
    // Ticks or unticks the tile at a position, as a click on it does.
    void toggle(qsizetype position, bool ticked);

protected:
    void build() override;

private:
    const Session &_session;
    QList<SupOptions> _options;
    qsizetype _groupIndex;
    QPointer<UnitCubit> _unit;
    QList<SupOptions> _selectedOptions;
    QList<QCheckBox *> _tiles;
};
