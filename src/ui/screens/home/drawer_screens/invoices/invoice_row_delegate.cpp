/*
 * Draws one table cell by what the model answers for it: with neither a badge colour nor an icon
 * the cell goes to the stock delegate, otherwise it is painted here by hand. When a cell has both,
 * the icon wins.
 */
#include "ui/screens/home/drawer_screens/invoices/invoice_row_delegate.h"

#include <QIcon>
#include <QPainter>

#include "ui/screens/home/drawer_screens/invoices/invoice_list_model.h"

void InvoiceRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant badge = index.data(InvoiceListModel::BadgeRole);
    const QVariant icon = index.data(Qt::DecorationRole);
    if (!badge.isValid() && !icon.isValid()) {
        QStyleOptionViewItem plain = option;
        plain.textElideMode = Qt::ElideRight;
        QStyledItemDelegate::paint(painter, plain, index);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The inset keeps neighbouring badges apart: a cell of 60 by 26 gets a badge of 54 by 18.
    const QRect cell = option.rect.adjusted(3, 4, -3, -4);
    if (icon.isValid()) {
        const int side = std::min(cell.height(), 18);
        QRect box(0, 0, side, side);
        box.moveCenter(cell.center());
        icon.value<QIcon>().paint(painter, box);
    } else {
        painter->setPen(Qt::NoPen);
        painter->setBrush(badge.value<QColor>());
        painter->drawRoundedRect(cell, 5, 5);
        painter->setPen(Qt::white);
        QFont f = option.font;
        // A font sized in pixels reports a point size of -1, so the floor of 7 also covers that
        // case.
        f.setPointSizeF(std::max(7.0, f.pointSizeF() * 0.9));
        painter->setFont(f);
        const QString text = QFontMetrics(f).elidedText(index.data().toString(), Qt::ElideRight, cell.width() - 6);
        painter->drawText(cell, Qt::AlignCenter, text);
    }
    painter->restore();
}
