#pragma once

#include <QWidget>

// The invoice panel of the sales screen: customer and product selectors,
// cart rows, totals and the pay bar. Finds its holders above its parent.
class InvoicePanel : public QWidget
{
    Q_OBJECT
public:
    explicit InvoicePanel(QWidget *parent);
};
