#pragma once

#include "ui/widgets/cell_grid.h"

class InvoiceCubit;
class PayCubit;
class ProductGridModel;
class ProductsCubit;
class Session;
class ProductTileDelegate;

// The products grid: a list view in icon mode over ProductGridModel, tiles
// drawn by ProductTileDelegate (no widget per product). A tap on a tile adds
// it to the cart, a tap on its pin pins or unpins it; reaching the end (by
// scrolling or by wheeling past it) shows more.
class ProductsItem : public CellGrid
{
    Q_OBJECT
public:
    ProductsItem(Session &session, ProductsCubit *products, InvoiceCubit *invoice, PayCubit *pay, QWidget *parent);

    ProductGridModel *gridModel() const { return _model; }
    // Columns for a window width: 5, 6 above 1200, 7 above 1450; halved
    // (rounded half away from zero) in full-pay mode.
    static int columnsFor(int windowWidth, bool fullPayMode);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void askForMoreWhenShort();

    ProductsCubit *_products;
    InvoiceCubit *_invoice;
    ProductGridModel *_model;
    ProductTileDelegate *_delegate;
};
