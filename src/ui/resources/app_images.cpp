/*
 * Builds asset paths from the caller's choices by joining text. Nothing here looks at the disk, so
 * a value without a matching picture still gives a path, and the folder and file names must follow
 * the patterns below.
 */
#include "ui/resources/app_images.h"

#include <QSet>

namespace {
const QString kImages = QStringLiteral("assets/images/");

QString darkOrLight(bool dark) { return dark ? QStringLiteral("dark") : QStringLiteral("light"); }
} // namespace

const QString AppImages::add = QStringLiteral("assets/icons/add.svg");
const QString AppImages::pay = QStringLiteral("assets/images/pay.png");

QString AppImages::splashAnimated(const QString &language)
{
    return kImages + QStringLiteral("splash_animated")
           + (language == QLatin1String("ar") ? QStringLiteral(".gif") : QStringLiteral(".png"));
}

// The theme flag goes in as "dark", because the light theme needs the dark logo: "ar" on the light
// theme gives "assets/images/mornel_logo/dark/ar.png".
QString AppImages::mornelLogo(const QString &language, bool lightTheme)
{
    return kImages + QStringLiteral("mornel_logo/") + darkOrLight(lightTheme) + QLatin1Char('/') + language
           + QStringLiteral(".png");
}

QString AppImages::model(const QString &gender, bool dark)
{
    // "fe" goes before the shared "male_": gender "2" with dark false gives
    // "models/female_light.png".
    return kImages + QStringLiteral("models/") + (gender == QLatin1String("1") ? QString() : QStringLiteral("fe"))
           + QStringLiteral("male_") + darkOrLight(dark) + QStringLiteral(".png");
}

QString AppImages::clothPart(int part, int choice, bool dark)
{
    // Both numbers are used as given, unlike the slider's index: part 3, choice 2, dark gives
    // "clothes_parts/dark/3/2.png".
    return kImages + QStringLiteral("clothes_parts/") + darkOrLight(dark) + QLatin1Char('/') + QString::number(part)
           + QLatin1Char('/') + QString::number(choice) + QStringLiteral(".png");
}

QString AppImages::slider(int index, const QString &language)
{
    return kImages + QStringLiteral("slider/") + (language.isEmpty() ? QStringLiteral("en") : language) + QLatin1Char('/')
           + QString::number(index + 1)
           + QStringLiteral(".jpg");
}

QString AppImages::paymentMethod(const QString &methodName, const QString &language)
{
    // These pictures carry words, so they exist once per language.
    static const QSet<QString> perLanguage{QStringLiteral("credit"), QStringLiteral("cash"),  QStringLiteral("mada"),
                                           QStringLiteral("cod"),    QStringLiteral("gift"),  QStringLiteral("check"),
                                           QStringLiteral("balance"), QStringLiteral("multipayment")};
    // The match is case-sensitive. "cash" with "ar" gives "cash_ar.png", while "visa" is not in
    // the set and gives "visa.png" in every language.
    const QString suffix = perLanguage.contains(methodName) ? QLatin1Char('_') + language : QString();
    return kImages + QStringLiteral("payment_methods/") + methodName + suffix + QStringLiteral(".png");
}
