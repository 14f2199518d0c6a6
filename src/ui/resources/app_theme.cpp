/*
 * Builds the dark and light themes, holds the one in use and derives a QPalette from a theme. The
 * current theme is a single object: setCurrent() overwrites it, and current() and themeOf() hand
 * out references to it. Widgets that draw from the theme and those that use the palette thus share
 * the same few colour fields.
 */
#include "ui/resources/app_theme.h"

#include "ui/resources/app_colors.h"
#include "ui/resources/input_fill.h"

namespace {
AppTheme &currentTheme()
{
    // Created on first use, and dark until setCurrent() is called.
    static AppTheme theme = darkTheme();
    return theme;
}
} // namespace

AppTheme darkTheme()
{
    AppTheme t;
    t.name = QStringLiteral("Dark Theme");
    t.brightness = AppTheme::Brightness::Dark;
    t.primaryColor = AppColors::primaryColorOne();
    // palette() takes its text colour from primaryColorDark, so on the dark theme this field has
    // to hold a light colour despite its name.
    t.primaryColorDark = AppColors::textColor();
    t.primaryColorLight = AppColors::textColor();
    t.cardColor = AppColors::primaryColorThree();
    t.highlightColor = AppColors::white();
    t.scaffoldBackgroundColor = AppColors::primaryColorOne();
    t.drawerBackgroundColor = AppColors::primaryColorOne();
    t.appBarBackgroundColor = AppColors::primaryColorOne();
    t.appBarElevation = 0;
    t.appBarIconColor = AppColors::textColor();
    t.statusBarLightIcons = true;
    return t;
}

AppTheme lightTheme()
{
    AppTheme t;
    t.name = QStringLiteral("Light Theme");
    t.brightness = AppTheme::Brightness::Light;
    t.primaryColor = AppColors::white();
    // Here the same field is really dark, which gives dark text on the off-white window.
    t.primaryColorDark = AppColors::primaryColorOne();
    t.primaryColorLight = AppColors::cardLightMode();
    t.cardColor = AppColors::cardLightMode();
    t.highlightColor = AppColors::primaryColorOne();
    t.scaffoldBackgroundColor = AppColors::white();
    t.drawerBackgroundColor = AppColors::white();
    t.appBarBackgroundColor = AppColors::white();
    t.appBarElevation = 2;
    t.appBarIconColor = AppColors::primaryColorFour();
    t.statusBarLightIcons = false;
    return t;
}

// Text roles share one colour, and fields, buttons and tooltips share the card colour. Highlight,
// link, bright text and shadow are the same for both themes.
QPalette AppTheme::palette() const
{
    QPalette p;
    const QColor text = primaryColorDark;
    QColor placeholder = text;
    // The faded texts are the text colour made partly transparent, 140 / 255 or about 55 % here
    // and about 43 % for disabled text, so they suit either background.
    placeholder.setAlpha(140);
    QColor disabledText = text;
    disabledText.setAlpha(110);
    const QColor alternate = brightness == Brightness::Dark ? AppColors::primaryColorTwo() : AppColors::white();

    p.setColor(QPalette::Window, scaffoldBackgroundColor);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, cardColor);
    p.setColor(QPalette::AlternateBase, alternate);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, cardColor);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, AppColors::white());
    p.setColor(QPalette::Highlight, AppColors::primaryColorLight());
    p.setColor(QPalette::HighlightedText, AppColors::cardLightMode());
    p.setColor(QPalette::ToolTipBase, cardColor);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, placeholder);
    p.setColor(QPalette::Link, AppColors::primaryColorLight());
    // The bevel shades come from the card colour: lighter(130) raises its brightness by 30 %,
    // darker(150) divides it by 1.5. A white card cannot get lighter, so Light and Midlight stay
    // white there.
    p.setColor(QPalette::Light, cardColor.lighter(130));
    p.setColor(QPalette::Midlight, cardColor.lighter(115));
    p.setColor(QPalette::Mid, cardColor.darker(120));
    p.setColor(QPalette::Dark, cardColor.darker(150));
    p.setColor(QPalette::Shadow, AppColors::shadow());
    // setColor without a group writes all groups, the disabled one included, so these overrides
    // must come after the calls above.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

const AppTheme &AppTheme::current() { return currentTheme(); }
// Assigns into the existing object, so references from current() stay valid and show the new
// theme. It only stores the theme; applying a palette or redrawing is left to the caller.
void AppTheme::setCurrent(const AppTheme &theme) { currentTheme() = theme; }

AppTheme themeNamed(const QString &name)
{
    // The comparison is exact: an empty, unknown or differently cased name gives the light theme,
    // although the program starts with the dark one.
    return name == QLatin1String("Dark Theme") ? darkTheme() : lightTheme();
}

// The widget is ignored: every widget gets the one current theme.
const AppTheme &themeOf(const QWidget *) { return AppTheme::current(); }

// Only the brightness decides the result; the theme's own colours are not read, so changing
// cardColor leaves input fields as they are.
QColor inputFillColor(const AppTheme &theme)
{
    // Light: a blue-grey clearly darker than both the white card and the
    // off-white window (the theme's primary colour is all but the card's white).
    return theme.brightness == AppTheme::Brightness::Dark ? QColor(0x3A, 0x48, 0x61) : QColor(0xD3, 0xD9, 0xE2);
}
