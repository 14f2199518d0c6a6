/*
 * Joins the table list, the drawing of its cards and the taps on them. The model supplies rows
 * from the cubit, the delegate paints them, and a left release over a card goes to act(), which
 * asks the delegate what lies at that point and hands the table to the cubit, the order view or
 * the orders request. The grid itself edits no table data.
 */
#include "ui/screens/home/body/tables/tables_grid.h"

#include <QMouseEvent>

#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/products/tables_cubit.h"
#include "core/repository/orders_repo.h"
#include "base/log.h"
#include "ui/helper/app_toast.h"
#include "ui/screens/home/body/tables/table_card_delegate.h"
#include "ui/screens/home/body/tables/table_grid_model.h"
#include "ui/screens/home/menu_order/menu_order.h"
#include "core/repository/settings_repository.h"
#include "core/session/session.h"
#include "ui/widgets/app_text.h"

TablesGrid::TablesGrid(Session &session, TablesCubit *tables, PayCubit *pay, QWidget *parent)
    : CellGrid(&TablesGrid::columnsFor, [s = &session] { return SettingsRepository(s->store()).fullPayMode(); }, 1.0, parent)
    , _session(session)
    , _tables(tables)
{
    _model = new TableGridModel(session, tables, this);
    _model->setTimeoutNotice([](const QString &title, const QString &body) { AppToast::notification(title, body); });
    // The pay cubit may go before the grid, so it is watched through a QPointer; the session is
    // held as a plain pointer and must outlive the delegate.
    QPointer<PayCubit> payRef(pay);
    _delegate = new TableCardDelegate(
        [payRef, s = &session] {
            TableCardDelegate::Look look;
            look.language = s->language;
            if (payRef && payRef->initData())
                if (payRef->initData()->currency)
                    look.currency = AppText::currency(payRef->initData()->currency);
            return look;
        },
        this);
    setModel(_model);
    setItemDelegate(_delegate);
    relayout();
}

int TablesGrid::columnsFor(int windowWidth, bool fullPayMode)
{
    if (fullPayMode)
        return 2;
    // A width of 1450 still gives 3 columns; 4 begin at 1451.
    return windowWidth > 1450 ? 4 : 3;
}

void TablesGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    // The base class is not called for a left release on a card, so QListView emits no clicked()
    // for it.
    event->accept();
    act(index.row(), event->position().toPoint());
}

void TablesGrid::act(int row, const QPoint &pos)
{
    const Table *at = _model->tableAt(row);
    if (!at || !_tables)
        return;
    const Table table = *at; // the list may change under the action
    // The cell rectangle and layout direction have to be those the card was painted with, or the
    // hit areas would not match the drawn icons.
    switch (TableCardDelegate::actionAt(visualRect(_model->index(row)), table, layoutDirection(), pos)) {
    case TableCardDelegate::Action::Ready:
        // The handlers capture nothing of the grid, so the reply may arrive after it is gone.
        if (table.order && table.order->id)
            OrdersRepo::changeOrderStatusToReady(_session.api(), *table.order->id).then(QtFuture::Launch::Sync, [](bool) {}).onFailed([] {
                qCWarning(lcNetwork) << "the order could not be marked ready";
            });
        break;
    case TableCardDelegate::Action::View:
        // A table can be occupied by its availability alone, so the icon may be there without an
        // order to show.
        if (table.order)
            MenuOrder::showOrder(_session, this, *table.order);
        break;
    case TableCardDelegate::Action::Transfer:
        _tables->transferTable(this, table);
        break;
    case TableCardDelegate::Action::Remove:
        _tables->deleteTable(table, true);
        break;
    case TableCardDelegate::Action::Select:
        _tables->selectTable(table, this);
        break;
    case TableCardDelegate::Action::None:
        break;
    }
}
