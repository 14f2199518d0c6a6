#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <functional>

class QNetworkInformation;

// Whether the machine is connected to a network, for every online-only
// operation (sign-in, the invoice post, coupon and credit calls, catalogue
// loading). Wraps the platform's connectivity service (QNetworkInformation)
// and a name-service probe of the settings' probe host.
//
// `isOnline` follows the platform's connection kind at once. `myStream`
// carries, after each change, the kind and whether the probe host could be
// looked up; a machine with an adapter up but no name service is online with
// events that say false.
//
// The machine's current state is the first event: after `initialise` a
// connected machine is online from start-up, without waiting for a change.
class MyConnectivity : public QObject
{
    Q_OBJECT
    // The last kind as its name ("none", "wifi", "ethernet", ...), for
    // holders that know the monitor only as a QObject (NetworkCubit).
    Q_PROPERTY(QString source READ sourceName)
public:
    enum class Kind { None, Wifi, Ethernet, Mobile, Bluetooth, Other };
    Q_ENUM(Kind)

    // The asset played on each change from offline to online.
    static inline const QString onlineSound = QStringLiteral("audio/online.mp3");

    // The one monitor of the process (created on first use).
    static MyConnectivity &instance();

    // Loads a platform backend that reports reachability, takes the current
    // state as `source`, subscribes to changes and probes once. Completes
    // when that first event has been emitted. Later calls do nothing more.
    // Without any backend the machine counts as connected (kind Other): a
    // post that then fails is queued like any other failed post.
    QFuture<void> initialise();

    // True exactly when the last known kind is not None.
    bool isOnline() const { return _source != Kind::None; }
    Kind source() const { return _source; }
    QString sourceName() const { return kindName(_source); }

    // A change of the connection kind, as the platform reports it (public so
    // that a state can be set without a platform backend, as tests do).
    // Plays the online sound when the machine goes from offline to online,
    // then probes and emits. A report of the kind already held changes nothing.
    void handleChange(Kind kind);

    // Where the online sound goes. The sound player of the program installs
    // itself here (and honours the "sounds" switch); none: no sound.
    using SoundSink = std::function<void(const QString &asset)>;
    static void setSoundSink(SoundSink sink);

    static QString kindName(Kind kind);

Q_SIGNALS:
    // After each change (and once at initialise): the kind's name (see
    // kindName) and whether the probe host's name could be looked up.
    // Emitted in the order the look-ups finish.
    void myStream(const QString &kind, bool reachable);

private:
    MyConnectivity();
    // Looks up the probe host and emits {kind: found}.
    QFuture<void> checkStatus(Kind kind);
    Kind kindOfPlatform() const;

    QNetworkInformation *_platform = nullptr;
    Kind _source = Kind::None;
    bool _initialised = false;
    QFuture<void> _firstEvent;
};

// The process-wide monitor.
inline MyConnectivity &connectivity()
{
    return MyConnectivity::instance();
}
