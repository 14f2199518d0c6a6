#pragma once

#include <QApplication>
#include <QString>

#include "core/session/session.h"
#include "core/utils/app_localizations.h"
#include "ui/resources/app_theme.h"

// Puts the screens in a language (its texts and direction) and a theme, as
// the language and theme switches do for the session; widgets made
// afterwards take both.
inline void useLook(Session &session, const QString &language, bool dark)
{
    session.language = language;
    AppLocalizations::setCurrent(AppLocalizationsDelegate::load(language));
    QApplication::setLayoutDirection(language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    AppTheme::setCurrent(dark ? darkTheme() : lightTheme());
    QApplication::setPalette(AppTheme::current().palette());
}
