/*
 * Lays out and paints one cart row as a single list item. The size hint and the painting share the
 * same font, column split and wrapping, so the height reserved for a row fits the text later drawn
 * in it. Each cell's text is read from the model as a sibling column of the item's index, broken
 * to the cell's width, and the cell with the most lines sets the row's height. A change to
 * margins, gap or font therefore has to reach both sides through the shared helpers.
 */
#include "ui/screens/home/customer_pov/customer_line_delegate.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

#include "ui/resources/app_colors.h"
#include "ui/resources/app_text_styles.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/home/customer_pov/customer_lines_model.h"

namespace {
int cellMargin() { return Length::r(6).rounded(); }
int rowGap() { return Length::h(5).rounded(); }
// Leaves 1.3 times the font's height per line, rounded up: a height of 11 gives 14.3, so 15
// pixels.
int lineHeight(const QFont &font) { return int(std::ceil(QFontMetricsF(font).height() * 1.3)); }

// The viewport's width leaves out the scroll bar, so wrapping is measured on the space a row can
// really use. The option's own rectangle serves only when no view comes with the option.
int viewWidth(const QStyleOptionViewItem &option)
{
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}
} // namespace

CustomerLineDelegate::CustomerLineDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QFont CustomerLineDelegate::cellFont()
{
    TextStyle style;
    style.size = Length::sp(8);
    return style.font();
}

QList<QRect> CustomerLineDelegate::cellRects(const QRect &row, Qt::LayoutDirection direction)
{
    QList<QRect> cells;
    double x = row.left();
    for (const double share : columnShares) {
        const double width = row.width() * share;
        // Both edges are rounded from the running position, not the width, so neighbours meet
        // without gap or overlap. A row 101 wide has edges at 0, 40, 61, 81 and 101.
        QRect cell(int(std::round(x)), row.top(), int(std::round(x + width)) - int(std::round(x)), row.height());
        // Mirrors the cell inside the row. With a row from 0 to 100, a first cell covering 0 to 39
        // moves to 61 and ends at 100.
        if (direction == Qt::RightToLeft)
            cell.moveLeft(row.left() + row.right() - cell.right());
        cells << cell;
        x += width;
    }
    return cells;
}

QStringList CustomerLineDelegate::wrap(const QString &text, const QFont &font, int width)
{
    QStringList out;
    if (width <= 0)
        return out;
    QString flat = text;
    // The text layout breaks lines at the separator character, not at a newline. One character
    // replaces one, so the positions in the spans still fit the text.
    flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flat, font);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QList<QPair<int, int>> spans;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A line has no text range until its width is set, so this must come before its start and
        // length are read.
        line.setLineWidth(width);
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    const QFontMetrics metrics(font);
    for (qsizetype i = 0; i < spans.size() && i < maxLines; ++i) {
        QString part = flat.mid(spans[i].first, spans[i].second);
        part.remove(QChar::LineSeparator);
        // Only a text with more than three spans is shortened. The added ellipsis marks the cut
        // even where the third line would fit; elidedText trims further when it does not.
        if (i == maxLines - 1 && spans.size() > maxLines)
            part = metrics.elidedText(part + QStringLiteral("…"), Qt::ElideRight, width);
        out << part.trimmed();
    }
    return out;
}

QSize CustomerLineDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QFont font = cellFont();
    const int width = viewWidth(option);
    const QList<QRect> cells = cellRects(QRect(0, 0, width, 1), Qt::LeftToRight);
    // Starts at one, so a row whose texts are all empty keeps its height. Three lines of 13 with a
    // margin of 6 and a gap of 5 give 39 + 12 + 5 = 56.
    int lines = 1;
    for (int c = 0; c < CustomerLinesModel::ColumnCount; ++c) {
        const QString text = index.siblingAtColumn(c).data().toString();
        lines = std::max(lines, int(wrap(text, font, cells[c].width() - 2 * cellMargin()).size()));
    }
    return {width, lines * lineHeight(font) + 2 * cellMargin() + rowGap()};
}

void CustomerLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The gap that sizeHint added is taken off the bottom here, which leaves it unpainted between
    // rows.
    const QRect row = option.rect.adjusted(0, 0, 0, -rowGap());
    QPainterPath box;
    const double radius = Length::r(7).px();
    box.addRoundedRect(QRectF(row), radius, radius);
    painter->fillPath(box, darkTheme().primaryColor);

    const QFont font = cellFont();
    painter->setFont(font);
    painter->setPen(AppColors::white());
    const int height = lineHeight(font);
    const QList<QRect> cells = cellRects(row, option.direction);
    for (int c = 0; c < CustomerLinesModel::ColumnCount; ++c) {
        const QRect inner = cells[c].adjusted(cellMargin(), cellMargin(), -cellMargin(), -cellMargin());
        const QStringList lines = wrap(index.siblingAtColumn(c).data().toString(), font, inner.width());
        const Qt::Alignment horizontal =
            c == CustomerLinesModel::NameColumn ? QStyle::visualAlignment(option.direction, Qt::AlignLeading)
                                                : Qt::AlignHCenter;
        // Centres the block of lines: one line of 13 in an inner height of 39 starts 13 down.
        int y = inner.top() + (inner.height() - int(lines.size()) * height) / 2;
        for (const QString &line : lines) {
            // The side was already resolved for the reading direction, and AlignAbsolute keeps the
            // painter from mirroring it a second time.
            painter->drawText(QRect(inner.left(), y, inner.width(), height),
                              int(horizontal | Qt::AlignAbsolute | Qt::AlignVCenter) | Qt::TextSingleLine, line);
            y += height;
        }
    }
    painter->restore();
}
