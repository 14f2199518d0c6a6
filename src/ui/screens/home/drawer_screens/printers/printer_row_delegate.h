#pragma once

#include <QStyledItemDelegate>
#include <functional>

// Paints a printer row (name in the highlight colour when it is the chosen
// printer; test, delete and kind at the end) and reports taps by area.
class PrinterRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // Where a tap lands; kind (Wi-Fi or USB) only shows.
    enum class Area { none, name, test, remove, kind };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Which area of the row lies under the point.
    Area areaAt(const QStyleOptionViewItem &option, const QModelIndex &index, const QPoint &point) const;
    // Each part as wide as its words in the row's font, so none runs into the next.
    QRect areaRect(const QStyleOptionViewItem &option, Area area) const;

    std::function<void(int row, Area area)> onTap;
    QColor highlight = QColor(0x1f, 0x9d, 0x8f);
    QColor text = Qt::black;
    QString testLabel = QStringLiteral("Test");
    QString deleteLabel = QStringLiteral("Delete");

private:
    int slotWidth(const QFontMetrics &metrics, Area area) const;
};
