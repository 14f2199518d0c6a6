#pragma once

#include <QListView>
#include <functional>

// A grid of equal cells: a list view in icon mode whose model's rows a
// delegate paints (no widget per cell). The number of columns follows the
// window's width and the full-pay mode (read from the owner's setting at
// each layout: it can change while the grid lives); the cells fill the width, keeping the
// vertical bar's room (gridCellWidth), and are `heightPerWidth` as tall as wide.
class CellGrid : public QListView
{
    Q_OBJECT
public:
    using ColumnRule = std::function<int(int windowWidth, bool fullPayMode)>;

    CellGrid(ColumnRule columnsFor, std::function<bool()> fullPayMode, double heightPerWidth, QWidget *parent);

    int columns() const { return _columns; }
    // Lays the grid out again for the window's width (and mode).
    void relayout();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ColumnRule _columnsFor;
    std::function<bool()> _fullPayMode;
    double _heightPerWidth;
    int _columns = 1;
};
