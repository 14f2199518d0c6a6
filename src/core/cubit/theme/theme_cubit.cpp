/*
 * Restores the theme at start and toggles it between dark and light. The name is kept in the
 * session and in this object, and both are set before the state is emitted; storing comes last, so
 * a failed save is logged and leaves the theme on screen unchanged.
 */
#include "core/cubit/theme/theme_cubit.h"
#include "core/session/session.h"

#include "core/repository/stored_choice.h"
#include "base/log.h"

const QString ThemeCubit::darkName = QStringLiteral("Dark Theme");
const QString ThemeCubit::lightName = QStringLiteral("Light Theme");
const QString ThemeCubit::defaultTheme = QStringLiteral("Dark Theme");

namespace {
void keep(LocalStore &store, const QString &name)
{
    if (!StoredChoice::theme(store).save(name))
        qCWarning(lcStore) << "the theme choice could not be stored";
}
} // namespace

ThemeCubit::ThemeCubit(Session &session, QObject *parent) : Cubit(QStringLiteral("ThemeCubit"), QStringLiteral("ThemeInitial"), parent), _session(session) {}

void ThemeCubit::onAppStart()
{
    // None (or a value of another kind): the default theme, stored again.
    const std::optional<QString> stored = StoredChoice::theme(_session.store()).get();
    const QString name = stored.value_or(defaultTheme);
    _session.themeName = name;
    // Any stored name other than the dark one counts as light here, while the session keeps the
    // name as stored; toggleTheme() then leads from it to dark.
    _themeName = name == darkName ? darkName : lightName;
    emitState(QStringLiteral("OnAppStart"));
    if (!stored)
        keep(_session.store(), defaultTheme);
}

void ThemeCubit::toggleTheme()
{
    const QString name = _session.themeName == darkName ? lightName : darkName;
    _session.themeName = name;
    _themeName = name == lightName ? lightName : darkName;
    emitState(QStringLiteral("ToggleTheme"));
    keep(_session.store(), name);
}
