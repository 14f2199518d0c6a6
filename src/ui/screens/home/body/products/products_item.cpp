/*
 * Connects the product model and the tile delegate to the grid and turns mouse input into actions
 * on the cubits. Tiles are not widgets, so a click is resolved by position: first to a row, then
 * to the pin or the rest of the tile. More rows are fetched from two places, the wheel and a check
 * that runs whenever the model's rows change.
 */
#include "ui/screens/home/body/products/products_item.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/products/products_cubit.h"
#include "core/repository/settings_repository.h"
#include "core/session/session.h"
#include "ui/screens/home/body/products/product_grid_model.h"
#include "ui/screens/home/body/products/product_tile_delegate.h"
#include "ui/widgets/app_text.h"

// The full-pay callback keeps the session's address, so the session must outlive the grid.
ProductsItem::ProductsItem(Session &session, ProductsCubit *products, InvoiceCubit *invoice, PayCubit *pay, QWidget *parent)
    : CellGrid(&ProductsItem::columnsFor, [s = &session] { return SettingsRepository(s->store()).fullPayMode(); }, 1.4, parent), _products(products), _invoice(invoice)
{
    _model = new ProductGridModel(session, products, this);
    // The QPointer turns null when the cubit is deleted; the look then falls back to no currency
    // and no stock count.
    QPointer<PayCubit> payRef(pay);
    _delegate = new ProductTileDelegate(
        [payRef] {
            ProductTileDelegate::Look look;
            if (payRef && payRef->initData()) {
                if (payRef->initData()->currency)
                    look.currency = AppText::currency(payRef->initData()->currency);
                look.showStock = payRef->initData()->userSettings.cannotAllowSell;
            }
            return look;
        },
        this);
    setModel(_model);
    setItemDelegate(_delegate);
    // Rows come and go in place (a search's hits): a short grid asks for more.
    connect(_model, &QAbstractItemModel::modelReset, this, [this] { askForMoreWhenShort(); });
    connect(_model, &QAbstractItemModel::rowsRemoved, this, [this] { askForMoreWhenShort(); });
    connect(_model, &QAbstractItemModel::rowsInserted, this, [this] { askForMoreWhenShort(); });
    relayout();
}

int ProductsItem::columnsFor(int windowWidth, bool fullPayMode)
{
    // The limits are exclusive: 1450 gives 6 columns, 1451 gives 7. In full-pay mode 7, 6 and 5
    // become 4, 3 and 3.
    int columns = windowWidth > 1450 ? 7 : windowWidth > 1200 ? 6 : 5;
    if (fullPayMode)
        columns = int(std::lround(columns / 2.0));
    return columns;
}

void ProductsItem::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    const Product *product = _model->productAt(index.row());
    if (!product)
        return;
    const QRect tile = visualRect(index);
    // Tested before the cart, so a click on the pin never adds the product as well.
    if (ProductTileDelegate::pinRect(tile, layoutDirection()).contains(event->position().toPoint())) {
        if (_products)
            _products->togglePinnedProd(*product);
        return;
    }
    if (_invoice)
        _invoice->selectProduct(*product);
    event->accept();
}

void ProductsItem::wheelEvent(QWheelEvent *event)
{
    // The base class scrolls first, so the position checked below is the one after this turn of
    // the wheel.
    QListView::wheelEvent(event);
    // Wheeling down at the end (or in a grid too short to scroll) shows more.
    if (event->angleDelta().y() < 0 && verticalScrollBar()->value() == verticalScrollBar()->maximum()
        && _model->canFetchMore({}))
        _model->fetchMore({});
}

void ProductsItem::askForMoreWhenShort()
{
    // A grid that does not fill the pane cannot be scrolled to its end.
    QTimer::singleShot(0, this, [this] {
        // Runs from the event loop, when the view has had a chance to lay out the changed rows.
        // Rows added by the fetch signal rowsInserted and start the check again, until the grid
        // can scroll or all hits are shown.
        if (verticalScrollBar()->maximum() == 0 && _model->canFetchMore({}) && _products
            && _products->shownCount() < _products->searchedProducts().size())
            _model->fetchMore({});
    });
}
