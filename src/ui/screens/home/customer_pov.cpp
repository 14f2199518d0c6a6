#include "ui/screens/home/customer_pov.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

#include "ui/helper/screen_init.h"
#include "core/utils/multi_window_service.h"
#include "core/utils/app_localizations.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/auth/login/image_slider.h"
#include "ui/screens/home/customer_pov/customer_lines_model.h"
#include "ui/screens/home/customer_pov/customer_total_entry.h"
#include "ui/screens/home/customer_pov/customer_totals.h"
#include "ui/screens/home/customer_pov/selected_products_list.h"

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
    QPalette background = theme.palette();
    background.setColor(QPalette::Window, AppColors::primaryColorThree());
    setPalette(background);
    setAutoFillBackground(true);
    setWindowTitle(MultiWindowService::windowTitle);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _screen = new ScreenInit([this](QWidget *p) { return buildContent(p); }, this);
    layout->addWidget(_screen);
    redraw();

    if (MultiWindowService::isSubWindow()) {
        // Only the process that started this one can reach it (its input).
        MultiWindowService::listen([this](const QString &message) { showMessage(message); });
    }
}

QString CustomerPOV::languageFor(const QString &localeName)
{
    const QString code = localeName.left(2);
    return AppLocalizationsDelegate::isSupported(code) ? code : QStringLiteral("en");
}

QWidget *CustomerPOV::buildContent(QWidget *parent)
{
    auto *root = new QWidget(parent);
    auto *row = new QHBoxLayout(root);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Length::w(10).rounded());

    // Before the first message, and for a message without slides, the
    // slider shows its own pictures.
    _slider = new ImagesSlider(true, std::nullopt, nullptr, root);
    row->addWidget(_slider, 1);

    auto *side = new QWidget(root);
    auto *column = new QVBoxLayout(side);
    const int margin = Length::r(8).rounded();
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(Length::h(8).rounded());
    _lines = new SelectedProductsList(side);
    column->addWidget(_lines, 1);
    _totals = new CustomerTotals(side);
    column->addWidget(_totals);
    row->addWidget(side, 1);
    return root;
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
    _lines->setLines(_model ? _model->products : QList<Product>{}, _language);
    _totals->setTotal(_model ? _model->total : std::nullopt);
    // The slides of the display's language, given for both: the carousel
    // reads the platform's, which for a "C" locale is not the display's.
    std::optional<Slider> slides;
    if (_model && _model->sliderImages) {
        const QStringList pictures =
            _language == QLatin1String("ar") ? _model->sliderImages->ar : _model->sliderImages->en;
        slides = Slider{pictures, pictures};
    }
    _slider->setSlider(slides);
}

QStringList CustomerPOV::lineTexts() const
{
    QStringList out;
    const CustomerLinesModel *model = _lines->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        out << cells.join(QStringLiteral(" | "));
    }
    return out;
}

QString CustomerPOV::totalText(const QString &labelKey) const
{
    const CustomerTotalEntry *entry = _totals->entry(labelKey);
    return entry ? entry->valueText() : QString();
}
