#pragma once

#include <QPointer>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "ui/helper/rebuild.h"
#include "ui/screens/home/body/invoice/pay.h"
#include "ui/screens/home/body/invoice/selected_products_list.h"

class DrawerCubit;
class InvoiceCubit;
class Session;
class PayCubit;
class ProductsCubit;
class QBoxLayout;

namespace invoice_panel {

class BarcodeScannerListener;
class CustomerSelector;
class ProductSelector;
class Total;

// The invoice panel of the sales screen: product and customer rows, the cart
// table, the totals and the pay bar, on one card. It owns no sales data: it
// draws the cart holder (InvoiceCubit) on each of its states and hands every
// tap to it or to a pop-up. Finds its holders above its parent.
class Invoice : public BuildableWidget
{
    Q_OBJECT
public:
    Invoice(Session &session, QWidget *parent);

    // The cart row pop-ups (product information, unit), which live elsewhere.
    void setCartRowHooks(CartRowHooks hooks);

    // The scanner heard while the panel is shown.
    BarcodeScannerListener *scanner() const;

    bool fillPayMode() const { return _fillPayMode; }
    void setFillPayMode(bool on);

    InvoiceCubit *cart() const { return _cart; }
    ProductSelector *productSelector() const { return _productSelector; }
    CustomerSelector *customerSelector() const { return _customerSelector; }
    SelectedProductsList *selectedProducts() const { return _list; }
    Total *totals() const { return _total; }
    Pay *payBar() const { return _pay; }

protected:
    void build() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void followCart(const QString &state);
    void arrange();

    Session &_session;
    QPointer<InvoiceCubit> _cart;
    QPointer<PayCubit> _payCubit;
    QPointer<ProductsCubit> _products;
    QPointer<DrawerCubit> _drawer;
    bool _fillPayMode = false;
    QBoxLayout *_selectors;
    ProductSelector *_productSelector;
    CustomerSelector *_customerSelector;
    SelectedProductsList *_list;
    Total *_total;
    Pay *_pay;
};

} // namespace invoice_panel
