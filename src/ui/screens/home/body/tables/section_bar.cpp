/*
 * Shows the sections as chips in a list and passes a click on to the tables cubit. refresh()
 * throws away all chips and builds them again from the cubit, both at construction and on a
 * rebuild event. The click handler is arranged around that, since the clicked item may be gone by
 * the time the choice is made.
 */
#include "ui/screens/home/body/tables/section_bar.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include "core/cubit/home/products/tables_cubit.h"
#include "core/helpers/app_name.h"
#include "core/session/session.h"
#include "ui/screens/home/body/products/chip_bar.h"
#include "core/utils/app_localizations.h"
#include "ui/helper/rebuild.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_text_styles.h"
#include "ui/resources/app_theme.h"

namespace {

constexpr int kSectionRole = Qt::UserRole + 2; // absent (invalid): the "all" chip

} // namespace

SectionBar::SectionBar(const Session &session, TablesCubit *tables, QWidget *parent)
    : QListWidget(parent), _session(session), _tables(tables)
{
    ChipBar::setUp(this);
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // The value is copied out now because clear() in refresh() deletes the item. An invalid
        // value later becomes nullopt, which chooses all sections.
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
    all->setData(ChipBar::selectedRole, !chosen);
    for (const Section &section : _tables->sections()) {
        auto *item = new QListWidgetItem(AppName::translate(section.arName, section.enName, _session.language), this);
        if (section.id)
            item->setData(kSectionRole, *section.id);
        // Two empty optionals compare equal, so without the test on chosen a section with no id
        // would be marked together with "all".
        item->setData(ChipBar::selectedRole, chosen && section.id == chosen);
    }
    // A text height of 16 gives 24, which wins over a scaled 20 + 2; a visible scroll bar of 10
    // makes it 34, so it doesn't cover the chips.
    setFixedHeight(std::max(QFontMetrics(ChipBar::font()).height() + 8, Length::h(20).rounded() + 2)
                   + (horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0));
}

bool SectionBar::event(QEvent *event)
{
    // The captions are translated when the chips are created, so a rebuild has to create them
    // anew.
    if (event->type() == RebuildEvent::eventType()) {
        refresh();
        return true;
    }
    return QListWidget::event(event);
}
