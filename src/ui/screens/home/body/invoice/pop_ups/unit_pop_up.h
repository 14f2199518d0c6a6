#pragma once

#include <QFuture>
#include <QList>

#include "core/model/product.h"
#include "ui/helper/rebuild.h"

class InvoiceCubit;
class UnitCubit;
class UnitRow;
class QWidget;
class Session;

// The content of the unit pop-up: one row per unit of the family.
class UnitPopUp : public BuildableWidget
{
    Q_OBJECT
public:
    UnitPopUp(const QList<Product> &family, UnitCubit *unit, InvoiceCubit *cart, const QString &language,
              QWidget *parent = nullptr);

    const QList<UnitRow *> &rows() const { return _rows; }

protected:
    void build() override;

private:
    QList<UnitRow *> _rows;
};

// The unit pop-up of a cart line: `family` is the line's own product
// followed by the other units of it. Choosing a unit replaces the line by
// that unit at the same position with the same count; dismissing changes
// nothing. The holders (UnitCubit, InvoiceCubit) are taken from above the
// context. Completes when the pop-up has closed.
QFuture<void> onProductUnitTap(const Session &session, QWidget *context, QList<Product> family);
