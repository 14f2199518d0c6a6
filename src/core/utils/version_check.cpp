/*
 * Asks the server for its offered version and, if that is newer than the running one, shows a
 * download dialog. The reply's version must pass components() before isNewer() compares it as
 * numbers. Bad statuses, unreadable versions and exceptions are logged and end as false, so
 * callers can't tell a failed check from an up-to-date program.
 */
#include "core/utils/version_check.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QPointer>
#include <QPointer>

#include "core/utils/feedback_bridge.h"
#include "core/model/json_reader.h"
#include "core/network/api_paths.h"
#include "core/network/api_service.h"
#include "core/utils/link_launcher.h"
#include "base/log.h"
#include "core/utils/package_info.h"

namespace VersionCheck {

std::optional<QList<int>> components(const QString &version)
{
    const QStringList parts = version.trimmed().split(QLatin1Char('.'));
    QList<int> numbers;
    // An empty version still gives one empty part, which toInt() rejects, as it does a number too
    // large for int. One bad part discards the whole version.
    for (const QString &part : parts) {
        bool ok = false;
        const int n = part.toInt(&ok);
        // Digits only: "+build", "-rc1", signs and blanks are not versions.
        if (!ok || part.isEmpty() || n < 0 || part.contains(QRegularExpression(QStringLiteral("[^0-9]"))))
            return std::nullopt;
        numbers.append(n);
    }
    return numbers;
}

bool isNewer(const QString &candidate, const QString &running)
{
    const auto a = components(candidate);
    const auto b = components(running);
    if (!a || !b)
        return false;
    const qsizetype n = std::max(a->size(), b->size());
    // The first difference decides: for "1.10" against "1.9" the leading 1s match, then 10 > 9
    // gives true, where comparing the text would put "1.9" ahead.
    for (qsizetype i = 0; i < n; ++i) {
        const int x = i < a->size() ? a->at(i) : 0;
        const int y = i < b->size() ? b->at(i) : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

QString runningVersion()
{
    return packageInfo.version;
}

QFuture<bool> checkVersion(ApiClient &api, const QObject *context, bool show)
{
    // The context may be destroyed while the request is under way; the pointer then turns null
    // instead of dangling. The cast is there because QPointer<QObject> takes a non-const object.
    QPointer<QObject> ctx(const_cast<QObject *>(context));
    return api.get(ApiPaths::version())
        .then(QtFuture::Launch::Sync,
              [ctx, show](QFuture<ApiReply> f) {
                  // The continuation takes the future, not the value, so result() rethrows a
                  // failed request's exception here and it travels on to the onFailed handlers.
                  const ApiReply reply = f.result();
                  if (reply.status != 200) {
                      qCInfo(lcNetwork) << "version check: status" << reply.status;
                      return false;
                  }
                  const auto offered = JsonRead::optString(reply.body, "version");
                  // isNewer() would also reject an unreadable version, but silently; checking it
                  // here gets the problem logged.
                  if (!offered || !components(*offered)) {
                      qCWarning(lcNetwork) << "version check: the reply carries no readable version";
                      return false;
                  }
                  const QString running = runningVersion();
                  qCInfo(lcNetwork).noquote() << "version check: offered" << *offered << "running" << running;
                  if (!show || !isNewer(*offered, running))
                      return false;
                  // The link is read separately so that an exception over it leaves it empty and
                  // the dialog still appears.
                  std::optional<QString> link;
                  try {
                      link = JsonRead::optString(reply.body, "link");
                  } catch (const std::exception &) {
                  }
                  Feedback::warningDialog(ctx.data(), QStringLiteral("Hurry up, There is a newer version."),
                                          QStringLiteral("Download"), [ctx, link] {
                                              LinkLauncher::launchDownload(link, ctx.data());
                                          });
                  // True means the dialog was asked for, not that the user chose to download.
                  return true;
              })
        .onFailed([](const std::exception &e) {
            // This handler takes standard exceptions and the next one whatever else was thrown, so
            // the returned future yields false instead of an exception.
            qCWarning(lcNetwork) << "version check failed:" << e.what();
            return false;
        })
        .onFailed([] {
            qCWarning(lcNetwork) << "version check failed";
            return false;
        });
}

} // namespace VersionCheck
