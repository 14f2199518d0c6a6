#pragma once

#include <QWidget>
#include <memory>

class QSvgRenderer;

namespace invoice_panel {

class CartTableView;

// The header row of the cart table: each column's label over its column,
// and the clear-cart icon over the remove column.
class CartTableHeader : public QWidget
{
    Q_OBJECT
public:
    explicit CartTableHeader(CartTableView *table, QWidget *parent = nullptr);
    ~CartTableHeader() override;

    // The locale key of a column's label (empty for the remove column).
    static QString labelKey(int column);
    // Where the clear-cart icon is drawn.
    QRect clearRect() const;
    // Where a column's label is drawn, over its column.
    QRect columnRect(int column) const;
    // A column's label as drawn (cut with an ellipsis when its column is narrower).
    QString shownLabel(int column) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void clearTapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    CartTableView *_table;
    std::unique_ptr<QSvgRenderer> _clearIcon;
};

} // namespace invoice_panel
