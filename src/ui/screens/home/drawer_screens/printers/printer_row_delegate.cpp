#include "ui/screens/home/drawer_screens/printers/printer_row_delegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "ui/screens/home/drawer_screens/printers/printer_list_model.h"

namespace {
constexpr int kSlot = 64;
constexpr int kKind = 48;
} // namespace

QRect PrinterRowDelegate::areaRect(const QStyleOptionViewItem &option, Area area)
{
    const QRect r = option.rect;
    QRect box;
    switch (area) {
    case Area::name: box = QRect(r.left(), r.top(), r.width() - 2 * kSlot - kKind, r.height()); break;
    case Area::test: box = QRect(r.right() - kKind - 2 * kSlot + 1, r.top(), kSlot, r.height()); break;
    case Area::remove: box = QRect(r.right() - kKind - kSlot + 1, r.top(), kSlot, r.height()); break;
    case Area::none: return {};
    }
    return QStyle::visualRect(option.direction, r, box);
}

PrinterRowDelegate::Area PrinterRowDelegate::areaAt(const QStyleOptionViewItem &option, const QModelIndex &index,
                                                    const QPoint &point)
{
    if (areaRect(option, Area::name).contains(point))
        return Area::name;
    if (areaRect(option, Area::test).contains(point))
        return Area::test;
    if (index.data(PrinterListModel::NetworkRole).toBool() && areaRect(option, Area::remove).contains(point))
        return Area::remove;
    return Area::none;
}

void PrinterRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    const bool chosen = index.data(PrinterListModel::ChosenRole).toBool();
    const bool network = index.data(PrinterListModel::NetworkRole).toBool();
    QFont font = option.font;
    font.setBold(chosen);
    painter->setFont(font);
    painter->setPen(chosen ? highlight : text);
    const QRect name = areaRect(option, Area::name).adjusted(8, 0, -8, 0);
    const QString label = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, name.width());
    painter->drawText(name, int(Qt::AlignVCenter | Qt::AlignLeading), label);
    painter->setPen(text);
    font.setBold(false);
    painter->setFont(font);
    painter->drawText(areaRect(option, Area::test), Qt::AlignCenter, testLabel);
    if (network) {
        painter->setPen(QColor(0xd3, 0x2f, 0x2f));
        painter->drawText(areaRect(option, Area::remove), Qt::AlignCenter, deleteLabel);
    }
    painter->setPen(text);
    const QRect kind = QStyle::visualRect(option.direction, option.rect,
                                          QRect(option.rect.right() - kKind + 1, option.rect.top(), kKind, option.rect.height()));
    painter->drawText(kind, Qt::AlignCenter, network ? QStringLiteral("Wi-Fi") : QStringLiteral("USB"));
    painter->setPen(QColor(0, 0, 0, 40));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    if (option.state & QStyle::State_HasFocus) { // the row Enter chooses
        painter->setPen(QPen(highlight, 2));
        painter->drawRoundedRect(QRectF(option.rect).adjusted(1, 1, -1, -1), 4, 4);
    }
    painter->restore();
}

QSize PrinterRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(240, std::max(36, option.fontMetrics.height() + 16));
}

bool PrinterRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const Area area = areaAt(option, index, mouse->position().toPoint());
    if (onTap && area != Area::none)
        onTap(index.row(), area);
    return true;
}
