#include "core/utils/desktop_notifications.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QPromise>
#include <QVariantMap>
#include <memory>

#include "base/log.h"
#include "base/future_anchor.h"

namespace {
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// A service that takes longer than this to answer counts as absent.
constexpr int kAnswerTimeoutMs = 3000;
} // namespace

DesktopNotifications &DesktopNotifications::instance()
{
    static QPointer<DesktopNotifications> theOne;
    if (!theOne)
        theOne = new DesktopNotifications(QCoreApplication::instance());
    return *theOne;
}

DesktopNotifications::DesktopNotifications(QObject *parent) : QObject(parent) {}

QFuture<bool> DesktopNotifications::initialize(const QString &appName, const QString &productName,
                                               const QString &companyName, std::optional<QDBusConnection> bus)
{
    Q_UNUSED(productName)
    Q_UNUSED(companyName)
    _appName = appName;
    _bus = bus ? bus : std::optional<QDBusConnection>(QDBusConnection::sessionBus());
    _initialized = false;
    _available = false;

    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    _ready = promise->future();
    auto settle = [this, promise](bool available, bool markup) {
        _initialized = true;
        _available = available;
        _bodyMarkup = markup;
        if (!available)
            qCInfo(lcApp) << "desktop notifications are not available here";
        promise->addResult(available);
        promise->finish();
    };

    if (!_bus->isConnected()) {
        settle(false, false);
        return _ready;
    }
    // The service may be started on demand by the bus, so it is asked rather
    // than looked up among the registered names. Its capabilities say
    // whether it reads a body as markup.
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(serviceName, objectPath, kInterface, QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(_bus->asyncCall(ask, kAnswerTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [settle](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QStringList> reply = *call;
        settle(!reply.isError(), !reply.isError() && reply.value().contains(QStringLiteral("body-markup")));
    });
    return _ready;
}

QFuture<void> DesktopNotifications::show(const QString &title, const QString &body)
{
    if (!_initialized && !_ready.isValid())
        return QtFuture::makeReadyFuture(); // never initialised: no service
    if (_initialized)
        return send(title, body);
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    _ready.then(futureAnchor(), whileAlive(this, [this, promise, title, body](bool) {
        send(title, body).then(futureAnchor(), whileAlive(this, [promise] { promise->finish(); }));
    }));
    return promise->future();
}

QFuture<void> DesktopNotifications::send(const QString &title, const QString &body)
{
    if (!_available || !_bus)
        return QtFuture::makeReadyFuture();

    // Earlier notifications go first; calls on one connection arrive in order.
    for (uint id : std::as_const(_shown)) {
        _bus->asyncCall(QDBusMessage::createMethodCall(serviceName, objectPath, kInterface,
                                                       QStringLiteral("CloseNotification"))
                        << id);
    }
    _shown.clear();

    QDBusMessage notify =
        QDBusMessage::createMethodCall(serviceName, objectPath, kInterface, QStringLiteral("Notify"));
    // Texts from outside (a waiter's note) must show as written, never as
    // links or pictures of a service that reads the body as markup.
    notify << _appName << uint(0) << QString() << title << (_bodyMarkup ? body.toHtmlEscaped() : body) << QStringList()
           << QVariantMap() << int(-1);

    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto *watcher = new QDBusPendingCallWatcher(_bus->asyncCall(notify, kAnswerTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, promise](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<uint> reply = *call;
        if (reply.isError())
            qCWarning(lcApp).noquote() << "desktop notification not shown:" << reply.error().message();
        else
            _shown << reply.value();
        promise->finish();
    });
    return promise->future();
}
