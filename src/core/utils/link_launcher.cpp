/*
 * Checks addresses before they reach one replaceable opener, by default the desktop's URL handler.
 * Web addresses from the settings or a caller pass through openHttps, while mail addresses have
 * their own check and go to the opener directly, since the https test would refuse them. A refusal
 * and a failed opening both come back as false, so callers treat them alike.
 */
#include "core/utils/link_launcher.h"

#include "core/utils/validation_functions.h"

#include <QDesktopServices>

#include "core/utils/feedback_bridge.h"
#include "base/app_settings.h"
#include "base/log.h"

namespace {
LinkLauncher::Opener &opener()
{
    static LinkLauncher::Opener o = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return o;
}
} // namespace

namespace LinkLauncher {

bool isHttps(const QString &address)
{
    // Strict mode rejects malformed text instead of repairing it. QUrl lower-cases the scheme, so
    // one written "HTTPS" passes too.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

bool openHttps(const QString &address)
{
    if (!isHttps(address)) {
        qCWarning(lcApp) << "refused to open an address that is not https";
        return false;
    }
    return opener()(QUrl(address.trimmed(), QUrl::StrictMode));
}

QStringList mediaLinks()
{
    return AppSettings::current().socialLinks;
}

void launchMedia(int index)
{
    const QStringList links = mediaLinks();
    if (index < 0 || index >= links.size())
        return;
    if (!openHttps(links.at(index)))
        qCInfo(lcApp).noquote() << "Could not launch " + links.at(index);
}

QString forgetPasswordAddress(const QString &language)
{
    // The base may be set with or without its final slash: B and B/ both give B/ar/forgot-password
    // for an empty language.
    QString base = AppSettings::current().webBase;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + (language.isEmpty() ? QStringLiteral("ar") : language) + QStringLiteral("/forgot-password");
}

void launchForgetPass(const QString &language)
{
    if (!openHttps(forgetPasswordAddress(language)))
        qCInfo(lcApp) << "the forgotten-password page could not be opened";
}

void launchDownload(const std::optional<QString> &link, const QObject *context)
{
    if (link && openHttps(*link))
        return;
    Feedback::toast(QStringLiteral("We're sorry the site isn't available now"), context);
}

bool openMail(const QString &email)
{
    // Only a plain address: no query part can ride along into the mail program.
    if (!Validation::isEmail(email))
        return false;
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(email.trimmed());
    return opener()(url);
}

void setOpener(Opener o)
{
    // An empty function brings the platform's opener back, so the stored one can be called without
    // a test.
    opener() = o ? std::move(o) : Opener([](const QUrl &url) { return QDesktopServices::openUrl(url); });
}

} // namespace LinkLauncher
