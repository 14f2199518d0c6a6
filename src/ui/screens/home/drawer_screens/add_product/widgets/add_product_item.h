#pragma once

#include <QString>

#include "ui/helper/rebuild.h"

class AddProductCubit;
class AppFormField;

// One text field of the add-product form (index 0 to 4 of the holder's
// fields): names as text, cost and price as amounts.
class AddProductItem : public BuildableWidget
{
    Q_OBJECT
public:
    AddProductItem(AddProductCubit *cubit, int index, QWidget *parent = nullptr);

    AppFormField *field() const { return _field; }

private:
    AppFormField *_field;
};
