/*
 * Turns a plain QListWidget into a row of chips. setUp fixes the flow, the scrolling and the
 * transparent ground and installs a delegate, which measures and paints each item from its display
 * text and its selectedRole flag. Both steps take the same font from ChipBar::font, so the
 * measured width fits the drawn text.
 */
#include "ui/screens/home/body/products/chip_bar.h"

#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include "ui/helper/rebuild.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_text_styles.h"
#include "ui/resources/app_theme.h"

// The header writes the role as a plain number; this stops the build if it ever differs from Qt's
// value.
static_assert(ChipBar::selectedRole == Qt::UserRole + 1);

QFont ChipBar::font()
{
    TextStyle style;
    style.size = Length::sp(8);
    return style.font();
}

namespace {

class ChipDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const QFontMetrics m(ChipBar::font());
        // The width must cover what paint takes off. With a text of 40 pixels and a scaled 12 of
        // 12, the item is 58 wide; paint insets 3 on each side, so the box is 52 and leaves 6
        // beside the text.
        return {m.horizontalAdvance(index.data().toString()) + Length::w(12).rounded() + 6,
                std::max(m.height() + 6, Length::h(20).rounded())};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const AppTheme &theme = themeOf(option.widget);
        const bool selected = index.data(ChipBar::selectedRole).toBool();
        const QRectF box = QRectF(option.rect).adjusted(3, 1, -3, -1);
        // The view uses one painter for its items, so pen, font and render hint are put back
        // afterwards.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const double r = Length::r(5).px();
        path.addRoundedRect(box, r, r);
        p->fillPath(path, selected ? AppColors::selectedCat() : theme.primaryColor);
        p->setFont(ChipBar::font());
        p->setPen(selected ? QColor(Qt::white) : theme.primaryColorDark);
        p->drawText(box, int(Qt::AlignCenter), index.data().toString());
        p->restore();
    }
};

} // namespace

void ChipBar::setUp(QListWidget *bar)
{
    bar->setFlow(QListView::LeftToRight);
    bar->setWrapping(false);
    bar->setViewMode(QListView::ListMode);
    bar->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    bar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bar->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    bar->setFrameShape(QFrame::NoFrame);
    // The chosen chip is told by selectedRole, not by Qt's selection. Clicks are still reported.
    bar->setSelectionMode(QAbstractItemView::NoSelection);
    bar->setFocusPolicy(Qt::NoFocus);
    // setItemDelegate doesn't take ownership; the bar as parent deletes the delegate.
    bar->setItemDelegate(new ChipDelegate(bar));
    bar->viewport()->setAutoFillBackground(false);
    bar->setStyleSheet(QStringLiteral("QListWidget{background:transparent;border:none}"));
}
