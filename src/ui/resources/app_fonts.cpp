/*
 * Registers the font files with Qt and then sets the substitutes for the style families. It needs
 * the QGuiApplication object to exist, as the font database does.
 */
#include "ui/resources/app_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

#include "base/app_settings.h"
#include "base/log.h"

bool AppFonts::load()
{
    static bool done = false;
    static bool allLoaded = true;
    // Later calls repeat the first answer; a font that failed is not tried again.
    if (done)
        return allLoaded;
    done = true;

    const QStringList files{QStringLiteral("NotoSans-Regular.ttf"), QStringLiteral("NotoSans-Bold.ttf"),
                            QStringLiteral("NotoSansArabic-Regular.ttf"), QStringLiteral("NotoSansArabic-Bold.ttf"),
                            QStringLiteral("Riyal.ttf")};
    for (const QString &file : files) {
        const QString path = AppSettings::assetPath(QStringLiteral("assets/fonts/") + file);
        // addApplicationFont returns -1 on failure. The loop goes on, so one bad file does not
        // keep the other fonts from loading.
        if (QFontDatabase::addApplicationFont(path) < 0) {
            qCWarning(lcApp) << "font could not be loaded:" << file;
            allLoaded = false;
        }
    }
    // Latin from Noto Sans, Arabic from Noto Sans Arabic.
    const QStringList faces{QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Arabic")};
    QFont::insertSubstitutions(QStringLiteral("RB"), faces);
    QFont::insertSubstitutions(QStringLiteral("Cairo"), faces);
    QFont::insertSubstitutions(QStringLiteral("Riyal"), faces);
    return allLoaded;
}
