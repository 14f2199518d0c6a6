/*
 * Sizes the cart's columns and rows itself, leaving drawing and editing to the delegate. A change
 * of mode or of viewport size runs layoutColumns, which sets the widths and then has fitRows set
 * every row's height, since the wrapped text depends on those widths. Inserted or changed rows go
 * to fitRows directly. Taps on fields arrive from the delegate's signal and open an editor through
 * openField.
 */
#include "ui/screens/home/body/invoice/cart_table_view.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>

#include "ui/screens/home/body/invoice/cart_model.h"
#include "ui/screens/home/body/invoice/cart_row_delegate.h"

namespace invoice_panel {

CartTableView::CartTableView(CartModel *model, QWidget *parent)
    : QTableView(parent), _model(model), _delegate(new CartRowDelegate(this))
{
    setObjectName(QStringLiteral("cartTable"));
    // Set before the connections below, so that Qt's own handlers run first and a new row already
    // has its section when fitRows sets its height.
    setModel(model);
    setItemDelegate(_delegate);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    // No click or key opens an editor by itself; openField is the way in.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The home body keeps the keyboard (shortcuts, scanner); only a field takes it.
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(false);
    // Hidden, but still the holder of the column widths; CartTableHeader listens to its
    // sectionResized signal.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    // Fixed only stops resizing by the user; setRowHeight still works.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTableView { background: transparent; border: none; }"
                                 " QScrollBar:vertical { width: 5px; background: transparent; margin: 0; }"
                                 " QScrollBar::handle:vertical { background: #7f8aa0; border-radius: 2px; min-height: 20px; }"
                                 " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"));

    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        fitRows(first, last);
    });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                fitRows(topLeft.row(), bottomRight.row());
            });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { fitRows(0, _model->rowCount() - 1); });
    connect(_delegate, &CartRowDelegate::fieldTapped, this, &CartTableView::openField);
    // Comes last because hiding columns needs the model's sections; it also does the first layout.
    setFillPayMode(false);
}

void CartTableView::setFillPayMode(bool on)
{
    // Set before layoutColumns, which reads the shares of the current mode through columnShare.
    _fillPayMode = on;
    setColumnHidden(CartModel::BarcodeColumn, !on);
    setColumnHidden(CartModel::TaxColumn, !on);
    setColumnHidden(CartModel::WithTaxColumn, !on);
    layoutColumns();
}

// The shares of a mode add up to 1, so a changed share must also be changed in the sum under
// NameColumn. The name's share comes to 0.22, or 0.147 in full-pay mode; layoutColumns does not
// use it but gives the name the pixels left over.
double CartTableView::columnShare(int column) const
{
    if (_fillPayMode) {
        switch (column) {
        case CartModel::BarcodeColumn: return 0.12;
        case CartModel::OptionsColumn: return 0.09;
        case CartModel::UnitColumn: return 0.09;
        case CartModel::PriceColumn: return 0.11;
        case CartModel::CountColumn: return 0.095;
        case CartModel::TotalColumn: return 0.1;
        case CartModel::TaxColumn: return 0.105;
        case CartModel::WithTaxColumn: return 0.11;
        case CartModel::RemoveColumn: return 0.033;
        case CartModel::NameColumn: return 1 - (0.12 + 0.09 + 0.09 + 0.11 + 0.095 + 0.1 + 0.105 + 0.11 + 0.033);
        default: return 0;
        }
    }
    switch (column) {
    case CartModel::OptionsColumn: return 0.14;
    case CartModel::UnitColumn: return 0.14;
    case CartModel::PriceColumn: return 0.15;
    case CartModel::CountColumn: return 0.15;
    case CartModel::TotalColumn: return 0.15;
    case CartModel::RemoveColumn: return 0.05;
    case CartModel::NameColumn: return 1 - (0.14 + 0.14 + 0.15 + 0.15 + 0.15 + 0.05);
    default: return 0;
    }
}

// Each width is cut to whole pixels and the name absorbs the remainder, so no gap is left at the
// end. In full-pay mode at width 1001 the other columns take 853 and the name gets 148. The
// viewport's width already excludes a visible scroll bar.
void CartTableView::layoutColumns()
{
    const int width = viewport()->width();
    int used = 0;
    for (int c = 0; c < CartModel::ColumnCount; ++c) {
        if (c == CartModel::NameColumn)
            continue;
        const int w = int(columnShare(c) * width);
        setColumnWidth(c, w);
        used += w;
    }
    setColumnWidth(CartModel::NameColumn, std::max(1, width - used)); // the name takes the rest
    fitRows(0, _model->rowCount() - 1);
}

// Both ends are clamped to the model's rows, so the range 0 to -1 of an empty cart, or the row -1
// of an invalid index, does nothing.
void CartTableView::fitRows(int first, int last)
{
    const int nameWidth = columnWidth(CartModel::NameColumn);
    const int optionsWidth = columnWidth(CartModel::OptionsColumn);
    for (int row = std::max(0, first); row <= last && row < _model->rowCount(); ++row) {
        const int height = CartRowDelegate::rowHeight(
            _model->index(row, CartModel::NameColumn).data().toString(), nameWidth,
            _model->index(row, CartModel::OptionsColumn).data().toString(), optionsWidth);
        // An unchanged height is skipped, which spares the view a new layout for edits that do not
        // alter the wrapping, such as a new count.
        if (rowHeight(row) != height)
            setRowHeight(row, height);
    }
}

void CartTableView::openField(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // Qt refuses to start an edit while the view is still in its editing state, so the open field
    // goes first.
    if (_delegate->currentEditor())
        _delegate->dropEditor();
    // AllEditTriggers forces the edit in spite of NoEditTriggers. The model must still flag the
    // cell as enabled and editable.
    edit(index, QAbstractItemView::AllEditTriggers, nullptr);
}

void CartTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    layoutColumns();
}

} // namespace invoice_panel
