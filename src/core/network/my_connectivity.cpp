#include "core/network/my_connectivity.h"

#include <QHostInfo>
#include <QNetworkInformation>
#include <QPromise>
#include <memory>

#include "base/app_settings.h"
#include "base/log.h"

namespace {

MyConnectivity::SoundSink &soundSink()
{
    static MyConnectivity::SoundSink sink;
    return sink;
}

} // namespace

MyConnectivity &MyConnectivity::instance()
{
    // Lives until the process ends, like the platform subscription it holds.
    static auto *self = new MyConnectivity;
    return *self;
}

MyConnectivity::MyConnectivity() = default;

void MyConnectivity::setSoundSink(SoundSink sink)
{
    soundSink() = std::move(sink);
}

QString MyConnectivity::kindName(Kind kind)
{
    switch (kind) {
    case Kind::None: return QStringLiteral("none");
    case Kind::Wifi: return QStringLiteral("wifi");
    case Kind::Ethernet: return QStringLiteral("ethernet");
    case Kind::Mobile: return QStringLiteral("mobile");
    case Kind::Bluetooth: return QStringLiteral("bluetooth");
    case Kind::Other: return QStringLiteral("other");
    }
    return QStringLiteral("other");
}

MyConnectivity::Kind MyConnectivity::kindOfPlatform() const
{
    if (!_platform)
        return Kind::Other;
    // "Unknown" reachability (a backend still finding out) is not treated as
    // offline: it would refuse sign-in on a working machine.
    if (_platform->reachability() == QNetworkInformation::Reachability::Disconnected)
        return Kind::None;
    switch (_platform->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet: return Kind::Ethernet;
    case QNetworkInformation::TransportMedium::WiFi: return Kind::Wifi;
    case QNetworkInformation::TransportMedium::Cellular: return Kind::Mobile;
    case QNetworkInformation::TransportMedium::Bluetooth: return Kind::Bluetooth;
    default: return Kind::Other;
    }
}

QFuture<void> MyConnectivity::initialise()
{
    if (_initialised)
        return _firstEvent;
    _initialised = true;

    // Only some backends report reachability (here: glib; NetworkManager
    // needs a system bus). Ask for the feature rather than a name.
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)
        || QNetworkInformation::loadDefaultBackend())
        _platform = QNetworkInformation::instance();
    if (_platform) {
        qCInfo(lcNetwork) << "connectivity backend:" << _platform->backendName();
        connect(_platform, &QNetworkInformation::reachabilityChanged, this, [this] { handleChange(kindOfPlatform()); });
        connect(_platform, &QNetworkInformation::transportMediumChanged, this, [this] { handleChange(kindOfPlatform()); });
    } else {
        qCWarning(lcNetwork) << "no connectivity backend; the machine is taken as connected";
    }

    // The current state is the first event: a machine that is connected at
    // start-up is online at once. No sound here: the start-up sound plays then.
    _source = kindOfPlatform();
    _firstEvent = checkStatus(_source);
    return _firstEvent;
}

void MyConnectivity::handleChange(Kind kind)
{
    if (kind == _source)
        return;
    const bool wasOnline = isOnline();
    _source = kind;
    qCInfo(lcNetwork) << "connectivity changed:" << kindName(kind);
    if (isOnline() && !wasOnline && soundSink())
        soundSink()(onlineSound);
    checkStatus(kind);
}

QFuture<void> MyConnectivity::checkStatus(Kind kind)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QHostInfo::lookupHost(AppSettings::current().probeHost, this, [this, kind, promise](const QHostInfo &info) {
        // Any look-up error counts as not reachable; an event always follows,
        // so listeners never wait on a change that produced none.
        const bool found = info.error() == QHostInfo::NoError && !info.addresses().isEmpty()
                           && !info.addresses().constFirst().isNull();
        Q_EMIT myStream(kindName(kind), found);
        promise->finish();
    });
    return promise->future();
}
