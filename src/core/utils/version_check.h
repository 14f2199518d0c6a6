#pragma once

#include <QFuture>
#include <QList>
#include <QString>
#include <optional>

class ApiClient;
class QObject;

// The client's version against the newest one the back office offers.
namespace VersionCheck {

// The components of a dot-separated version ("1.2.10" gives 1, 2, 10), or
// none when any component is not a whole number (a build suffix included).
std::optional<QList<int>> components(const QString &version);
// Whether `candidate` is newer than `running`, compared component by
// component with missing components counting as 0: "1.2.10" is not newer
// than "1.3.0", "1.0.10" is newer than "1.0.9", "1.1" equals "1.1.0".
// A version that cannot be read is never newer.
bool isNewer(const QString &candidate, const QString &running);

// The version of this program.
QString runningVersion();

// GET "/app/version" through `api`. When the offered version is newer than the running one
// and `show` is set, offers the download in a warning dialog whose
// "Download" button opens the reply's "link" (https only). Failures are
// logged; nothing is shown for them. Gives whether the download was offered.
QFuture<bool> checkVersion(ApiClient &api, const QObject *context, bool show = true);

} // namespace VersionCheck
