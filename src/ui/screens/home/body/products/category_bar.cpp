/*
 * Lists the product categories as chips in one row, with a chip for all of them in front. refresh
 * makes the items from the holder and stores a position and a chosen flag in each; the ChipBar
 * delegate draws them from that data. A tap goes to the holder as a category id and position. The
 * bar doesn't mark the tapped chip itself: the mark changes at the next refresh.
 */
#include "ui/screens/home/body/products/category_bar.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include "core/cubit/home/products/products_cubit.h"
#include "core/helpers/app_name.h"
#include "core/session/session.h"
#include "ui/screens/home/body/products/chip_bar.h"
#include "ui/helper/rebuild.h"
#include "core/utils/app_localizations.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_text_styles.h"
#include "ui/resources/app_theme.h"

namespace {

constexpr int kPositionRole = Qt::UserRole + 2; // -1: the "all" chip

} // namespace

// The session is held by reference and the holder by plain pointer, so both must outlive the bar.
CategoryBar::CategoryBar(const Session &session, ProductsCubit *products, QWidget *parent)
    : QListWidget(parent), _session(session), _products(products)
{
    ChipBar::setUp(this);
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (!_products)
            return;
        // After the click is handled: choosing rebuilds the chips.
        const int position = item->data(kPositionRole).toInt();
        // The position is copied, not the item, because refresh deletes the items and the tapped
        // one may be gone when the queued call runs.
        QMetaObject::invokeMethod(
            this,
            [this, position] {
                if (!_products)
                    return;
                // The "all" chip's -1 ends here, and so does a position that no longer exists
                // because the categories changed after the tap.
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
    // Cleared before the null check, so a bar without a holder is empty.
    clear();
    if (!_products)
        return;
    const std::optional<int> chosen = _products->selectedCategory();
    auto *all = new QListWidgetItem(AppLocalizations::of(this)->translate(QStringLiteral("all")), this);
    all->setData(kPositionRole, -1);
    all->setData(ChipBar::selectedRole, !chosen);
    const QList<Category> &categories = _products->categories();
    for (int i = 0; i < categories.size(); ++i) {
        auto *item = new QListWidgetItem(AppName::translate(categories[i].arName, categories[i].enName, _session.language), this);
        item->setData(kPositionRole, i);
        // An empty optional equals no index, so with nothing chosen only the "all" chip is marked.
        item->setData(ChipBar::selectedRole, chosen == i);
    }
    // The taller of the text with 8 pixels to spare and the scaled chip height with 2 to spare.
    // The scroll bar's height is added only if it is visible at this moment.
    setFixedHeight(std::max(QFontMetrics(ChipBar::font()).height() + 8, Length::h(20).rounded() + 2)
                   + (horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0));
}

bool CategoryBar::event(QEvent *event)
{
    // This is a QListWidget and not a BuildableWidget, so it has to catch the rebuild event itself
    // to renew texts and height.
    if (event->type() == RebuildEvent::eventType()) {
        refresh();
        return true;
    }
    return QListWidget::event(event);
}
