#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include "base/json_value.h"
#include <optional>

class LocalStore;
class TrustAnchor;

// The client of the back office's realtime channel (Pusher protocol over
// wss). It subscribes to the store site's channel and hands the back office's
// events, by exact name, to the listeners registered with listen().
//
// Only frames of the subscribed channel whose event name ends in "-" and the
// signed-in store's id reach listeners; the protocol's own messages
// ("pusher..." events) never do, and "pusher:ping" is answered. A dropped
// connection is reopened with a growing, capped delay until close().
// Everything runs on the UI event loop.
class WebSocketHelper
{
public:
    // Receives the whole event map: "event", "channel" and "data" (the
    // payload's JSON text, see payloadOf).
    using Listener = std::function<void(const Json &event)>;

    // Opens the channel to "wss://HOST:PORT/app/KEY" of the settings and
    // subscribes to "pos-channel-<site id of the stored user, or null>" once
    // connected. Closes a channel that an earlier call opened. Returns
    // without waiting for the connection. The back office's certificate is
    // trusted through `trust` (the REST client's), nothing else.
    static void connect(LocalStore &store, const TrustAnchor &trust);
    // Sends the subscription for the channel now when connected, else as
    // soon as the connection is up (also after every reconnection). The
    // channel becomes the one whose frames are accepted.
    static void subscribe(const QString &channel);
    // Calls the listener for every accepted event whose "event" equals the
    // name, after the frame handler returned, in registration order, until
    // the owner is destroyed. A name is registered once per owner: a second
    // call for the same name and owner changes nothing and returns false.
    static bool listen(const QString &event, QObject *owner, Listener listener);
    // Calls the callback, until the owner is destroyed, each time the channel
    // is up again after a drop (not for the first connection after
    // connect()). Events sent while it was down never arrive: the owner
    // reloads what they would have changed.
    static void onReconnected(QObject *owner, std::function<void()> callback);
    // Closes the channel and stops reconnecting (sign-out, shutdown).
    static void close();

    // The subscription frame, exactly as sent.
    static QString subscriptionFrame(const QString &channel);
    // The inner "data" member of an event's "data" JSON text, or none.
    static std::optional<Json> payloadOf(const Json &event);

    static bool isConnected();
    // The channel subscribed by the last connect() or subscribe().
    static QString channel();
    // Connection attempts that failed or were dropped since the last
    // connection that stayed up (what the back-off is counting).
    static int failedAttempts();
    // Delay before the first reopen, doubled per failure up to the cap; each
    // delay is drawn at random from its upper half so that many tills do not
    // come back at the same moment. A connection counts as healthy again
    // only after it stayed up for `stable` (a server that accepts and drops
    // at once keeps backing off).
    static void setBackOff(std::chrono::milliseconds first, std::chrono::milliseconds cap,
                           std::chrono::milliseconds stable = std::chrono::seconds(30));
    // The delay chosen for the last reopen (zero before the first).
    static std::chrono::milliseconds lastReopenDelay();
};
