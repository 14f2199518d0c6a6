#pragma once

#include <QObject>
#include <QPointer>
#include <type_traits>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/model/customer.h"
#include "ui/widgets/searchable_dropdown.h"

// What ties a drop-down of the sales screens to the cart's holder found
// above it (it is looked up again whenever the drop-down is shown): every
// state of the cart draws the drop-down again, except FilteredItems, which
// only says that the drop-down's own hits changed (the list has shown them
// already).
class CartDropdownLink : public QObject
{
public:
    explicit CartDropdownLink(SearchableDropdownState *dropdown);
    // The cart, once the drop-down has been shown under it.
    InvoiceCubit *cart() const { return _cart; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void findCart();

    SearchableDropdownState *_dropdown;
    QPointer<InvoiceCubit> _cart;
    QMetaObject::Connection _connection;
};

// Links the drop-down to the cart: the cart hears of every new list of hits
// (InvoiceCubit::filterItems); a customer list takes the cart's customer as
// its selection, and its clear mark shows while that customer is not the
// first of the list (the walk-in customer).
template <typename T>
void linkToCart(SearchableDropdown<T> *dropdown)
{
    auto *link = new CartDropdownLink(dropdown);
    dropdown->setAnnounce([link](const QList<T> &hits) {
        if (InvoiceCubit *cart = link->cart())
            cart->filterItems(hits);
    });
    if constexpr (std::is_same_v<T, Customer>) {
        dropdown->setOwnerSelection([link]() -> std::optional<Customer> {
            return link->cart() ? link->cart()->selectedCustomer() : InvoiceCubit::selectedCustomerS();
        });
        dropdown->setClearable([link, dropdown] {
            if (dropdown->items().isEmpty())
                return false;
            const Customer &cart = link->cart() ? link->cart()->selectedCustomer() : InvoiceCubit::selectedCustomerS();
            return cart.id != dropdown->items().first().id;
        });
    }
}
