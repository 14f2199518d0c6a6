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
    // The cart above the drop-down (looked up when it is shown, or at the
    // first question before that); null under none.
    InvoiceCubit *cart();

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
            if (InvoiceCubit *cart = link->cart())
                return cart->selectedCustomer();
            return std::nullopt;
        });
        dropdown->setClearable([link, dropdown] {
            InvoiceCubit *cart = link->cart();
            if (!cart || dropdown->items().isEmpty())
                return false;
            return cart->selectedCustomer().id != dropdown->items().first().id;
        });
    }
}
