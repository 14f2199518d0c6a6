#pragma once

#include <QRect>
#include <QStyledItemDelegate>
#include <memory>

class QSvgRenderer;

// Paints a parked cart's row of the pending-invoices pop-up (customer, total,
// date, then the PDF, print and remove icons on a rounded bar in the
// theme's primary colour) and turns a click into one of its actions. Right
// to left the row is mirrored.
class PendingInvoiceDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum class Zone { None, Restore, Pdf, Print, Remove };

    explicit PendingInvoiceDelegate(QObject *parent = nullptr);
    ~PendingInvoiceDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Where each part of a row lies inside the row's rectangle.
    static QRect zoneRect(Zone zone, const QRect &row, Qt::LayoutDirection direction);
    static Zone zoneAt(const QPoint &point, const QRect &row, Qt::LayoutDirection direction);
    // How much of a row's end the icons take (the header's "options" column).
    static int iconsWidth();

Q_SIGNALS:
    void activated(int row, PendingInvoiceDelegate::Zone zone);

private:
    std::unique_ptr<QSvgRenderer> _pdf;
    std::unique_ptr<QSvgRenderer> _print;
    std::unique_ptr<QSvgRenderer> _remove;
};
