#pragma once

#include "ui/helper/rebuild.h"

class Session;
class AddExpensesCubit;
class AppText;
class QModelIndex;
class QTableView;

namespace expenses {


// The expense voucher's lines under their header: one table view over the
// holder's lines (ExpenseLinesModel), or "thereAreNoSelectedProducts" while
// there are none. Price, count and discount are edited in their cells (Enter
// sends; a text that is no amount brings the old value back), the tax kind
// through a drop-down whose list a click on the cell opens, and the last
// column removes the line.
class SelectedProductsList : public BuildableWidget
{
    Q_OBJECT
public:
    // Tax kinds are named in the language of `session`.
    SelectedProductsList(const Session &session, AddExpensesCubit *cubit, QWidget *parent = nullptr);

    QTableView *table() const { return _table; }
    AppText *emptyText() const { return _empty; }

protected:
    void build() override;

private:
    void refresh();
    void openTaxList(const QModelIndex &index);

    AddExpensesCubit *_cubit;
    QTableView *_table;
    AppText *_empty;
};

} // namespace expenses
