/*
 * Shows a country as a flag and, unless only the flag is wanted, its dial code. Item lays out a
 * CountryFlag and the text in one row, while CountryFlag picks between a local image and an emoji
 * when it is built. Both take their country at construction and accept none.
 */
#include "ui/widgets/phone_number_selector/widgets/item.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

#include "base/app_settings.h"
#include "ui/resources/size_extension.h"
#include "ui/widgets/app_text.h"

using namespace size_literals;

CountryFlag::CountryFlag(std::optional<Country> country, QWidget *parent)
    : BuildableWidget(parent), _country(std::move(country)), _label(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_label);
    if (!_country)
        setFixedSize(0, 0);
    build();
}

QString CountryFlag::emojiFor(const QString &alpha2Code)
{
    QString emoji;
    for (const QChar c : alpha2Code.toUpper()) {
        // Any other character voids the whole result, so half a flag is never returned. An empty
        // code gives an empty text.
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            return {};
        // The letter's distance from A is added to the first indicator: S is 18 after A, giving
        // 0x1F1F8. That does not fit in 16 bits, hence the detour through UCS-4.
        const char32_t indicator = 0x1F1E6 + (c.unicode() - 'A');
        emoji += QString::fromUcs4(&indicator, 1);
    }
    return emoji;
}

void CountryFlag::build()
{
    if (!_country)
        return;
    const int width = Length::w(26).rounded();
    const QString path = AppSettings::assetPath(_country->flagPath);
    const QPixmap image = QFile::exists(path) ? QPixmap(path) : QPixmap();
    // A file that exists but cannot be read as an image also ends at the emoji.
    if (!image.isNull()) {
        _label->setPixmap(image.scaledToWidth(width, Qt::SmoothTransformation));
    } else {
        _label->setText(emojiFor(_country->alpha2Code));
        _label->setToolTip(_country->name);
    }
}

Item::Item(std::optional<Country> country, double leadingGap, bool flagOnly, QWidget *parent)
    : BuildableWidget(parent), _country(std::move(country)), _flagOnly(flagOnly)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(int(leadingGap));
    row->addWidget(new CountryFlag(_country, this));
    if (!flagOnly) {
        row->addWidget(SizeExtensionBox::widthBox(10, this));
        row->addWidget(new AppText(AppTextOptions{.text = dialCodeText()}, this));
    }
    row->addStretch();
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

QString Item::dialCodeText() const
{
    return _country ? _country->dialCode : QString();
}
