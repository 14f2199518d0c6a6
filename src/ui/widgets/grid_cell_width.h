#pragma once

class QListView;

// The width of one cell of an icon-mode list split into `columns` columns, 0
// before the view has a width. The vertical bar's width is kept free even
// while the bar is hidden: a grid that grows a bar otherwise loses a column
// to the narrower viewport.
int gridCellWidth(const QListView *view, int columns);
