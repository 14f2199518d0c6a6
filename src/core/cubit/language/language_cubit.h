#pragma once

#include "core/session/session.h"

#include <QLocale>

#include "core/cubit/cubit.h"

// Holds the interface language ("ar" or "en"), stored under "language".
// States: "LanguageInitial", "OnAppStart", "ChangeLanguage".
class LanguageCubit : public Cubit
{
    Q_OBJECT
public:

    // The default language is "ar" for an Arabic platform locale and "en"
    // for any other (also "C").
    explicit LanguageCubit(Session &session, const QString &platformLocaleName = QLocale::system().name(),
                           QObject *parent = nullptr);

    // "ar" for a locale name of the Arabic language, else "en".
    static QString supported(const QString &localeName);

    const QString &defaultLanguage() const { return _defaultLanguage; }

    // Reads the stored language (default: the platform's; a stored value
    // other than "ar" or "en" counts as none) into currentLanguage and
    // emits. The default is not stored.
    void onAppStart();
    // "ar" becomes "en"; anything else becomes "ar". Stores, then emits.
    void changeLanguage();

private:
    Session &_session;
    QString _defaultLanguage;
};
