/*
 * Splits a list's viewport width evenly into whole-pixel columns.
 */
#include "ui/widgets/grid_cell_width.h"

#include <QListView>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

int gridCellWidth(const QListView *view, int columns)
{
    const int width = view->viewport()->width();
    if (width <= 0 || columns <= 0)
        return 0;
    const QScrollBar *bar = view->verticalScrollBar();
    // A visible bar has already narrowed the viewport, so only a hidden one is subtracted: 320
    // wide, 14 for the bar, 3 columns gives 306 / 3 = 102.
    const int reserve = bar->isVisible() ? 0 : view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
    return std::max(1, (width - reserve) / columns);
}
