#include "core/cubit/language/language_cubit.h"

#include "core/repository/app_local_storage.h"
#include "core/utils/app_globals.h"
#include "core/utils/log.h"

const QString LanguageCubit::storageKey = QStringLiteral("language");

LanguageCubit::LanguageCubit(const QString &platformLocaleName, QObject *parent)
    : Cubit(QStringLiteral("LanguageCubit"), QStringLiteral("LanguageInitial"), parent),
      // A locale name shorter than two letters ("C") gives what it has.
      _defaultLanguage(platformLocaleName.left(2))
{
}

void LanguageCubit::onAppStart()
{
    const QVariant stored = AppLocalStorage::getData(storageKey);
    AppGlobals::currentLanguage = stored.isValid() ? stored.toString() : _defaultLanguage;
    qCDebug(lcApp) << "stored language:" << (stored.isValid() ? stored.toString() : QStringLiteral("(none)"));
    emitState(QStringLiteral("OnAppStart"));
}

void LanguageCubit::changeLanguage()
{
    const QString code = AppGlobals::currentLanguage == QLatin1String("ar") ? QStringLiteral("en") : QStringLiteral("ar");
    AppGlobals::currentLanguage = code;
    if (!AppLocalStorage::saveData(storageKey, code))
        qCWarning(lcStore) << "the language choice could not be stored";
    qCDebug(lcApp) << "stored language:" << code;
    emitState(QStringLiteral("ChangeLanguage"));
}
