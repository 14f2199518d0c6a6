#pragma once

#include "ui/widgets/cell_grid.h"

class Session;
class InvoiceCubit;
class PayCubit;
class TableCardDelegate;
class TableGridModel;
class TablesCubit;
struct Table;

// The tables grid: a list view in icon mode over TableGridModel, cards drawn
// by TableCardDelegate. A tap on a card's button takes the table into the
// cart; its header actions mark the food ready, show the order, move it to
// another table or free the table.
class TablesGrid : public CellGrid
{
    Q_OBJECT
public:
    // Rent times and units follow `session`'s clock and language.
    TablesGrid(Session &session, TablesCubit *tables, PayCubit *pay, QWidget *parent);

    TableGridModel *gridModel() const { return _model; }
    // Columns: 2 in full-pay mode, else 4 above 1450 window pixels, else 3.
    static int columnsFor(int windowWidth, bool fullPayMode);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void act(int row, const QPoint &pos);

    Session &_session;
    TablesCubit *_tables;
    TableGridModel *_model;
    TableCardDelegate *_delegate;
};
