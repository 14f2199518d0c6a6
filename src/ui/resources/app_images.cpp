#include "ui/resources/app_images.h"

#include <QSet>

#include "core/session/session.h"

namespace {
const QString kImages = QStringLiteral("assets/images/");

bool lightThemeOn() { return Session::process().themeName == QLatin1String("Light Theme"); }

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
           + (Session::process().language == QLatin1String("ar") ? QStringLiteral(".gif") : QStringLiteral(".png"));
}

QString AppImages::mornelLogo()
{
    return kImages + QStringLiteral("mornel_logo/") + (lightThemeOn() ? QStringLiteral("dark") : QStringLiteral("light"))
           + QLatin1Char('/') + Session::process().language + QStringLiteral(".png");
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
    const QString language = Session::process().language.isEmpty() ? QStringLiteral("en") : Session::process().language;
    return kImages + QStringLiteral("slider/") + language + QLatin1Char('/') + QString::number(index + 1)
           + QStringLiteral(".jpg");
}

QString AppImages::paymentMethod(const QString &methodName)
{
    // These pictures carry words, so they exist once per language.
    static const QSet<QString> perLanguage{QStringLiteral("credit"), QStringLiteral("cash"),  QStringLiteral("mada"),
                                           QStringLiteral("cod"),    QStringLiteral("gift"),  QStringLiteral("check"),
                                           QStringLiteral("balance"), QStringLiteral("multipayment")};
    const QString suffix = perLanguage.contains(methodName) ? QLatin1Char('_') + Session::process().language : QString();
    return kImages + QStringLiteral("payment_methods/") + methodName + suffix + QStringLiteral(".png");
}
