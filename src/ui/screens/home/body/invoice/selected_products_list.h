#pragma once

#include <QPointer>
#include <functional>

#include "core/model/product.h"
#include "ui/helper/rebuild.h"
#include "ui/screens/home/body/invoice/cart_model.h"

class Session;
class AppFormField;
class InvoiceCubit;
class QStackedWidget;

namespace invoice_panel {

class CartTableHeader;
class CartTableView;
class EmptyCart;

// The pop-ups a cart row opens that belong to the cart's pop-ups.
struct CartRowHooks
{
    // The product information pop-up for a line.
    std::function<void(QWidget *context, const Product &product, qsizetype line)> onProdNameTap;
    // The unit pop-up with the line's unit family (the line's product first).
    std::function<void(QWidget *context, const QList<Product> &family)> onProductUnitTap;
};

// The cart table: in full-pay mode a search field over the lines, then the
// header row with the clear-cart icon, then the rows (newest first) or, for
// an empty cart, the empty-cart picture. Each tap goes to the cart holder or
// to a pop-up.
class SelectedProductsList : public BuildableWidget
{
    Q_OBJECT
public:
    SelectedProductsList(const Session &session, InvoiceCubit *cart, CartModel::Catalogue catalogue, QWidget *parent = nullptr);

    void setHooks(CartRowHooks hooks);
    void setFillPayMode(bool on);
    bool fillPayMode() const;
    // Follows the cart (every cart state calls it).
    void refresh();

    CartModel *model() const { return _model; }
    CartTableView *table() const { return _table; }
    CartTableHeader *header() const { return _header; }
    EmptyCart *emptyCart() const { return _empty; }
    AppFormField *searchField() const { return _search; }
    bool showsEmptyCart() const;

protected:
    void build() override;

private:
    QPointer<InvoiceCubit> _cart;
    CartRowHooks _hooks;
    CartModel *_model;
    AppFormField *_search;
    CartTableHeader *_header;
    CartTableView *_table;
    EmptyCart *_empty;
    QStackedWidget *_body;
    QWidget *_divider;
};

} // namespace invoice_panel
