#pragma once

#include <QList>

#include "ui/helper/rebuild.h"

class Session;
class AddProductCubit;
class AddProductItem;
class CheckboxList;
class PayDropdown;
class QLabel;
class QToolButton;
class Temp;

// Body screen "add product": the names, barcode, cost and price beside the
// picture box, the tax and unit choices and the category check boxes, in
// the back-office frame. It owns its holder: a new form each time the screen
// is made; after a save it stays for the next product.
class AddProduct : public BuildableWidget
{
    Q_OBJECT
public:
    // The form works for `session`, which outlives it.
    explicit AddProduct(Session &session, QWidget *parent = nullptr);
    ~AddProduct() override;

    AddProductCubit *cubit() const { return _cubit; }
    Temp *frame() const { return _frame; }
    AddProductItem *item(int index) const { return _items.value(index); }
    PayDropdown *taxDropdown() const { return _tax; }
    PayDropdown *unitDropdown() const { return _unit; }
    CheckboxList *categories() const { return _categories; }

    void save();
    void pickImage();

protected:
    void build() override;

private:
    const Session &_session;
    void stateChanged(const QString &state);
    void showImage();

    AddProductCubit *_cubit;
    Temp *_frame;
    QList<AddProductItem *> _items;
    QToolButton *_imageBox;
    PayDropdown *_tax;
    PayDropdown *_unit;
    CheckboxList *_categories;
};
