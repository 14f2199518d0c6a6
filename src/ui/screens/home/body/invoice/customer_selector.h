#pragma once

#include <QPointer>

#include "ui/helper/rebuild.h"

class DrawerCubit;
class InvoiceCubit;
class Session;

namespace invoice_panel {

class AddButton;
class ItemSelector;
class ShimmerBar;

// The customer row of the invoice panel: the customer list (the loading bar
// while there are no customers), and for a named customer its notes and
// edit buttons, then the add-customer button.
class CustomerSelector : public BuildableWidget
{
    Q_OBJECT
public:
    CustomerSelector(Session &session, InvoiceCubit *cart, DrawerCubit *drawer, QWidget *parent = nullptr);

    ItemSelector *list() const { return _list; }
    AddButton *notesButton() const { return _notes; }
    AddButton *editButton() const { return _edit; }
    AddButton *addButton() const { return _add; }
    bool showsLoading() const;
    // Whether the selected customer is a named one (not the default first).
    bool namedCustomerSelected() const;

    // Follows the cart's customers (every cart state calls it).
    void refresh();

private:
    void openAddCustomer(const QString &phone);

    QPointer<InvoiceCubit> _cart;
    QPointer<DrawerCubit> _drawer;
    ShimmerBar *_shimmer;
    ItemSelector *_list;
    AddButton *_notes;
    AddButton *_edit;
    AddButton *_add;
};

} // namespace invoice_panel
