#pragma once

#include <QStyledItemDelegate>

// Paints a cell of the invoice lists: plain text, a rounded badge in the
// cell's badge colour with white text (method, status, pay), or an action
// icon (PDF, print).
class InvoiceRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
