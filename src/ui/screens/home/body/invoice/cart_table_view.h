#pragma once

#include <QTableView>

namespace invoice_panel {

class CartModel;
class CartRowDelegate;

// The cart's rows: one view over CartModel drawn by CartRowDelegate, its
// columns in fixed shares of the width (more of them in full-pay mode), each
// row as tall as its name and options need (up to three lines).
class CartTableView : public QTableView
{
    Q_OBJECT
public:
    CartTableView(CartModel *model, QWidget *parent = nullptr);

    CartRowDelegate *rowDelegate() const { return _delegate; }

    bool fillPayMode() const { return _fillPayMode; }
    void setFillPayMode(bool on);
    // The share of the width of each column in the current mode (0: hidden).
    double columnShare(int column) const;

    // Opens the field of a price or count cell (closing any other one).
    void openField(const QModelIndex &index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutColumns();
    void fitRows(int first, int last);

    CartModel *_model;
    CartRowDelegate *_delegate;
    bool _fillPayMode = false;
};

} // namespace invoice_panel
