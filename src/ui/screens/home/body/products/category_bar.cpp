#include "ui/screens/home/body/products/category_bar.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "core/cubit/home/products/products_cubit.h"
#include "core/helpers/app_name.h"
#include "ui/helper/rebuild.h"
#include "core/utils/app_localizations.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_text_styles.h"
#include "ui/resources/app_theme.h"

namespace {

constexpr int kSelectedRole = Qt::UserRole + 1;
constexpr int kPositionRole = Qt::UserRole + 2; // -1: the "all" chip

QFont chipFont()
{
    TextStyle style;
    style.size = Length::sp(8);
    return style.font();
}

class ChipDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const QFontMetrics m(chipFont());
        return {m.horizontalAdvance(index.data().toString()) + Length::w(12).rounded() + 6,
                std::max(m.height() + 6, Length::h(20).rounded())};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const AppTheme &theme = themeOf(option.widget);
        const bool selected = index.data(kSelectedRole).toBool();
        const QRectF box = QRectF(option.rect).adjusted(3, 1, -3, -1);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const double r = Length::r(5).px();
        path.addRoundedRect(box, r, r);
        p->fillPath(path, selected ? AppColors::selectedCat() : theme.primaryColor);
        p->setFont(chipFont());
        p->setPen(selected ? QColor(Qt::white) : theme.primaryColorDark);
        p->drawText(box, int(Qt::AlignCenter), index.data().toString());
        p->restore();
    }
};

} // namespace

CategoryBar::CategoryBar(ProductsCubit *products, QWidget *parent) : QListWidget(parent), _products(products)
{
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setViewMode(QListView::ListMode);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setItemDelegate(new ChipDelegate(this));
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListWidget{background:transparent;border:none}"));
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (!_products)
            return;
        // After the click is handled: choosing rebuilds the chips.
        const int position = item->data(kPositionRole).toInt();
        QMetaObject::invokeMethod(
            this,
            [this, position] {
                if (!_products)
                    return;
                if (position < 0 || position >= _products->categories().size())
                    _products->chooseCategory(std::nullopt, std::nullopt);
                else
                    _products->chooseCategory(_products->categories()[position].id, position);
            },
            Qt::QueuedConnection);
    });
    refresh();
}

void CategoryBar::refresh()
{
    clear();
    if (!_products)
        return;
    const std::optional<int> chosen = _products->selectedCategory();
    auto *all = new QListWidgetItem(AppLocalizations::of(this)->translate(QStringLiteral("all")), this);
    all->setData(kPositionRole, -1);
    all->setData(kSelectedRole, !chosen);
    const QList<Category> &categories = _products->categories();
    for (int i = 0; i < categories.size(); ++i) {
        auto *item = new QListWidgetItem(AppName::translate(categories[i].arName, categories[i].enName), this);
        item->setData(kPositionRole, i);
        item->setData(kSelectedRole, chosen == i);
    }
    setFixedHeight(std::max(QFontMetrics(chipFont()).height() + 8, Length::h(20).rounded() + 2)
                   + (horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0));
}

bool CategoryBar::event(QEvent *event)
{
    if (event->type() == RebuildEvent::eventType()) {
        refresh();
        return true;
    }
    return QListWidget::event(event);
}
