#pragma once

#include <QPointer>

#include "ui/helper/rebuild.h"

class InvoiceCubit;
class QGridLayout;

namespace invoice_panel {

class InvoiceNumbersItem;

// The totals block under the cart: sub total, discount, tax and the summed
// count, then the final total, as the cart holder's texts stand. In full-pay
// mode the four stand in one row.
class Total : public BuildableWidget
{
    Q_OBJECT
public:
    Total(InvoiceCubit *cart, QWidget *parent = nullptr);

    void setFillPayMode(bool on);
    bool fillPayMode() const { return _fillPayMode; }
    // Takes the cart holder's texts.
    void refresh();

    InvoiceNumbersItem *subTotal() const { return _subTotal; }
    InvoiceNumbersItem *discount() const { return _discount; }
    InvoiceNumbersItem *tax() const { return _tax; }
    InvoiceNumbersItem *count() const { return _count; }
    InvoiceNumbersItem *finalTotal() const { return _final; }

protected:
    void build() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void arrange();

    QPointer<InvoiceCubit> _cart;
    bool _fillPayMode = false;
    QGridLayout *_grid;
    InvoiceNumbersItem *_subTotal;
    InvoiceNumbersItem *_discount;
    InvoiceNumbersItem *_tax;
    InvoiceNumbersItem *_count;
    InvoiceNumbersItem *_final;
    QWidget *_divider;
};

} // namespace invoice_panel
