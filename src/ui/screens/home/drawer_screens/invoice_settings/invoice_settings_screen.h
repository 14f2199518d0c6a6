#pragma once

#include <QList>
#include <QPointer>

#include "ui/helper/rebuild.h"

class DrawerCubit;
class InvoiceSettingsItem;
class PayFormField;
class Temp;

// Body screen 2: the fourteen receipt switches, the copies per receipt and
// the paper size. Switches and copies are held by the drawer holder while
// the screen is open and stored by the save button; the paper size is
// stored the moment it is chosen.
class InvoiceSettingsScreen : public BuildableWidget
{
    Q_OBJECT
public:
    explicit InvoiceSettingsScreen(QWidget *parent = nullptr);

    QList<InvoiceSettingsItem *> items() const { return _items; }
    PayFormField *printCountField() const { return _count; }
    Temp *frame() const { return _frame; }

private:
    QPointer<DrawerCubit> _drawer;
    QList<InvoiceSettingsItem *> _items;
    PayFormField *_count;
    Temp *_frame;
};
