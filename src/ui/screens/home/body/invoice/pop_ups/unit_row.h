#pragma once

#include <QPointer>

#include "core/model/product.h"
#include "ui/helper/rebuild.h"

class AppText;
class InvoiceCubit;
class QRadioButton;
class UnitCubit;

// One unit of a product family in the unit pop-up: a radio button (chosen
// for the line's current unit), the barcode, the unit name and the unit
// price. Rows at odd positions are drawn on the theme's primary colour.
// Choosing the row replaces the cart line by this unit and closes the pop-up.
class UnitRow : public BuildableWidget
{
    Q_OBJECT
public:
    // The unit is named in `language`.
    UnitRow(qsizetype position, UnitCubit *unit, Product product, InvoiceCubit *cart, const QString &language,
            QWidget *parent = nullptr);

    QRadioButton *radio() const { return _radio; }
    // The texts of the row: barcode, unit name, price.
    QStringList texts() const;
    // What choosing the row does.
    void choose();

protected:
    void build() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showSelection();

    qsizetype _position;
    QPointer<UnitCubit> _unit;
    Product _product;
    QPointer<InvoiceCubit> _cart;
    QRadioButton *_radio;
    AppText *_barcode;
    AppText *_unitName;
    AppText *_price;
};
