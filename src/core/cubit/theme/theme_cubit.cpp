#include "core/cubit/theme/theme_cubit.h"

#include "core/repository/stored_choice.h"
#include "core/utils/app_globals.h"
#include "base/log.h"

const QString ThemeCubit::darkName = QStringLiteral("Dark Theme");
const QString ThemeCubit::lightName = QStringLiteral("Light Theme");
const QString ThemeCubit::defaultTheme = QStringLiteral("Dark Theme");

namespace {
void store(const QString &name)
{
    if (!StoredChoice::theme().save(name))
        qCWarning(lcStore) << "the theme choice could not be stored";
}
} // namespace

ThemeCubit::ThemeCubit(QObject *parent) : Cubit(QStringLiteral("ThemeCubit"), QStringLiteral("ThemeInitial"), parent) {}

void ThemeCubit::onAppStart()
{
    // None (or a value of another kind): the default theme, stored again.
    const std::optional<QString> stored = StoredChoice::theme().get();
    const QString name = stored.value_or(defaultTheme);
    AppGlobals::currentThemeName = name;
    _themeName = name == darkName ? darkName : lightName;
    emitState(QStringLiteral("OnAppStart"));
    if (!stored)
        store(defaultTheme);
}

void ThemeCubit::toggleTheme()
{
    const QString name = AppGlobals::currentThemeName == darkName ? lightName : darkName;
    AppGlobals::currentThemeName = name;
    _themeName = name == lightName ? lightName : darkName;
    emitState(QStringLiteral("ToggleTheme"));
    store(name);
}
