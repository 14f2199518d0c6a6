#pragma once

#include <QLocale>

#include "core/cubit/cubit.h"

// Holds the interface language ("ar" or "en"), stored under "language".
// States: "LanguageInitial", "OnAppStart", "ChangeLanguage".
class LanguageCubit : public Cubit
{
    Q_OBJECT
public:
    static const QString storageKey; // "language"

    // The default language is the first two letters of the platform's
    // locale name (its language code).
    explicit LanguageCubit(const QString &platformLocaleName = QLocale::system().name(), QObject *parent = nullptr);

    const QString &defaultLanguage() const { return _defaultLanguage; }

    // Reads the stored language (default: the platform's) into
    // currentLanguage and emits. The default is not stored.
    void onAppStart();
    // "ar" becomes "en"; anything else becomes "ar". Stores, then emits.
    void changeLanguage();

private:
    QString _defaultLanguage;
};
