#include "core/cubit/theme/theme_cubit.h"

#include "core/repository/app_local_storage.h"
#include "core/repository/theme_repository.h"
#include "core/utils/app_globals.h"
#include "base/log.h"

const QString ThemeCubit::darkName = QStringLiteral("Dark Theme");
const QString ThemeCubit::lightName = QStringLiteral("Light Theme");
const QString ThemeCubit::defaultTheme = QStringLiteral("Dark Theme");

namespace {
void store(const QString &name)
{
    if (!ThemeRepository().saveTheme(name))
        qCWarning(lcStore) << "the theme choice could not be stored";
}

// The stored name; a value of another kind (a store edited by hand) counts as
// none, so the till opens in the default theme and stores it again.
std::optional<QString> storedTheme()
{
    try {
        return ThemeRepository().getTheme();
    } catch (const StorageError &) {
        return std::nullopt;
    }
}
} // namespace

ThemeCubit::ThemeCubit(QObject *parent) : Cubit(QStringLiteral("ThemeCubit"), QStringLiteral("ThemeInitial"), parent) {}

void ThemeCubit::onAppStart()
{
    const std::optional<QString> stored = storedTheme();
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
