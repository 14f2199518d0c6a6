/*
 * Shows the cart as a table with a search field above it, and passes what is tapped in a row on to
 * the cart. The model feeds the table, the row delegate reports a tap with its line, and the
 * handlers here call the cart or one of the hooks that open pop-ups. This class does not change
 * the lines itself; refresh() brings the model and the visible page in line with the cart. The
 * cart is held weakly, and the handlers do nothing to it once it is gone.
 */
#include "ui/screens/home/body/invoice/selected_products_list.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/home/body/invoice/cart_row_delegate.h"
#include "ui/screens/home/body/invoice/cart_table_header.h"
#include "ui/screens/home/body/invoice/cart_table_view.h"
#include "ui/screens/home/body/invoice/empty_cart.h"
#include "ui/widgets/form_field.h"

namespace invoice_panel {

using namespace size_literals;

SelectedProductsList::SelectedProductsList(const Session &session, InvoiceCubit *cart, CartModel::Catalogue catalogue,
                                           QWidget *parent)
    : BuildableWidget(parent), _cart(cart), _model(new CartModel(session, cart, std::move(catalogue), this))
{
    setObjectName(QStringLiteral("selectedProductsList"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    FormFieldOptions search;
    search.hint = QStringLiteral("search");
    search.size = 9;
    search.boxHeight = (18_h).px();
    search.radius = (7_r).px();
    search.keyboardType = TextInputType::text();
    // Typing only filters the model; the cart's lines are not touched.
    search.onChanged = [this](const QString &text) { _model->setFilter(text); };
    // Enter and a tap outside the field both end the search the same way, by asking the cart to
    // refresh its focus.
    search.onFieldSubmitted = [this](const QString &) {
        if (_cart)
            _cart->refreshFocus();
    };
    search.onTapOutside = [this](const QPointF &) {
        if (_cart)
            _cart->refreshFocus();
    };
    _search = formField(this, std::move(search));
    _search->setObjectName(QStringLiteral("cartSearch"));
    column->addWidget(_search);
    column->addSpacing((5_h).rounded());

    // The table comes first, because the header is built on it.
    _table = new CartTableView(_model, this);
    _header = new CartTableHeader(_table, this);
    auto *headerRow = new QVBoxLayout;
    headerRow->setContentsMargins((5_w).rounded(), 0, (5_w).rounded(), 0);
    headerRow->setSpacing((3_h).rounded());
    headerRow->addWidget(_header);
    // The table and the empty-cart picture share one place, and refresh() decides which of them is
    // on top.
    _body = new QStackedWidget(this);
    _empty = new EmptyCart(_body);
    _body->addWidget(_table);
    _body->addWidget(_empty);
    headerRow->addWidget(_body, 1);
    column->addLayout(headerRow, 1);
    _divider = new QWidget(this);
    _divider->setFixedHeight(1);
    _divider->setAutoFillBackground(true);
    column->addWidget(_divider);

    connect(_header, &CartTableHeader::clearTapped, this, [this] {
        if (_cart)
            _cart->clearProducts(false);
    });
    CartRowDelegate *rows = _table->rowDelegate();
    // The line is a position in the cart's selected products. It is checked before at(), which
    // requires a valid index, and an unset hook makes the tap do nothing.
    connect(rows, &CartRowDelegate::nameTapped, this, [this](qsizetype line) {
        if (_cart && line >= 0 && line < _cart->selectedProducts().size() && _hooks.onProdNameTap)
            _hooks.onProdNameTap(this, _cart->selectedProducts().at(line), line);
    });
    connect(rows, &CartRowDelegate::optionsTapped, this, [this](qsizetype line) {
        if (_cart)
            _cart->editProdOptions(line);
    });
    connect(rows, &CartRowDelegate::unitTapped, this, [this](qsizetype line) {
        // The family includes the line's own product, so a size of 1 means there is no other unit
        // to change to and no pop-up opens.
        const QList<Product> family = _model->unitFamily(line);
        if (family.size() >= 2 && _hooks.onProductUnitTap)
            _hooks.onProductUnitTap(this, family);
    });
    connect(rows, &CartRowDelegate::minusTapped, this, [this](qsizetype line) {
        if (_cart)
            _cart->decreaseCounter(line);
    });
    connect(rows, &CartRowDelegate::plusTapped, this, [this](qsizetype line) {
        if (_cart)
            _cart->increaseCounter(line);
    });
    // Like the count buttons, this hands over the line as it came, without a range check here.
    connect(rows, &CartRowDelegate::removeTapped, this, [this](qsizetype line) {
        if (_cart)
            _cart->deleteProduct(line);
    });
    connect(rows, &CartRowDelegate::editAbandoned, this, [this] {
        if (_cart)
            _cart->refreshFocus();
    });
    // These calls need the search field, table, header, body and divider, so they stay at the end
    // of the constructor. The list starts with the pay mode off, which hides the search field.
    setFillPayMode(false);
    build();
    refresh();
}

// The hooks are read at the moment of a tap, so they can be set or replaced after the signals are
// connected.
void SelectedProductsList::setHooks(CartRowHooks hooks)
{
    _hooks = std::move(hooks);
}

// The table holds the mode, and no second copy is kept here that could differ from it.
bool SelectedProductsList::fillPayMode() const
{
    return _table->fillPayMode();
}

// The search field shows only while the mode is on. The header gets a repaint of its own, as it is
// a separate widget from the table.
void SelectedProductsList::setFillPayMode(bool on)
{
    _search->setVisible(on);
    _table->setFillPayMode(on);
    _header->update();
}

bool SelectedProductsList::showsEmptyCart() const
{
    return _body->currentWidget() == _empty;
}

// To be called after the cart's lines change. The model is synced first, so the table already has
// the current rows when its page is shown. A missing cart counts as an empty one.
void SelectedProductsList::refresh()
{
    _model->sync();
    // The picture only for an empty cart; a search without hits shows an empty table.
    const bool empty = !_cart || _cart->selectedProducts().isEmpty();
    _body->setCurrentWidget(empty ? static_cast<QWidget *>(_empty) : _table);
    _header->update();
}

// Renews what depends on theme and language: the divider's colour, the model's labels and the
// header. The page shown and the search text stay as they are.
void SelectedProductsList::build()
{
    QPalette palette = _divider->palette();
    palette.setColor(QPalette::Window, AppColors::grey());
    _divider->setPalette(palette);
    _model->relabel();
    _header->update();
}

} // namespace invoice_panel
