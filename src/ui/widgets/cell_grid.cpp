/*
 * Turns a column count into a fixed cell size. The constructor sets up the view and takes a first
 * count; each resize, or an outside call to relayout, asks the rule again and lays the items out.
 */
#include "ui/widgets/cell_grid.h"

#include <cmath>

#include "ui/resources/size_extension.h"
#include "ui/widgets/grid_cell_width.h"

CellGrid::CellGrid(ColumnRule columnsFor, std::function<bool()> fullPayMode, double heightPerWidth, QWidget *parent)
    : QListView(parent), _columnsFor(std::move(columnsFor)), _fullPayMode(std::move(fullPayMode)), _heightPerWidth(heightPerWidth)
{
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
    // Lets columns() answer from the rule before the first resize.
    _columns = _columnsFor(MediaQueryValues::width(this), _fullPayMode());
}

void CellGrid::relayout()
{
    _columns = _columnsFor(MediaQueryValues::width(this), _fullPayMode());
    const int cell = gridCellWidth(this, _columns);
    // Without a usable width the former grid size stays, though _columns is already new.
    if (cell <= 0)
        return;
    // A cell 101 wide with a ratio of 0.75 gives 75.75, so 76 high.
    setGridSize(QSize(cell, int(std::lround(cell * _heightPerWidth))));
    doItemsLayout();
}

void CellGrid::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    relayout();
}
