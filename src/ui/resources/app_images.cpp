#include "ui/resources/app_images.h"

#include <QSet>

#include "core/utils/app_globals.h"

namespace {
const QString kImages = QStringLiteral("assets/images/");

bool lightThemeOn() { return AppGlobals::currentThemeName == QLatin1String("Light Theme"); }

QString darkOrLight(std::optional<bool> dark)
{
    const bool useDark = dark.has_value() ? *dark : lightThemeOn();
    return useDark ? QStringLiteral("dark") : QStringLiteral("light");
}
} // namespace

const QString AppImages::add = QStringLiteral("assets/icons/add.svg");
const QString AppImages::pay = QStringLiteral("assets/images/pay.png");

QString AppImages::splashAnimated()
{
    return kImages + QStringLiteral("splash_animated")
           + (AppGlobals::currentLanguage == QLatin1String("ar") ? QStringLiteral(".gif") : QStringLiteral(".png"));
}

QString AppImages::mornelLogo()
{
    return kImages + QStringLiteral("mornel_logo/") + (lightThemeOn() ? QStringLiteral("dark") : QStringLiteral("light"))
           + QLatin1Char('/') + AppGlobals::currentLanguage + QStringLiteral(".png");
}

QString AppImages::model(const QString &gender, std::optional<bool> dark)
{
    return kImages + QStringLiteral("models/") + (gender == QLatin1String("1") ? QString() : QStringLiteral("fe"))
           + QStringLiteral("male_") + darkOrLight(dark) + QStringLiteral(".png");
}

QString AppImages::clothPart(int part, int choice, std::optional<bool> dark)
{
    return kImages + QStringLiteral("clothes_parts/") + darkOrLight(dark) + QLatin1Char('/') + QString::number(part)
           + QLatin1Char('/') + QString::number(choice) + QStringLiteral(".png");
}

QString AppImages::slider(int index)
{
    const QString language = AppGlobals::currentLanguage.isEmpty() ? QStringLiteral("en") : AppGlobals::currentLanguage;
    return kImages + QStringLiteral("slider/") + language + QLatin1Char('/') + QString::number(index + 1)
           + QStringLiteral(".jpg");
}

QString AppImages::paymentMethod(const QString &methodName)
{
    // These pictures carry words, so they exist once per language.
    static const QSet<QString> perLanguage{QStringLiteral("credit"), QStringLiteral("cash"),  QStringLiteral("mada"),
                                           QStringLiteral("cod"),    QStringLiteral("gift"),  QStringLiteral("check"),
                                           QStringLiteral("balance"), QStringLiteral("multipayment")};
    const QString suffix = perLanguage.contains(methodName) ? QLatin1Char('_') + AppGlobals::currentLanguage : QString();
    return kImages + QStringLiteral("payment_methods/") + methodName + suffix + QStringLiteral(".png");
}
