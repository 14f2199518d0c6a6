/*
 * Builds a settings tile out of one AppButton that takes its caption, icon, suffix and tap
 * callback from the options. The button is created once in the constructor, and build() afterwards
 * only recolours it from the theme.
 */
#include "ui/screens/home/drawer_screens/widgets/settings_item.h"

#include <QVBoxLayout>

#include "ui/resources/app_corners.h"
#include "ui/resources/app_theme.h"
#include "ui/widgets/app_button.h"

SettingsItem::SettingsItem(Options options, QWidget *parent) : BuildableWidget(parent), _options(std::move(options))
{
    // The name uses the untranslated title, so it stays the same in every language: the title
    // "printer" gives "settingsItem_printer".
    setObjectName(QStringLiteral("settingsItem_") + _options.title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const AppTheme &theme = themeOf(this);
    _button = new AppButton(theme.primaryColor,
                            AppButtonOptions{.translation = _options.title,
                                             .textColor = theme.primaryColorDark,
                                             .fontSize = Length::sp(10),
                                             .preIcon = _options.icon,
                                             .suffix = _options.suffix,
                                             .centerText = false,
                                             .height = Length::h(30),
                                             .borderRadius = AppCorners::medBorder(),
                                             .onTap = _options.onTap},
                            this);
    column->addWidget(_button);
    // Called last because build() dereferences _button.
    build();
}

void SettingsItem::tap()
{
    // Goes through the button instead of calling onTap directly, so a tap from code takes the
    // button's own path.
    _button->tap();
}

void SettingsItem::build()
{
    const AppTheme &theme = themeOf(this);
    _button->setColor(theme.primaryColor);
    _button->setTextColor(theme.primaryColorDark);
}
