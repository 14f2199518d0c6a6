/*
 * Registers the shipped font files with Qt and builds the fonts receipts are drawn with. Both font
 * overloads end in the pixel-size one, which calls ensureLoaded first, so callers need no set-up
 * call of their own.
 */
#include "core/helpers/invoice/receipt_fonts.h"

#include <QFontDatabase>
#include <QStringList>

#include "base/app_settings.h"
#include "base/log.h"

bool ReceiptFonts::ensureLoaded()
{
    // The static's initialiser runs once, even with several threads calling; a failed load is
    // remembered as false and not tried again.
    static const bool loaded = [] {
        bool all = true;
        const QStringList files{QStringLiteral("NotoSans-Regular.ttf"), QStringLiteral("NotoSans-Bold.ttf"),
                                QStringLiteral("NotoSansArabic-Regular.ttf"),
                                QStringLiteral("NotoSansArabic-Bold.ttf"), QStringLiteral("Riyal.ttf")};
        for (const QString &file : files) {
            const QString path = AppSettings::assetPath(QStringLiteral("assets/fonts/") + file);
            if (QFontDatabase::addApplicationFont(path) < 0) {
                qCWarning(lcPrinting) << "receipt font could not be loaded:" << file;
                all = false;
            }
        }
        const QStringList faces{QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Arabic")};
        // Substitutions are set even when a file failed, so the remaining faces can still serve.
        QFont::insertSubstitutions(QStringLiteral("effra"), faces);
        QFont::insertSubstitutions(QStringLiteral("Riyal"), faces);
        return all;
    }();
    return loaded;
}

QFont ReceiptFonts::font(int pixelSize, QFont::Weight weight, bool riyal)
{
    ensureLoaded();
    QFont f;
    // Families are tried in order: characters the Riyal face lacks come from effra's substitutes.
    f.setFamilies(riyal ? QStringList{QStringLiteral("Riyal"), QStringLiteral("effra")}
                        : QStringList{QStringLiteral("effra")});
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

QFont ReceiptFonts::font(ReceiptTextSize size, QFont::Weight weight, bool riyal)
{
    return font(ReceiptTextSizeEx::points(size), weight, riyal);
}
