#include "core/cubit/theme/theme_cubit.h"

#include "core/repository/app_local_storage.h"
#include "core/utils/app_globals.h"
#include "core/utils/log.h"

const QString ThemeCubit::storageKey = QStringLiteral("app_theme");
const QString ThemeCubit::darkName = QStringLiteral("Dark Theme");
const QString ThemeCubit::lightName = QStringLiteral("Light Theme");
const QString ThemeCubit::defaultTheme = QStringLiteral("Dark Theme");

namespace {
void store(const QString &name)
{
    if (!AppLocalStorage::saveData(ThemeCubit::storageKey, name))
        qCWarning(lcStore) << "the theme choice could not be stored";
}
} // namespace

ThemeCubit::ThemeCubit(QObject *parent) : Cubit(QStringLiteral("ThemeCubit"), QStringLiteral("ThemeInitial"), parent) {}

void ThemeCubit::onAppStart()
{
    const QVariant stored = AppLocalStorage::getData(storageKey);
    const QString name = stored.isValid() ? stored.toString() : defaultTheme;
    AppGlobals::currentThemeName = name;
    _themeName = name == darkName ? darkName : lightName;
    emitState(QStringLiteral("OnAppStart"));
    if (!AppLocalStorage::getData(storageKey).isValid())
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
