/*
 * Offers the countries as a menu behind a flag and an arrow, or shows a plain flag with its dial
 * code when the list has fewer than two. The constructor decides between the two forms once, and a
 * null _button marks the second from then on. A choice in the menu goes straight to the callback;
 * the flag shown here does not change by itself.
 */
#include "ui/widgets/phone_number_selector/widgets/selector_button.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include "ui/resources/app_theme.h"
#include "ui/resources/size_extension.h"
#include "ui/widgets/phone_number_selector/widgets/item.h"

SelectorButton::SelectorButton(QList<Country> countries, std::optional<Country> country, SelectorConfig config,
                               std::function<void(const Country &)> onCountryChanged, QWidget *parent)
    : BuildableWidget(parent), _countries(std::move(countries)), _country(std::move(country)), _config(config),
      _onCountryChanged(std::move(onCountryChanged))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // With zero or one country there is nothing to choose, so neither button nor menu is made.
    if (_countries.size() > 1) {
        _button = new QToolButton(this);
        _button->setAutoRaise(true);
        _button->setArrowType(Qt::DownArrow);
        _button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        _button->setPopupMode(QToolButton::InstantPopup);
        _menu = new QMenu(_button);
        _menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding-left: 15px; }"));
        // The entries follow the list the button holds when the menu opens.
        connect(_menu, &QMenu::aboutToShow, this, &SelectorButton::fillMenu);
        _button->setMenu(_menu);

        // The whole control opens the menu (clicks on the flag and the
        // dial code come up to mousePressEvent), not only the arrow.
        setCursor(Qt::PointingHandCursor);
        auto *face = new QWidget(this);
        auto *row = new QHBoxLayout(face);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(SizeExtensionBox::widthBox(10, face));
        // The flag stands alone here; the dial codes are in the menu entries.
        row->addWidget(new Item(_country, 0, true, face));
        row->addWidget(SizeExtensionBox::widthBox(10, face));
        row->addWidget(_button);
        layout->addWidget(face);
        // Filled once now, so that menu() has entries before the first opening.
        fillMenu();
    } else {
        layout->addWidget(new Item(_country, 0, false, this));
    }
    build();
}

void SelectorButton::build()
{
    // Only the arrow takes a theme colour, so the form without a button has nothing to refresh.
    if (_button) {
        QPalette palette = _button->palette();
        palette.setColor(QPalette::ButtonText, AppTheme::current().primaryColor);
        _button->setPalette(palette);
    }
}

void SelectorButton::mousePressEvent(QMouseEvent *event)
{
    // Without a button, or for another mouse button, the press goes to the base class.
    if (_button && event->button() == Qt::LeftButton) {
        event->accept();
        _button->showMenu();
        return;
    }
    BuildableWidget::mousePressEvent(event);
}

void SelectorButton::fillMenu()
{
    // Clearing deletes the actions the menu owns and their connections with them, so reopening
    // does not pile up entries.
    _menu->clear();
    mapCountryToDropdownItem(_countries, _menu);
}

QList<QAction *> SelectorButton::mapCountryToDropdownItem(const QList<Country> &countries, QMenu *menu)
{
    QList<QAction *> actions;
    for (const Country &country : countries) {
        auto *action = menu->addAction(CountryFlag::emojiFor(country.alpha2Code) + QStringLiteral("  ")
                                       + country.dialCode);
        action->setObjectName(TestHelper::countryItemKeyValue(country.alpha2Code));
        action->setToolTip(country.name);
        // Choosing the country already chosen is reported as well.
        connect(action, &QAction::triggered, this, [this, country] {
            // The country is the lambda's own copy, so a later change of the list cannot
            // invalidate it. Without a callback the choice does nothing.
            if (_onCountryChanged)
                _onCountryChanged(country);
        });
        actions << action;
    }
    return actions;
}
