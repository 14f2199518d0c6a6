#pragma once

#include <QList>
#include <QPointer>
#include <optional>

#include "core/model/sup_options.h"
#include "core/session/session.h"
#include "ui/helper/rebuild.h"

class QButtonGroup;
class QRadioButton;
class UnitCubit;

// The single choice of a radio option group: a grid of three columns of
// radio tiles, each the choice's name and price. It starts on the choice
// made before (an edited line's) or on the first, and reports it at once,
// so the running price includes it from the start.
class RadioGroup : public BuildableWidget
{
    Q_OBJECT
public:
    RadioGroup(QList<SupOptions> options, std::optional<SupOptions> initialOption, qsizetype groupIndex,
               UnitCubit *unit, const Session &session, QWidget *parent = nullptr);

    const QList<SupOptions> &options() const { return _options; }
    const QList<QRadioButton *> &tiles() const { return _tiles; }
    // Chooses the tile at a position, as a click on it does.
    void choose(qsizetype position);

protected:
    void build() override;

private:
    const Session &_session;
    QList<SupOptions> _options;
    qsizetype _groupIndex;
    QPointer<UnitCubit> _unit;
    std::optional<SupOptions> _selectedOption;
    QButtonGroup *_group;
    QList<QRadioButton *> _tiles;
};
