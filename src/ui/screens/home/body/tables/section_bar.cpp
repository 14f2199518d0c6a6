#include "ui/screens/home/body/tables/section_bar.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "core/cubit/home/products/tables_cubit.h"
#include "core/helpers/app_name.h"
#include "core/utils/app_localizations.h"
#include "ui/helper/rebuild.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_text_styles.h"
#include "ui/resources/app_theme.h"

namespace {

constexpr int kSelectedRole = Qt::UserRole + 1;
constexpr int kSectionRole = Qt::UserRole + 2; // absent (invalid): the "all" chip

QFont chipFont()
{
    TextStyle style;
    style.size = Length::sp(8);
    return style.font();
}

class SectionChipDelegate : public QStyledItemDelegate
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

SectionBar::SectionBar(TablesCubit *tables, QWidget *parent) : QListWidget(parent), _tables(tables)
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
    setItemDelegate(new SectionChipDelegate(this));
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListWidget{background:transparent;border:none}"));
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const QVariant section = item->data(kSectionRole);
        // After the click is handled: choosing rebuilds the chips.
        QMetaObject::invokeMethod(
            this,
            [this, section] {
                if (_tables)
                    _tables->chooseTableCategory(section.isValid() ? std::optional<qint64>(section.toLongLong())
                                                                   : std::nullopt);
            },
            Qt::QueuedConnection);
    });
    refresh();
}

void SectionBar::refresh()
{
    clear();
    if (!_tables)
        return;
    const std::optional<qint64> chosen = _tables->selectedSection();
    auto *all = new QListWidgetItem(AppLocalizations::of(this)->translate(QStringLiteral("all")), this);
    all->setData(kSelectedRole, !chosen);
    for (const Section &section : _tables->sections()) {
        auto *item = new QListWidgetItem(AppName::translate(section.arName, section.enName), this);
        if (section.id)
            item->setData(kSectionRole, *section.id);
        item->setData(kSelectedRole, chosen && section.id == chosen);
    }
    setFixedHeight(std::max(QFontMetrics(chipFont()).height() + 8, Length::h(20).rounded() + 2)
                   + (horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0));
}

bool SectionBar::event(QEvent *event)
{
    if (event->type() == RebuildEvent::eventType()) {
        refresh();
        return true;
    }
    return QListWidget::event(event);
}
