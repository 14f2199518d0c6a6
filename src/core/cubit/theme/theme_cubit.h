#pragma once

#include "core/session/session.h"
#include <QString>
#include <optional>

#include "core/cubit/cubit.h"

// Holds the dark or light theme, stored under "app_theme".
// States: "ThemeInitial", "OnAppStart", "ToggleTheme".
class ThemeCubit : public Cubit
{
    Q_OBJECT
public:
    static const QString darkName;     // "Dark Theme"
    static const QString lightName;    // "Light Theme"
    static const QString defaultTheme; // "Dark Theme", whatever the platform prefers

    explicit ThemeCubit(Session &session, QObject *parent = nullptr);

    // The theme in force, "Dark Theme" or "Light Theme"; none until onAppStart
    // has run. The screens build its look with themeNamed (ui/resources/app_theme.h).
    const std::optional<QString> &themeName() const { return _themeName; }

    // Reads the stored name (default "Dark Theme") into currentThemeName,
    // picks the theme (exactly "Dark Theme" gives the dark one, any other
    // text the light one), emits, and stores the default when nothing was stored.
    void onAppStart();
    // Switches between the two themes, emits, then stores the new name.
    void toggleTheme();

private:
    Session &_session;
    std::optional<QString> _themeName;
};
