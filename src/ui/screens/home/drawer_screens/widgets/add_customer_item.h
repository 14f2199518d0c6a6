#pragma once

#include "ui/helper/rebuild.h"

class AddCustomerCubit;
class AppFormField;
class AppText;
class PhoneNumberField;

// One field of the add-customer form: its label over its input. Field 4 is
// the phone number with its country selector; the others are text fields,
// editable once the phone number has been checked.
class AddCustomerItem : public BuildableWidget
{
    Q_OBJECT
public:
    AddCustomerItem(AddCustomerCubit *cubit, int index, QWidget *parent = nullptr);

    int index() const { return _index; }
    AppFormField *field() const { return _field; }
    PhoneNumberField *phoneField() const { return _phone; }
    // Draws the field again from the holder (after each of its states).
    void refresh();

private:
    void buildPhoneField();

    AddCustomerCubit *_cubit;
    int _index;
    AppText *_label;
    AppFormField *_field = nullptr;
    PhoneNumberField *_phone = nullptr;
};
