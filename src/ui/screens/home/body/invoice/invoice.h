#pragma once

#include <QWidget>

// The invoice panel of the sales screen: customer and product selectors,
// cart rows, totals and the pay bar. Finds its holders above its parent.
// In its own namespace: the sale record is ::Invoice.
namespace invoice_panel {

class Invoice : public QWidget
{
    Q_OBJECT
public:
    explicit Invoice(QWidget *parent);
};

} // namespace invoice_panel
