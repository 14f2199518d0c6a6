/*
 * Picks the interface language at start and switches it between Arabic and English. The language
 * in use lives in the session, not here; this object holds only the fallback, worked out once from
 * the platform locale. Both entry points write the session before they emit, so a listener already
 * reads the new language there.
 */
#include "core/cubit/language/language_cubit.h"

#include "core/repository/stored_choice.h"
#include "base/log.h"


LanguageCubit::LanguageCubit(Session &session, const QString &platformLocaleName, QObject *parent)
    : Cubit(QStringLiteral("LanguageCubit"), QStringLiteral("LanguageInitial"), parent), _session(session),
      _defaultLanguage(supported(platformLocaleName))
{
}

QString LanguageCubit::supported(const QString &localeName)
{
    // Only Arabic and English exist; any other platform language ("C" on a
    // machine without one, "fr_FR", ...) is English.
    return localeName.startsWith(QLatin1String("ar")) ? QStringLiteral("ar") : QStringLiteral("en");
}

void LanguageCubit::onAppStart()
{
    // None (or a value of another kind): the platform's language.
    const std::optional<QString> stored = StoredChoice::language(_session.store()).get();
    const QString storedCode = stored.value_or(QString());
    // Only the two exact codes pass: a stored "en" is used, while "fr" or nothing at all gives the
    // default language.
    _session.language = storedCode == QLatin1String("ar") || storedCode == QLatin1String("en")
                                      ? storedCode
                                      : _defaultLanguage;
    qCDebug(lcApp) << "stored language:" << stored.value_or(QStringLiteral("(none)"));
    emitState(QStringLiteral("OnAppStart"));
}

void LanguageCubit::changeLanguage()
{
    const QString code = _session.language == QLatin1String("ar") ? QStringLiteral("en") : QStringLiteral("ar");
    _session.language = code;
    // A failed save is only logged: the session keeps the new language, but the next start reads
    // whatever the store still holds.
    if (!StoredChoice::language(_session.store()).save(code))
        qCWarning(lcStore) << "the language choice could not be stored";
    qCDebug(lcApp) << "stored language:" << code;
    emitState(QStringLiteral("ChangeLanguage"));
}
