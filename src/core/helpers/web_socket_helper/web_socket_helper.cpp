/*
 * Keeps one realtime connection to the back office and hands its events to registered listeners.
 * WebSocketHelper's static calls pass to a single RealtimeChannel, which opens the socket,
 * subscribes once connected and reopens with a growing delay after a loss. Text frames go to a
 * one-thread reader that filters and parses them, then return to the channel's event loop for
 * delivery. A generation number, raised by open and close, drops events that were still on their
 * way when the session changed.
 */
#include "web_socket_helper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QRandomGenerator>
#include <QPointer>
#include <QSslConfiguration>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <algorithm>

#include "core/model/safe_json.h"
#include "core/network/trust_anchor.h"
#include "core/repository/user_repository.h"
#include "base/app_settings.h"
#include "base/log.h"

namespace {

// One event name for one owner. The QPointer turns null when the owner dies, which marks the entry
// for removal.
struct Registration
{
    QString event;
    QPointer<QObject> owner;
    WebSocketHelper::Listener listener;
};

// The one open channel and the listeners; lives as long as the application
// object, so listeners outlive every connection.
class RealtimeChannel : public QObject
{
public:
    static RealtimeChannel &instance()
    {
        // Turns null when the application object deletes the channel, so a later application
        // object gets a new one, not a dangling pointer.
        static QPointer<RealtimeChannel> channel;
        if (!channel)
            channel = new RealtimeChannel(QCoreApplication::instance());
        return *channel;
    }

    void open(const QUrl &url, const TrustAnchor &trust, const QString &channel, std::optional<qint64> storeId)
    {
        ++_generation; // events accepted for an earlier session are not delivered
        _reopen.stop();
        _failures = 0;
        _url = url;
        _trust = trust;
        _channel = channel;
        _storeId = storeId;
        _wanted = true;
        // The first connection of a session is not a reconnection, so the reconnect callbacks stay
        // quiet for it.
        _everConnected = false;
        openSocket();
    }

    // Ends the session but keeps the listeners and the channel name; a later open serves the same
    // listeners again.
    void close()
    {
        ++_generation;
        _wanted = false;
        _reopen.stop();
        discardSocket();
    }

    // The name is kept even while disconnected, since the connected handler sends whatever name is
    // current then. Frames that arrive from now on are matched against the new name.
    void subscribe(const QString &channel)
    {
        _channel = channel;
        if (isConnected())
            sendSubscription();
    }

    // Refuses a null owner, an empty listener and a second registration of the same event by the
    // same owner, so one event does not call an owner twice. Different owners may listen to the
    // same event.
    bool listen(const QString &event, QObject *owner, WebSocketHelper::Listener listener)
    {
        if (!owner || !listener)
            return false;
        _listeners.removeIf([](const Registration &r) { return !r.owner; });
        for (const auto &r : std::as_const(_listeners))
            if (r.owner == owner && r.event == event)
                return false;
        _listeners.append(Registration{event, owner, std::move(listener)});
        // The QPointer is already null when destroyed is emitted, so the sweep finds this owner's
        // entries. With this as context, the connection ends if the channel goes first.
        QObject::connect(owner, &QObject::destroyed, this,
                         [this] { _listeners.removeIf([](const Registration &r) { return !r.owner; }); });
        return true;
    }

    // Unlike listen, this does not look for duplicates: an owner that registers twice is called
    // twice.
    void onReconnected(QObject *owner, std::function<void()> callback)
    {
        if (!owner || !callback)
            return;
        _reconnectListeners.removeIf([](const auto &r) { return !r.first; });
        _reconnectListeners.append({QPointer<QObject>(owner), std::move(callback)});
    }

    bool isConnected() const { return _socket && _socket->state() == QAbstractSocket::ConnectedState; }
    const QString &channel() const { return _channel; }
    int failures() const { return _failures; }

    void setBackOff(std::chrono::milliseconds first, std::chrono::milliseconds cap, std::chrono::milliseconds stable)
    {
        // At least 1 ms, because doubling zero would never make the delay grow; the cap is then
        // raised to first if it lies below it.
        _first = std::max(first, std::chrono::milliseconds(1));
        _cap = std::max(cap, _first);
        _stable = stable;
    }
    std::chrono::milliseconds lastDelay() const { return _lastDelay; }

private:
    explicit RealtimeChannel(QObject *parent) : QObject(parent)
    {
        // One thread is what keeps frames in arrival order; with more, a short frame could
        // overtake a long one.
        _reader.setMaxThreadCount(1);
        _reopen.setSingleShot(true);
        QObject::connect(&_reopen, &QTimer::timeout, this, [this] { openSocket(); });
    }

    void openSocket()
    {
        // Also covers a reopen: the previous socket is dropped first, so two are never connected
        // to these handlers.
        discardSocket();
        _socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        // A frame over the cap closes the connection before it is kept whole.
        const qint64 cap = AppSettings::current().maxRealtimeFrameBytes;
        _socket->setMaxAllowedIncomingMessageSize(quint64(cap));
        _socket->setMaxAllowedIncomingFrameSize(quint64(cap));
        // Only the back office's own certificate is trusted, as for the REST
        // client; setting the list also stops on-demand use of system roots.
        _socket->setSslConfiguration(_trust.backOffice());

        // The handlers capture this pointer and not _socket, which may be null or name another
        // socket by the time they run.
        QWebSocket *socket = _socket;
        QObject::connect(socket, &QWebSocket::connected, this, [this] {
            qCInfo(lcNetwork) << "realtime channel connected";
            _connectedFor.start();
            sendSubscription();
            // Queued, so the callbacks run after this handler has returned, and with the
            // generation of now, so a close or open in between cancels them.
            if (_everConnected)
                QMetaObject::invokeMethod(this, [this, generation = _generation] { reconnected(generation); },
                                          Qt::QueuedConnection);
            _everConnected = true;
        });
        QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket, cap] {
            if (socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
                qCWarning(lcNetwork) << "realtime frame refused: larger than the limit of" << cap << "bytes";
            scheduleReopen();
        });
        // An attempt that fails before it connects may report only an error, so the reopen is
        // scheduled here too. While the socket is still connected this is left to the disconnected
        // signal.
        QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this, socket](QAbstractSocket::SocketError) {
            qCInfo(lcNetwork) << "realtime channel error:" << socket->errorString();
            if (socket->state() != QAbstractSocket::ConnectedState)
                scheduleReopen();
        });
        // Only logs: ignoreSslErrors is not called, so Qt ends the handshake and the connection
        // fails.
        QObject::connect(socket, &QWebSocket::sslErrors, this, [](const QList<QSslError> &errors) {
            for (const auto &e : errors)
                qCWarning(lcNetwork) << "realtime channel certificate refused:" << e.errorString();
        });
        QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                         [this](const QString &text) { handleFrame(text); });
        QObject::connect(socket, &QWebSocket::binaryMessageReceived, this,
                         [] { qCDebug(lcNetwork) << "realtime frame dropped: not text"; });
        // Host and port only: the path of the address holds the realtime key and stays out of the
        // log.
        qCInfo(lcNetwork).nospace() << "realtime channel opening to " << _url.host() << ":" << _url.port();
        socket->open(_url);
    }

    void discardSocket()
    {
        if (!_socket)
            return;
        QWebSocket *old = _socket;
        // Cleared first, so isConnected and sendSubscription no longer see the old socket while it
        // is being torn down.
        _socket = nullptr;
        old->disconnect(this); // its closing must not schedule a reopen or deliver frames
        old->abort();
        // Deleted by the event loop, so a signal of this socket that is still being handled does
        // not lose its sender.
        old->deleteLater();
    }

    void scheduleReopen()
    {
        // One loss can raise both an error and a disconnect; the running timer makes the second
        // call do nothing, so it counts as one failure.
        if (!_wanted || _reopen.isActive())
            return;
        // Only a connection that stayed up a while resets the back-off.
        if (_connectedFor.isValid() && _connectedFor.elapsed() >= _stable.count())
            _failures = 0;
        // Stops the same connection from resetting the count again when the next attempts fail
        // without connecting.
        _connectedFor.invalidate();
        ++_failures;
        auto delay = _first;
        // Doubles once for each failure after the first. With the default 1000 ms and 30000 ms the
        // waits are 1000, 2000, 4000, 8000 and 16000, then 32000 cut to 30000 from the sixth on.
        for (int i = 1; i < _failures && delay < _cap; ++i)
            delay *= 2;
        delay = std::min(delay, _cap);
        const qint64 half = delay.count() / 2;
        // Picks a random wait from the upper half, so that many tills do not return in the same
        // moment: 1000 ms becomes 500 to 1000. bounded leaves out its upper end, hence half + 1,
        // which also keeps it above zero for a delay of 1 ms.
        delay = std::chrono::milliseconds(delay.count() - half + QRandomGenerator::global()->bounded(half + 1));
        _lastDelay = delay;
        qCInfo(lcNetwork) << "realtime channel closed; reopening in" << delay.count() << "ms";
        _reopen.start(delay);
    }

    void sendSubscription()
    {
        if (_socket && !_channel.isEmpty())
            _socket->sendTextMessage(WebSocketHelper::subscriptionFrame(_channel));
    }

    // Frames are read on a thread of their own, one at a time and in
    // arrival order, so a big one never holds the window: its event and
    // channel first, its body only when it is for this channel and store.
    void handleFrame(const QString &text)
    {
        if (text.size() > AppSettings::current().maxRealtimeFrameBytes) {
            qCWarning(lcNetwork) << "realtime frame dropped: larger than the limit";
            return;
        }
        // Channel, store and generation are copied here, on the channel's own thread; the reader
        // works on the copies and does not touch members that may change meanwhile.
        _reader.start([this, text, channel = _channel, storeId = _storeId, generation = _generation] {
            FrameOutcome outcome = readFrame(text, channel, storeId);
            if (outcome.kind == FrameOutcome::Drop)
                return;
            // Posted from the one reader thread: handled on the loop in arrival order.
            QMetaObject::invokeMethod(
                this,
                [this, generation, outcome = std::move(outcome)] {
                    // A ping is answered from here and not from the reader, because the socket may
                    // only be used on its own thread. It may have been discarded since, hence the
                    // test.
                    if (outcome.kind == FrameOutcome::Pong) {
                        if (_socket)
                            _socket->sendTextMessage(QStringLiteral(R"({"event":"pusher:pong","data":{}})"));
                        return;
                    }
                    deliver(generation, outcome.event, outcome.frame);
                },
                Qt::QueuedConnection);
        });
    }

    struct FrameOutcome
    {
        // Drop is the default, so returning an empty outcome discards the frame.
        enum Kind { Drop, Pong, Deliver } kind = Drop;
        QString event;
        Json frame;
    };

    // What a frame asks for, read on the reader thread.
    static FrameOutcome readFrame(const QString &text, const QString &subscribed, std::optional<qint64> storeId)
    {
        const QByteArray utf8 = text.toUtf8();
        const char *begin = utf8.constData();
        const char *end = begin + utf8.size();
        // Only the event name is looked up first; the costly full parse comes last, after the
        // checks on name, channel and store.
        const std::optional<std::string> name = SafeJson::memberText(begin, end, "event");
        if (!name) {
            qCDebug(lcNetwork) << "realtime frame dropped: no event name";
            return {};
        }
        const QString event = QString::fromStdString(*name);
        if (event == QLatin1String("pusher:ping"))
            return {FrameOutcome::Pong, event, Json()};
        if (event.contains(QLatin1String("pusher")))
            return {}; // the protocol's own messages
        const std::optional<std::string> channel = SafeJson::memberText(begin, end, "channel");
        if (!channel || QString::fromStdString(*channel) != subscribed) {
            qCDebug(lcNetwork) << "realtime event dropped: not for the subscribed channel:" << event;
            return {};
        }
        // The hyphen belongs to the test: for store 12 "order-12" passes and "order-112" does not.
        // Without a store id no event passes.
        if (!storeId || !event.endsWith(QLatin1Char('-') + QString::number(*storeId))) {
            qCDebug(lcNetwork) << "realtime event dropped: not for the signed-in store:" << event;
            return {};
        }
        SafeJson::Refusal why = SafeJson::Refusal::None;
        Json frame = SafeJson::parse(utf8, &why);
        // A failed parse and a valid value that is not an object end the same way; why adds the
        // reason to the log where there is one to name.
        if (!frame.is_object()) {
            qCWarning(lcNetwork) << "realtime event dropped: not a readable JSON object:" << event
                                 << (why == SafeJson::Refusal::TooManyKeys ? "(an object of too many members)"
                                     : why == SafeJson::Refusal::TooDeep   ? "(nested too deep)"
                                                                           : "");
            return {};
        }
        return {FrameOutcome::Deliver, event, std::move(frame)};
    }

    void reconnected(quint64 generation)
    {
        if (generation != _generation)
            return;
        // Works on a copy, since a callback may register another and change the list during the
        // loop.
        const auto listeners = _reconnectListeners;
        for (const auto &r : listeners) {
            // Tested on each turn, because an earlier callback may have deleted this owner.
            if (!r.first)
                continue;
            // A callback that throws is logged and the others still run.
            try {
                r.second();
            } catch (const std::exception &e) {
                qCWarning(lcNetwork) << "realtime reconnection listener failed:" << e.what();
            }
        }
    }

    // Matches the full event name, store suffix included, so listeners must register it in that
    // form. They get the whole frame; payloadOf takes the payload out of it.
    void deliver(quint64 generation, const QString &event, const Json &frame)
    {
        if (generation != _generation)
            return;
        const QList<Registration> listeners = _listeners; // a listener may register others
        for (const auto &r : listeners) {
            if (r.event != event || !r.owner)
                continue;
            try {
                r.listener(frame);
            } catch (const std::exception &e) {
                qCWarning(lcNetwork) << "realtime listener for" << event << "failed:" << e.what();
            }
        }
    }

    // Null between discardSocket and the next openSocket, so each use tests it first.
    QPointer<QWebSocket> _socket;
    QUrl _url;
    TrustAnchor _trust;
    QString _channel;
    std::optional<qint64> _storeId;
    // True from open to close; scheduleReopen does nothing without it.
    bool _wanted = false;
    bool _everConnected = false;
    // Raised by open and close but not by a reopen, so events read just before a connection
    // dropped are still delivered.
    quint64 _generation = 0;
    QTimer _reopen;
    int _failures = 0;
    std::chrono::milliseconds _first{1000};
    std::chrono::milliseconds _cap{30000};
    // How long a connection must have lasted before its loss counts as the first failure again.
    std::chrono::milliseconds _stable{30000};
    std::chrono::milliseconds _lastDelay{0};
    // Runs from the moment of connecting and is invalid once a reopen has been scheduled.
    QElapsedTimer _connectedFor;
    QList<Registration> _listeners;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> _reconnectListeners;
    QThreadPool _reader; // last: its frames are waited for before the rest goes
};

} // namespace

// Builds the address from the settings and the channel name from the stored user: site 7 gives
// pos-channel-7.
void WebSocketHelper::connect(LocalStore &store, const TrustAnchor &trust)
{
    const AppSettings &settings = AppSettings::current();
    const QUrl url(QStringLiteral("wss://") + settings.realtimeHost + QLatin1Char(':')
                   + QString::number(settings.realtimePort) + QStringLiteral("/app/") + settings.realtimeKey);

    std::optional<UserModel> user;
    try {
        user = UserRepository(store).getUser();
    } catch (const std::exception &e) {
        // Not fatal: the channel still opens, as pos-channel-null and without a store, so no event
        // reaches a listener until connect runs again with a user.
        qCWarning(lcNetwork) << "realtime channel: the stored session cannot be read:" << e.what();
    }
    const QString site = user && user->siteId ? QString::number(*user->siteId) : QStringLiteral("null");
    RealtimeChannel::instance().open(url, trust, QStringLiteral("pos-channel-") + site,
                                     user ? user->storeId : std::nullopt);
}

void WebSocketHelper::subscribe(const QString &channel)
{
    RealtimeChannel::instance().subscribe(channel);
}

bool WebSocketHelper::listen(const QString &event, QObject *owner, Listener listener)
{
    return RealtimeChannel::instance().listen(event, owner, std::move(listener));
}

void WebSocketHelper::onReconnected(QObject *owner, std::function<void()> callback)
{
    RealtimeChannel::instance().onReconnected(owner, std::move(callback));
}

void WebSocketHelper::close()
{
    RealtimeChannel::instance().close();
}

QString WebSocketHelper::subscriptionFrame(const QString &channel)
{
    // Written by hand: the frame's exact text (one blank after "channel":)
    // is what the back office expects; the name is escaped as a JSON string.
    const std::string name = Json(channel.toStdString()).dump();
    return QStringLiteral(R"({"event":"pusher:subscribe","data":{"channel": )") + QString::fromStdString(name)
        + QStringLiteral("}}");
}

// The event's data is a string that holds JSON of its own, and the payload is the data member
// inside that. From {"data":"{\"data\":{\"id\":1}}"} it returns {"id":1}; if either layer has
// another shape, it returns none.
std::optional<Json> WebSocketHelper::payloadOf(const Json &event)
{
    const auto data = event.find("data");
    if (data == event.end() || !data->is_string())
        return std::nullopt;
    const Json inner = SafeJson::parse(data->get<std::string>());
    if (!inner.is_object() || !inner.contains("data"))
        return std::nullopt;
    return inner.at("data");
}

bool WebSocketHelper::isConnected()
{
    return RealtimeChannel::instance().isConnected();
}

QString WebSocketHelper::channel()
{
    return RealtimeChannel::instance().channel();
}

// Losses and failed attempts in a row; open sets it to zero, and so does the loss of a connection
// that lasted long enough.
int WebSocketHelper::failedAttempts()
{
    return RealtimeChannel::instance().failures();
}

void WebSocketHelper::setBackOff(std::chrono::milliseconds first, std::chrono::milliseconds cap,
                                 std::chrono::milliseconds stable)
{
    RealtimeChannel::instance().setBackOff(first, cap, stable);
}

// The wait actually chosen, after the random part; zero until the first reopen is scheduled.
std::chrono::milliseconds WebSocketHelper::lastReopenDelay()
{
    return RealtimeChannel::instance().lastDelay();
}
