/*
 * Keeps at most one live connection from the cart to the drop-down: a Show event or a request
 * without a cart runs the lookup, which reconnects only when the result differs.
 */
#include "ui/widgets/cart_dropdown_link.h"

#include <QEvent>

#include "ui/helper/bloc_provider.h"

CartDropdownLink::CartDropdownLink(SearchableDropdownState *dropdown) : QObject(dropdown), _dropdown(dropdown)
{
    dropdown->installEventFilter(this);
}

bool CartDropdownLink::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _dropdown && event->type() == QEvent::Show)
        findCart();
    return QObject::eventFilter(watched, event);
}

InvoiceCubit *CartDropdownLink::cart()
{
    if (!_cart)
        findCart();
    return _cart;
}

void CartDropdownLink::findCart()
{
    InvoiceCubit *cart = BlocProvider::of<InvoiceCubit>(_dropdown);
    // Connecting the same cart again would refresh the drop-down twice per state.
    if (cart == _cart)
        return;
    // Without this, a former cart that still lives would keep refreshing the drop-down.
    disconnect(_connection);
    _cart = cart;
    if (_cart)
        _connection = connect(_cart, &Cubit::stateChanged, _dropdown, [this](const QString &state) {
            if (state != QLatin1String("FilteredItems"))
                _dropdown->refresh();
        });
}
