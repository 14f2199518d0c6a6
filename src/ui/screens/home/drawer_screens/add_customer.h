#pragma once

#include <QList>

#include "ui/helper/rebuild.h"

class Session;
class AddCustomerCubit;
class AddCustomerItem;
class Temp;

// Body screen "add customer": the seven customer fields in three columns in
// the back-office frame. The action reads "check" until the phone number
// has been looked up, then "save". It owns its holder: a new form each time
// the screen is made.
class AddCustomer : public BuildableWidget
{
    Q_OBJECT
public:
    // The form works for `session`, which outlives it.
    explicit AddCustomer(Session &session, QWidget *parent = nullptr);
    ~AddCustomer() override;

    AddCustomerCubit *cubit() const { return _cubit; }
    Temp *frame() const { return _frame; }
    AddCustomerItem *item(int index) const { return _items.value(index); }

    // The frame's action: the check, or the save once checked.
    void action();

private:
    void stateChanged(const QString &state);

    AddCustomerCubit *_cubit;
    Temp *_frame;
    QList<AddCustomerItem *> _items;
};
