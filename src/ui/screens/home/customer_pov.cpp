#include "ui/screens/home/customer_pov.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/screen_init.h"
#include "core/helpers/price_formatter.h"
#include "core/utils/log.h"
#include "core/utils/multi_window_service.h"
#include "core/utils/app_localizations.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/auth/login/image_slider.h"
#include "ui/widgets/app_card.h"
#include "ui/widgets/app_text.h"

namespace {
AppText *text(const QString &key, const TextStyle &style, QWidget *parent, Qt::Alignment align = Qt::AlignLeading,
              std::optional<QColor> color = std::nullopt)
{
    AppTextOptions o;
    o.translation = key;
    o.style = style;
    o.size = style.size;
    o.fontWeight = style.weight;
    o.textAlign = align;
    o.color = color;
    return new AppText(o, parent);
}

AppText *literal(const QString &value, const TextStyle &style, QWidget *parent, Qt::Alignment align = Qt::AlignLeading,
                 std::optional<QColor> color = std::nullopt)
{
    AppTextOptions o;
    o.text = value;
    o.style = style;
    o.size = style.size;
    o.fontWeight = style.weight;
    o.textAlign = align;
    o.color = color;
    return new AppText(o, parent);
}

// The slides of the display's language (the other language's when it has
// none), given for both so the carousel shows them whatever it reads.
Slider slidesFor(const QString &language, const std::optional<Slider> &slider)
{
    if (!slider)
        return {};
    const bool arabic = language == QLatin1String("ar");
    QStringList pictures = arabic ? slider->ar : slider->en;
    if (pictures.isEmpty())
        pictures = arabic ? slider->en : slider->ar;
    return Slider{pictures, pictures};
}

QString orDash(const std::optional<QString> &value)
{
    return value && !value->isEmpty() ? *value : QStringLiteral("-");
}
} // namespace

CustomerPOV::CustomerPOV(QWidget *parent) : QWidget(parent), _language(languageFor(QLocale::system().name()))
{
    // The display is an application of its own: dark, in the platform's language.
    const AppTheme theme = darkTheme();
    AppTheme::setCurrent(theme);
    AppLocalizations::setCurrent(AppLocalizationsDelegate::load(_language));
    const Qt::LayoutDirection direction = _language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
    if (MultiWindowService::isSubWindow()) {
        QApplication::setPalette(theme.palette());
        QApplication::setLayoutDirection(direction);
    }
    setLayoutDirection(direction);
    setPalette(theme.palette());
    setAutoFillBackground(true);
    setWindowTitle(MultiWindowService::windowTitle);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _screen = new ScreenInit([this](QWidget *p) { return buildContent(p); }, this);
    layout->addWidget(_screen);
    redraw();

    if (MultiWindowService::isSubWindow()) {
        MultiWindowService::listen([this](const QString &message) { showMessage(message); });
    }
}

QString CustomerPOV::languageFor(const QString &localeName)
{
    const QString code = localeName.left(2);
    return AppLocalizationsDelegate::isSupported(code) ? code : QStringLiteral("en");
}

const QStringList &CustomerPOV::totalLabels()
{
    static const QStringList labels{QStringLiteral("Sub Total"), QStringLiteral("Discount"), QStringLiteral("Tax"),
                                    QStringLiteral("Count"), QStringLiteral("Total")};
    return labels;
}

QWidget *CustomerPOV::buildContent(QWidget *parent)
{
    const AppTheme &theme = AppTheme::current();
    auto *root = new QWidget(parent);
    auto *row = new QHBoxLayout(root);
    row->setContentsMargins(Length::w(8).rounded(), Length::h(8).rounded(), Length::w(8).rounded(),
                            Length::h(8).rounded());
    row->setSpacing(Length::w(8).rounded());

    // Left: the store's slides, four seconds each.
    // Never the sign-in slides: a store without pictures shows none.
    _slider = new ImagesSlider(true, Slider{}, root);
    row->addWidget(_slider, 3);

    // Right: the cart as the customer sees it.
    auto *side = new QWidget(root);
    auto *column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Length::h(6).rounded());
    column->addWidget(text(QStringLiteral("Your cart"), AppTextStyles::bold_18(), side));

    _lines = new QWidget;
    _lines->setObjectName(QStringLiteral("customerLines"));
    _linesLayout = new QVBoxLayout(_lines);
    _linesLayout->setContentsMargins(Length::w(4).rounded(), Length::h(4).rounded(), Length::w(4).rounded(),
                                     Length::h(4).rounded());
    _linesLayout->setSpacing(Length::h(4).rounded());
    _linesLayout->addStretch(1);
    auto *scroll = new QScrollArea(side);
    scroll->setWidget(_lines);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    QPalette scrollPalette = scroll->palette();
    scrollPalette.setColor(QPalette::Window, theme.cardColor);
    scroll->setPalette(scrollPalette);
    scroll->viewport()->setAutoFillBackground(false);
    AppCardOptions linesCard;
    linesCard.content = scroll;
    linesCard.fullWidth = true;
    linesCard.padding = QMargins(12, 12, 12, 12);
    column->addWidget(new AppCard(linesCard, side), 1);

    auto *totals = new QWidget;
    auto *grid = new QVBoxLayout(totals);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(Length::h(3).rounded());
    _totalValues.clear();
    for (const QString &label : totalLabels()) {
        const bool grand = label == QLatin1String("Total");
        const TextStyle &style = grand ? AppTextStyles::bold_18() : AppTextStyles::regular_14();
        auto *line = new QHBoxLayout;
        line->addWidget(text(label, style, totals), 1);
        AppText *value = literal(QStringLiteral("-"), style, totals, Qt::AlignTrailing,
                                 grand ? std::optional<QColor>(AppColors::yellow()) : std::nullopt);
        value->setObjectName(QStringLiteral("total:") + label);
        line->addWidget(value);
        grid->addLayout(line);
        _totalValues.append(value);
    }
    AppCardOptions totalsCard;
    totalsCard.content = totals;
    totalsCard.fullWidth = true;
    totalsCard.padding = QMargins(12, 10, 12, 10);
    column->addWidget(new AppCard(totalsCard, side));

    row->addWidget(side, 2);
    return root;
}

QString CustomerPOV::lineName(const Product &product) const
{
    const std::optional<QString> &first = _language == QLatin1String("ar") ? product.arName : product.enName;
    const std::optional<QString> &second = _language == QLatin1String("ar") ? product.enName : product.arName;
    if (first && !first->isEmpty())
        return *first;
    return second.value_or(QString());
}

void CustomerPOV::showMessage(const QString &jsonText)
{
    // Read fully before anything changes: a message that cannot be read
    // leaves the screen as it was.
    setModel(CustomerPOVModel::fromJsonText(jsonText));
}

void CustomerPOV::setModel(CustomerPOVModel model)
{
    _model = std::move(model);
    redraw();
}

void CustomerPOV::redraw()
{
    // Lines: drop the old rows (the trailing stretch stays).
    while (_linesLayout->count() > 1) {
        QLayoutItem *item = _linesLayout->takeAt(0);
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    const QList<Product> products = _model ? _model->products : QList<Product>{};
    int at = 0;
    for (const Product &product : products) {
        auto *row = new QWidget(_lines);
        row->setObjectName(QStringLiteral("customerLine"));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        AppText *name = literal(lineName(product), AppTextStyles::regular_14(), row);
        name->setObjectName(QStringLiteral("lineName"));
        h->addWidget(name, 1);
        AppText *count = literal(QStringLiteral("x ") + PriceFormatter::format(product.count),
                                 AppTextStyles::semiBold_14(), row, Qt::AlignTrailing);
        count->setObjectName(QStringLiteral("lineCount"));
        h->addWidget(count);
        _linesLayout->insertWidget(at++, row);
    }

    const std::optional<Total> total = _model ? _model->total : std::nullopt;
    const Total t = total.value_or(Total{});
    const QList<std::optional<QString>> values{t.subTotal, t.discount, t.tax, t.count, t.total};
    for (qsizetype i = 0; i < _totalValues.size() && i < values.size(); ++i)
        _totalValues[i]->setText(orDash(values[i]));

    _slider->setSlider(slidesFor(_language, _model ? _model->sliderImages : std::nullopt));
}

QStringList CustomerPOV::lineTexts() const
{
    QStringList out;
    for (int i = 0; i < _linesLayout->count(); ++i) {
        QWidget *row = _linesLayout->itemAt(i)->widget();
        if (!row)
            continue;
        const auto *name = row->findChild<AppText *>(QStringLiteral("lineName"));
        const auto *count = row->findChild<AppText *>(QStringLiteral("lineCount"));
        if (name && count)
            out << name->displayedText() + QLatin1Char(' ') + count->displayedText();
    }
    return out;
}

QString CustomerPOV::totalText(const QString &label) const
{
    const qsizetype i = totalLabels().indexOf(label);
    return i >= 0 && i < _totalValues.size() ? _totalValues[i]->displayedText() : QString();
}
