/*
 * Paints a printer's row and finds out which part of it was clicked, both from the same geometry.
 * areaRect() cuts the row into name, test, delete and kind, and since paint() and areaAt() both
 * ask it, what is drawn and what can be pressed stay in line. The widths come from the labels
 * through slotWidth(), which sizeHint() also adds up. editorEvent() turns a mouse release into an
 * area and reports it through onTap.
 */
#include "ui/screens/home/drawer_screens/printers/printer_row_delegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "ui/screens/home/drawer_screens/printers/printer_list_model.h"

namespace {
constexpr int kPad = 10; // space on each side of the words at the end of a row
} // namespace

int PrinterRowDelegate::slotWidth(const QFontMetrics &metrics, Area area) const
{
    switch (area) {
    case Area::test: return metrics.horizontalAdvance(testLabel) + 2 * kPad;
    case Area::remove: return metrics.horizontalAdvance(deleteLabel) + 2 * kPad;
    // The wider of the two words counts for every row, so the slots line up down the list whatever
    // the kind of printer.
    case Area::kind:
        return std::max(metrics.horizontalAdvance(QStringLiteral("Wi-Fi")), metrics.horizontalAdvance(QStringLiteral("USB"))) + 2 * kPad;
    default: return 0;
    }
}

QRect PrinterRowDelegate::areaRect(const QStyleOptionViewItem &option, Area area) const
{
    // From the end: the kind, delete, test; each as wide as its words. The name takes the rest.
    const QRect r = option.rect;
    // In a row 400 wide starting at 0, with kind 50, delete 60 and test 50, the name takes 0 to
    // 239, test starts at 240, delete at 290 and kind at 350. QRect::right() is the last pixel
    // inside, hence the 1 added below. The delete slot is kept free even in a row that does not
    // show it.
    const int kind = slotWidth(option.fontMetrics, Area::kind);
    const int remove = slotWidth(option.fontMetrics, Area::remove);
    const int test = slotWidth(option.fontMetrics, Area::test);
    QRect box;
    switch (area) {
    case Area::name: box = QRect(r.left(), r.top(), std::max(0, r.width() - kind - remove - test), r.height()); break;
    case Area::test: box = QRect(r.right() + 1 - kind - remove - test, r.top(), test, r.height()); break;
    case Area::remove: box = QRect(r.right() + 1 - kind - remove, r.top(), remove, r.height()); break;
    case Area::kind: box = QRect(r.right() + 1 - kind, r.top(), kind, r.height()); break;
    case Area::none: return {};
    }
    // The boxes above are reckoned from left to right; this mirrors them within the row for a
    // right-to-left layout.
    return QStyle::visualRect(option.direction, r, box);
}

PrinterRowDelegate::Area PrinterRowDelegate::areaAt(const QStyleOptionViewItem &option, const QModelIndex &index,
                                                    const QPoint &point) const
{
    if (areaRect(option, Area::name).contains(point))
        return Area::name;
    if (areaRect(option, Area::test).contains(point))
        return Area::test;
    // paint() draws the delete label for network printers only, so the same spot in a USB row must
    // count as none. The kind is never a target either.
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
    painter->drawText(areaRect(option, Area::kind), Qt::AlignCenter, network ? QStringLiteral("Wi-Fi") : QStringLiteral("USB"));
    painter->setPen(QColor(0, 0, 0, 40));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    if (option.state & QStyle::State_HasFocus) { // the row Enter chooses
        painter->setPen(QPen(highlight, 2));
        // The pen is 2 wide and centred on its line, so drawing 1 pixel further in keeps the frame
        // inside the row.
        painter->drawRoundedRect(QRectF(option.rect).adjusted(1, 1, -1, -1), 4, 4);
    }
    painter->restore();
}

QSize PrinterRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const int ends = slotWidth(option.fontMetrics, Area::test) + slotWidth(option.fontMetrics, Area::remove)
        + slotWidth(option.fontMetrics, Area::kind);
    // Room for the longest address a printer can have beside the words at the end.
    const int name = option.fontMetrics.horizontalAdvance(QStringLiteral("255.255.255.255:65535")) + 16;
    return QSize(ends + name, std::max(36, option.fontMetrics.height() + 16));
}

bool PrinterRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    // Presses and other events are left unhandled for the view to deal with.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const Area area = areaAt(option, index, mouse->position().toPoint());
    // A release beside the targets, or with no onTap set, does nothing but is still reported as
    // handled.
    if (onTap && area != Area::none)
        onTap(index.row(), area);
    return true;
}
