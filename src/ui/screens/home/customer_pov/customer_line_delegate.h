#pragma once

#include <QStyledItemDelegate>

// Draws one line of the customer display: a rounded row on the theme's
// primary colour with the name (up to three lines, at the start) and the
// price, count and total (centred), in the header's column widths
// (0.4, 0.2, 0.2, 0.2), followed by a gap of 5.
class CustomerLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr double columnShares[4] = {0.4, 0.2, 0.2, 0.2};
    static constexpr int maxLines = 3;

    explicit CustomerLineDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The cells of a row of the given rectangle, in the column order of the
    // model, mirrored right to left.
    static QList<QRect> cellRects(const QRect &row, Qt::LayoutDirection direction);
    // A text broken to the width, at most maxLines lines, the last one
    // ellipsised when more would follow.
    static QStringList wrap(const QString &text, const QFont &font, int width);

    static QFont cellFont();
};
