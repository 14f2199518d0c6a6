#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QObject;

// Opens addresses in the system's browser. Only https addresses are opened:
// anything else (another scheme, no host, not an address) is refused.
namespace LinkLauncher {

// Whether the text is an https address with a host.
bool isHttps(const QString &address);
// Opens an https address; false when refused or the platform cannot open it.
bool openHttps(const QString &address);

// Opens a new mail to the address in the mail program; false when the
// address is not a plain e-mail address or no mail program opens it.
bool openMail(const QString &email);

// The vendor's social-media pages (a setting), in the order of the sign-in
// screen's icons.
QStringList mediaLinks();
// Opens page i of mediaLinks; an index out of range does nothing; an
// address that cannot be opened is logged ("Could not launch ...").
void launchMedia(int index);

// The back office's forgotten-password page in `language` ("ar" when
// empty): <web base>/<language>/forgot-password.
QString forgetPasswordAddress(const QString &language);
void launchForgetPass(const QString &language);

// Opens the download address of a newer version; a missing, non-https or
// unopenable address shows "We're sorry the site isn't available now".
void launchDownload(const std::optional<QString> &link, const QObject *context);

// Replaces the platform's opener (tests record addresses instead).
using Opener = std::function<bool(const QUrl &)>;
void setOpener(Opener opener);

} // namespace LinkLauncher
