#pragma once

#include <QPointer>

#include "ui/helper/rebuild.h"

class DrawerCubit;
class InvoiceCubit;
class Session;
class ProductsCubit;
class QStackedLayout;

namespace invoice_panel {

class AddButton;
class BarcodeScannerListener;
class ItemSelector;
class ShimmerBar;

// The product row of the invoice panel: the product list (the loading bar
// while the catalogue loads) and the add-product button. It also carries the
// barcode scanner: while the row is shown, a scan anywhere in the program
// goes to the cart; an unknown barcode gives the cart's notice and sound.
class ProductSelector : public BuildableWidget
{
    Q_OBJECT
public:
    ProductSelector(Session &session, InvoiceCubit *cart, ProductsCubit *products, DrawerCubit *drawer,
                    QWidget *parent = nullptr);
    ~ProductSelector() override;

    BarcodeScannerListener *scanner() const { return _scanner; }
    ItemSelector *list() const { return _list; }
    AddButton *addButton() const { return _add; }
    bool showsLoading() const;

    // A scanned text: its product goes to the cart.
    void onScanned(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void followCatalogue();

    QPointer<InvoiceCubit> _cart;
    QPointer<ProductsCubit> _products;
    quint64 _listed = 0; // the catalogue revision the list's first items came from
    QPointer<DrawerCubit> _drawer;
    BarcodeScannerListener *_scanner;
    QStackedLayout *_stack;
    ShimmerBar *_shimmer;
    ItemSelector *_list;
    AddButton *_add;
};

} // namespace invoice_panel
