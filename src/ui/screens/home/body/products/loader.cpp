/*
 * Shows how much of the catalogue is in, as two counts, a bar and a percentage in one row. refresh
 * picks the source of the numbers, turns them into a share through ratio, and shows or hides the
 * whole widget by it. build styles the bar for the current theme and scale and ends with a
 * refresh.
 */
#include "ui/screens/home/body/products/loader.h"

#include <QHBoxLayout>
#include <QProgressBar>

#include "core/cubit/home/products/products_cubit.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_theme.h"
#include "ui/widgets/app_text.h"

namespace {
AppText *boldText(const QString &key, std::optional<QColor> color, QWidget *parent)
{
    AppTextOptions o;
    o.translation = key;
    o.size = Length::sp(8);
    o.fontWeight = 700;
    o.color = color;
    return new AppText(o, parent);
}
} // namespace

Loader::Loader(ProductsCubit *products, QWidget *parent) : BuildableWidget(parent), _products(products)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addStretch(1);
    _loadedLabel = boldText(QStringLiteral("loaded"), std::nullopt, this);
    _loaded = boldText({}, AppColors::greenLight(), this);
    _totalLabel = boldText(QStringLiteral("total_count"), std::nullopt, this);
    _total = boldText({}, AppColors::red(), this);
    _bar = new QProgressBar(this);
    // In thousandths, so the bar moves in finer steps than the percentage beside it.
    _bar->setRange(0, 1000);
    _bar->setTextVisible(false);
    _percent = boldText({}, std::nullopt, this);
    for (QWidget *w : {static_cast<QWidget *>(_loadedLabel), static_cast<QWidget *>(_loaded),
                       static_cast<QWidget *>(_totalLabel), static_cast<QWidget *>(_total),
                       static_cast<QWidget *>(_bar), static_cast<QWidget *>(_percent)})
        row->addWidget(w);
    // Comes last, because build styles _bar and its refresh writes to the labels.
    build();
}

// 250 of 1000 gives 0.25. A total of 0 gives 0 and so is never a divisor. An unknown total counts
// as 1, so with one product or more the share is at least 1 and the bar hides, while with none
// loaded it is 0 and the bar shows.
double Loader::ratio(qsizetype loaded, std::optional<qint64> total)
{
    if (loaded == 0 || (total && *total == 0))
        return 0;
    return double(loaded) / double(total.value_or(1));
}

void Loader::refresh()
{
    // While the local store is read: how far that is; then the pages held.
    const auto reading = _products ? _products->storeProgress() : std::nullopt;
    // Both numbers must come from the same source: the pair from the store while it is read, else
    // the catalogue's size and the holder's total. Without a holder they are 0 and unknown.
    const qsizetype loaded = reading ? reading->first : _products ? _products->catalogue().size() : 0;
    const std::optional<qint64> total = reading ? std::optional<qint64>(reading->second)
                                        : _products                 ? _products->totalCount()
                                                                    : std::nullopt;
    const double r = ratio(loaded, total);
    setVisible(r < 1);
    // The labels keep their old texts while hidden; the next refresh with a share below 1 writes
    // them before they are painted.
    if (r >= 1)
        return;
    _loaded->setText(QString::number(loaded));
    _total->setText(QString::number(total.value_or(0)));
    _bar->setValue(int(r * 1000));
    // Cut off, not rounded: 999 of 1000 reads 99 %, so 100 % is never shown.
    _percent->setText(QString::number(int(r * 100)) + QStringLiteral(" %"));
}

void Loader::build()
{
    _bar->setFixedSize(Length::w(60).rounded(), std::max(4, Length::h(4).rounded()));
    _bar->setStyleSheet(QStringLiteral("QProgressBar{background:%1;border:none;border-radius:2px}"
                                       "QProgressBar::chunk{background:%2;border-radius:2px}")
                            .arg(themeOf(this).primaryColor.name(), AppColors::greenLight().name()));
    refresh();
}
