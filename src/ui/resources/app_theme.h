#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include "ui/helper/screen_util.h"

// The look of the whole window: what the dark and the light theme set.
// Widgets take their text colour from primaryColorDark and their card colour
// from cardColor unless they are given a colour.
struct AppTheme
{
    enum class Brightness { Dark, Light };

    QString name; // "Dark Theme" or "Light Theme"
    Brightness brightness = Brightness::Dark;
    QColor primaryColor;
    QColor primaryColorDark;
    QColor primaryColorLight;
    QColor cardColor;
    QColor highlightColor;
    QColor scaffoldBackgroundColor;
    QColor drawerBackgroundColor;
    QColor appBarBackgroundColor;
    double appBarElevation = 0;
    Length appBarIconSize = Length::sp(15);
    QColor appBarIconColor;
    bool statusBarLightIcons = true;

    // The palette that plain Qt widgets (fields, lists, menus) draw with.
    QPalette palette() const;

    // The theme the application is built with; the root sets it on every build.
    static const AppTheme &current();
    static void setCurrent(const AppTheme &theme);
};

// Built anew on each call.
AppTheme darkTheme();
AppTheme lightTheme();
// The theme of a name: exactly "Dark Theme" gives the dark one, any other the light one.
AppTheme themeNamed(const QString &name);

// The theme of the window that holds the context (there is one per process).
const AppTheme &themeOf(const class QWidget *context = nullptr);
