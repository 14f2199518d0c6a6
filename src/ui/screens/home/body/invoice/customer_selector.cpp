/*
 * Switches the customer row between loading, default customer and named customer. refresh derives
 * what is visible from the cart each time and keeps no state of its own, so it can be called at
 * any moment. The edit and add buttons and the list's own add action all end in openAddCustomer,
 * which differs only in the phone it passes to the drawer.
 */
#include "ui/helper/screen_util.h"
#include "ui/screens/home/body/invoice/customer_selector.h"

#include <QHBoxLayout>

#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/session/session.h"
#include "ui/screens/home/body/invoice/add_button.h"
#include "ui/screens/home/body/invoice/item_selector.h"
#include "ui/screens/home/body/invoice/shimmer_bar.h"

namespace invoice_panel {

using namespace size_literals;

namespace {
// The add-customer screen's entry in the drawer.
constexpr int addCustomerDrawerItem = 10;
} // namespace

CustomerSelector::CustomerSelector(Session &session, InvoiceCubit *cart, DrawerCubit *drawer, QWidget *parent)
    : BuildableWidget(parent), _cart(cart), _drawer(drawer)
{
    setObjectName(QStringLiteral("customerRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(std::max(3, (4_w).rounded()));
    // The bar and the list have the same stretch and refresh shows just one of them, so whichever
    // is visible takes all the free width.
    _shimmer = new ShimmerBar(this);
    _list = new ItemSelector(session, cart, cart ? cart->customers() : QList<Customer>{},
                             [this] { openAddCustomer(QString()); }, this);
    row->addWidget(_shimmer, 1);
    row->addWidget(_list, 1);
    _notes = new AddButton(
        [this] {
            if (_cart)
                _cart->showCustomerNotes();
        },
        std::nullopt, QStringLiteral("assets/icons/note.svg"), this);
    _notes->setObjectName(QStringLiteral("customerNotesButton"));
    // A customer without a phone opens the form empty, as the add button does.
    _edit = new AddButton(
        [this] {
            if (_cart)
                openAddCustomer(_cart->selectedCustomer().phone.value_or(QString()));
        },
        std::nullopt, QStringLiteral("assets/icons/edit.svg"), this);
    _edit->setObjectName(QStringLiteral("customerEditButton"));
    _add = new AddButton([this] { openAddCustomer(QString()); }, std::nullopt, QStringLiteral("assets/icons/add.svg"),
                         this);
    _add->setObjectName(QStringLiteral("customerAddButton"));
    row->addWidget(_notes, 0, Qt::AlignVCenter);
    row->addWidget(_edit, 0, Qt::AlignVCenter);
    row->addWidget(_add, 0, Qt::AlignVCenter);
    // Needs all the children made above, as it sets their first visibility.
    refresh();
}

bool CustomerSelector::showsLoading() const
{
    // isVisibleTo ignores whether the row itself is on screen; isVisible would be false in a
    // hidden panel even while loading.
    return _shimmer->isVisibleTo(this);
}

// The first customer in the list counts as the default. With 1 as the first id, selecting 7 gives
// true and selecting 1 gives false. With no cart or no customers it is false, so notes and edit
// stay hidden while loading.
bool CustomerSelector::namedCustomerSelected() const
{
    if (!_cart || _cart->customers().isEmpty())
        return false;
    return _cart->selectedCustomer().id != _cart->customers().first().id;
}

void CustomerSelector::refresh()
{
    const bool loading = !_cart || _cart->customers().isEmpty();
    _shimmer->setVisible(loading);
    _list->setVisible(!loading);
    const bool named = namedCustomerSelected();
    _notes->setVisible(named);
    _edit->setVisible(named);
    if (!loading)
        _list->refresh();
}

void CustomerSelector::openAddCustomer(const QString &phone)
{
    if (!_drawer)
        return;
    // The add button starts an empty form; the edit button the selected customer's phone.
    _drawer->setCustomerPhone(phone);
    // Runs after the phone is stored, so the phone is already in the drawer when the screen
    // changes.
    _drawer->changeScreen(DrawerCubit::addCustomerScreen, addCustomerDrawerItem);
}

} // namespace invoice_panel
