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
#include "ui/helper/screen_util.h"
#include "ui/resources/size_extension.h"
#include "ui/screens/home/body/products/product_grid_model.h"
#include "ui/screens/home/body/products/product_tile_delegate.h"
#include "ui/widgets/grid_cell_width.h"

ProductsItem::ProductsItem(ProductsCubit *products, InvoiceCubit *invoice, PayCubit *pay, QWidget *parent)
    : QListView(parent), _products(products), _invoice(invoice)
{
    _model = new ProductGridModel(products, this);
    QPointer<PayCubit> payRef(pay);
    _delegate = new ProductTileDelegate(
        [payRef] {
            ProductTileDelegate::Look look;
            if (payRef && payRef->initData()) {
                look.currency = payRef->initData()->currency;
                look.showStock = payRef->initData()->userSettings.cannotAllowSell;
            }
            return look;
        },
        this);
    setModel(_model);
    setItemDelegate(_delegate);
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setSpacing(0);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView{background:transparent;border:none}"));
    connect(_model, &QAbstractItemModel::modelReset, this, [this] { askForMoreWhenShort(); });
    relayout();
}

int ProductsItem::columnsFor(int windowWidth, bool fullPayMode)
{
    int columns = windowWidth > 1450 ? 7 : windowWidth > 1200 ? 6 : 5;
    if (fullPayMode)
        columns = int(std::lround(columns / 2.0));
    return columns;
}

void ProductsItem::relayout()
{
    _columns = columnsFor(MediaQueryValues::width(this), SettingsRepository().fullPayMode());
    const int cell = gridCellWidth(this, _columns);
    if (cell <= 0)
        return;
    setGridSize(QSize(cell, int(std::lround(cell / 0.7142857142857143))));
    doItemsLayout();
}

void ProductsItem::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    relayout();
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
        if (verticalScrollBar()->maximum() == 0 && _model->canFetchMore({}) && _products
            && _products->shownCount() < _products->searchedProducts().size())
            _model->fetchMore({});
    });
}
