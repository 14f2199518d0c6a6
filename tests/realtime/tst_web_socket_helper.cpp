/*
 * Drives the static WebSocketHelper against a fake realtime server living in the same process, and
 * checks which frames reach listeners, when a lost connection is reopened and what gets refused.
 * The usual path is to store a session, register listeners, connect, wait for the subscription,
 * then push frames from the server side. The stored site id decides the channel name, so the
 * session has to be written before connect(). Client and server share this thread's event loop,
 * which is why results are awaited with QTRY macros instead of read straight after sending.
 */
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "core/helpers/web_socket_helper/web_socket_helper.h"
#include "core/network/trust_anchor.h"
#include "core/model/user_model.h"
#include "base/app_settings.h"
#include "realtime_server.h"
#include "store_fixture.h"
#include "test_support.h"
#include "ui_watch.h"
#include "core/session/session.h"

using namespace std::chrono_literals;

namespace {
// The 10 is the site id that connectStoreSeven() stores. The store id, 7, shows up instead as the
// "-7" at the end of event names.
const QString siteChannel = QStringLiteral("pos-channel-10");

QString frameText(const Json &frame)
{
    return QString::fromStdString(frame.dump());
}

// A back-office event as the realtime server words it.
QString eventFrame(const std::string &event, const std::string &channel)
{
    // "data" is a string holding JSON, not a nested object, so the body is encoded twice.
    // payloadOf() has to decode that string and take its inner "data", which gives {"id":1}.
    return frameText({{"event", event}, {"channel", channel}, {"data", R"({"data":{"id":1}})"}});
}
} // namespace

// The realtime channel against the fake back office's wss server.
class TestWebSocketHelper : public QObject, StoreFixture // whose store holds the signed-in store's ids
{
    Q_OBJECT

    std::unique_ptr<BackOfficeFixture> _bo;

    // Usable only between init() and cleanup(), which create and destroy the back office behind
    // it.
    RealtimeServer *server() { return (*_bo)->realtime(); }

    void storeSession(std::optional<qint64> siteId, std::optional<qint64> storeId)
    {
        QVERIFY(store.saveMap(UserModel{1, std::nullopt, siteId, storeId, std::nullopt}.toJson()));
    }

    // Signs in store 7 of site 10 and waits until the channel is subscribed.
    void connectStoreSeven()
    {
        // Must come before connect(), which is handed the store and takes the site id for the
        // channel name from it.
        storeSession(10, 7);
        WebSocketHelper::connect(session.store(), TrustAnchor::fromSettings());
        // Waiting here matters to the callers: a broadcast sent before the subscription arrived
        // would have no subscriber to go to.
        QTRY_COMPARE(server()->subscriptions(), QStringList{siteChannel});
    }

private Q_SLOTS:
    // The waits and limits further down rest on these two values: the 300 ms pause after close()
    // and the 100 to 200 ms range expected of a late delay. Change them together.
    void initTestCase() { WebSocketHelper::setBackOff(20ms, 200ms); }
    // A new server for each test function and data row, so subscriptions, pongs and accepted
    // connections are counted from zero.
    void init()
    {
        _bo = std::make_unique<BackOfficeFixture>(0);
        QVERIFY(store.init());
    }
    void cleanup()
    {
        // The helper's state is static and outlives a test, so it is closed first, while the store
        // and the server it works with still exist. A reopen left pending would otherwise run on
        // into the next test.
        WebSocketHelper::close();
        store.close();
        _bo.reset();
    }

    void subscribesToTheStoreSiteChannel_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<std::optional<qint64>>("siteId");
        QTest::addColumn<QString>("channel");
        QTest::newRow("signed in") << true << std::optional<qint64>(10) << siteChannel;
        // Without a site id the name ends in the text "null"; the client still connects and
        // subscribes. The next row gets the same name from a stored session that has a store id
        // but no site.
        QTest::newRow("no stored user") << false << std::optional<qint64>() << QStringLiteral("pos-channel-null");
        QTest::newRow("session without site") << true << std::optional<qint64>() << QStringLiteral("pos-channel-null");
    }

    void subscribesToTheStoreSiteChannel()
    {
        QFETCH(bool, signedIn);
        QFETCH(std::optional<qint64>, siteId);
        QFETCH(QString, channel);
        if (signedIn)
            storeSession(siteId, 7);
        WebSocketHelper::connect(session.store(), TrustAnchor::fromSettings());
        QTRY_COMPARE(server()->subscriptions(), QStringList{channel});
        QCOMPARE(WebSocketHelper::channel(), channel);
        // Compared as text, not as parsed JSON, so even the blank after "channel": is part of what
        // is expected.
        QCOMPARE(WebSocketHelper::subscriptionFrame(channel),
                 QStringLiteral("{\"event\":\"pusher:subscribe\",\"data\":{\"channel\": \"") + channel
                     + QStringLiteral("\"}}"));
    }

    // Each frame is followed by a good event; once that arrived, the frame
    // before it has been handled and the connection is known to be open.
    void framesReachOnlyMatchingListeners_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<int>("toStoreSeven");
        // Sums the calls of two listeners, those for newMenuOrder-70 and newMenuOrder-17.
        QTest::addColumn<int>("toOtherStores");
        QTest::addColumn<int>("toPusherNamed");
        QTest::newRow("event of the store") << eventFrame("newMenuOrder-7", "pos-channel-10") << 1 << 0 << 0;
        // A listener for exactly this name is registered, yet 0 calls are expected: the event
        // belongs to store 70 while store 7 is signed in. Matching the listener's name is not
        // enough.
        QTest::newRow("another store id") << eventFrame("newMenuOrder-70", "pos-channel-10") << 0 << 0 << 0;
        // Guards the dash in the comparison: "newMenuOrder-17" ends in "7" but not in "-7".
        QTest::newRow("store id as a tail") << eventFrame("newMenuOrder-17", "pos-channel-10") << 0 << 0 << 0;
        // Store and channel both fit and a listener waits for this name; the "pusher" in it alone
        // keeps the event from being delivered.
        QTest::newRow("name containing pusher") << eventFrame("pusherEvent-7", "pos-channel-10") << 0 << 0 << 0;
        QTest::newRow("another channel") << eventFrame("newMenuOrder-7", "pos-channel-11") << 0 << 0 << 0;
        QTest::newRow("no channel") << frameText({{"event", "newMenuOrder-7"}, {"data", "{}"}}) << 0 << 0 << 0;
        QTest::newRow("no event") << frameText({{"channel", "pos-channel-10"}, {"data", "{}"}}) << 0 << 0 << 0;
        QTest::newRow("event not text")
            << frameText({{"event", 7}, {"channel", "pos-channel-10"}, {"data", "{}"}}) << 0 << 0 << 0;
        QTest::newRow("not JSON") << QStringLiteral("newMenuOrder-7") << 0 << 0 << 0;
        // Complete except for the closing brace, so event and channel could be picked out of the
        // text although the frame as a whole does not parse.
        QTest::newRow("truncated") << QStringLiteral(R"({"event":"newMenuOrder-7","channel":"pos-channel-10")") << 0
                                   << 0 << 0;
        QTest::newRow("not an object") << QStringLiteral(R"(["newMenuOrder-7"])") << 0 << 0 << 0;
    }

    void framesReachOnlyMatchingListeners()
    {
        QFETCH(QString, frame);
        QFETCH(int, toStoreSeven);
        QFETCH(int, toOtherStores);
        QFETCH(int, toPusherNamed);
        QObject owner;
        QList<Json> seven;
        int otherStores = 0, pusherNamed = 0, followUp = 0;
        WebSocketHelper::listen(QStringLiteral("newMenuOrder-7"), &owner, [&](const Json &e) { seven << e; });
        WebSocketHelper::listen(QStringLiteral("newMenuOrder-70"), &owner, [&](const Json &) { ++otherStores; });
        WebSocketHelper::listen(QStringLiteral("newMenuOrder-17"), &owner, [&](const Json &) { ++otherStores; });
        WebSocketHelper::listen(QStringLiteral("pusherEvent-7"), &owner, [&](const Json &) { ++pusherNamed; });
        WebSocketHelper::listen(QStringLiteral("reloadPosTable-7"), &owner, [&](const Json &) { ++followUp; });
        connectStoreSeven();

        server()->sendRaw(frame);
        QCOMPARE(server()->broadcast(siteChannel, QStringLiteral("reloadPosTable-7"), {{"id", 2}}), 1);
        QTRY_COMPARE(followUp, 1);
        QCOMPARE(seven.size(), toStoreSeven);
        QCOMPARE(otherStores, toOtherStores);
        QCOMPARE(pusherNamed, toPusherNamed);
        // A frame that cannot be used is dropped by itself; it must not cost the connection.
        QVERIFY(WebSocketHelper::isConnected());
        for (const Json &e : std::as_const(seven))
            QCOMPARE(WebSocketHelper::payloadOf(e), std::optional<Json>(Json{{"id", 1}}));
    }

    void listenersRunOnceEachInRegistrationOrder()
    {
        QStringList calls;
        // Held by pointer so that it can be destroyed halfway through the test, while the second
        // owner lives on.
        auto first = std::make_unique<QObject>();
        QObject second;
        const QString name = QStringLiteral("requestWaiterEvent-7");
        QVERIFY(WebSocketHelper::listen(name, first.get(), [&](const Json &) { calls << "first"; }));
        QVERIFY(WebSocketHelper::listen(name, &second, [&](const Json &) { calls << "second"; }));
        // Same name and same owner as the first registration: refused with false, and its callback
        // must not run. The second owner was accepted under the same name, so it is the pair that
        // has to be new.
        QVERIFY(!WebSocketHelper::listen(name, first.get(), [&](const Json &) { calls << "again"; }));
        connectStoreSeven();

        server()->broadcast(siteChannel, name, {{"table", 3}});
        QTRY_COMPARE(calls, (QStringList{"first", "second"}));
        first.reset(); // a destroyed owner's listeners are gone
        server()->broadcast(siteChannel, name, {{"table", 3}});
        // The list keeps growing over both broadcasts: two entries from the first, then one more
        // from the owner still alive.
        QTRY_COMPARE(calls, (QStringList{"first", "second", "second"}));
    }

    void answersPing()
    {
        connectStoreSeven();
        // Carries no channel, unlike the events above, and still has to be answered, so the
        // channel check must not swallow it.
        server()->sendRaw(QStringLiteral(R"({"event":"pusher:ping","data":{}})"));
        QTRY_COMPARE(server()->pongsReceived(), 1);
    }

    void reopensADroppedConnectionUntilClosed()
    {
        QObject owner;
        int events = 0;
        int reconnected = 0;
        WebSocketHelper::listen(QStringLiteral("reloadPosTable-7"), &owner, [&](const Json &) { ++events; });
        WebSocketHelper::onReconnected(&owner, [&] { ++reconnected; });
        // Created before connecting, so that the first subscription is counted and a reopened one
        // makes 2.
        QSignalSpy subscribed(server(), &RealtimeServer::subscribed);
        connectStoreSeven();
        QTRY_COMPARE(subscribed.count(), 1);
        // Lets a callback that is already queued run, so that the zero below means it was not
        // called rather than not called yet.
        QCoreApplication::processEvents();
        QCOMPARE(reconnected, 0); // the first connection is no reconnection

        server()->dropAll();
        QTRY_COMPARE(subscribed.count(), 2);
        QTRY_COMPARE(reconnected, 1); // what was missed can be read again
        QCOMPARE(server()->subscriptions(), QStringList{siteChannel});
        // The listener was registered once, before the drop; it has to go on working over the new
        // connection.
        QCOMPARE(server()->broadcast(siteChannel, QStringLiteral("reloadPosTable-7"), {{"id", 1}}), 1);
        QTRY_COMPARE(events, 1);

        WebSocketHelper::close();
        QTRY_COMPARE(server()->clientCount(), 0);
        QTest::qWait(300); // well past the back-off
        QCOMPARE(server()->clientCount(), 0);
        QCOMPARE(subscribed.count(), 2);
    }

    void aNewConnectionClosesTheOldOne()
    {
        QObject owner;
        int events = 0;
        WebSocketHelper::listen(QStringLiteral("newMenuOrder-7"), &owner, [&](const Json &) { ++events; });
        QSignalSpy subscribed(server(), &RealtimeServer::subscribed);
        connectStoreSeven();
        // No close() in between: connect() itself has to give up the connection already open. Two
        // subscriptions in total with one client left show that it did.
        WebSocketHelper::connect(session.store(), TrustAnchor::fromSettings());
        QTRY_COMPARE(subscribed.count(), 2);
        QTRY_COMPARE(server()->clientCount(), 1);

        QCOMPARE(server()->broadcast(siteChannel, QStringLiteral("newMenuOrder-7"), {{"id", 1}}), 1);
        // With the old socket still open the same event could arrive twice.
        QTRY_COMPARE(events, 1);
    }

    // A frame for our channel and store nested 100,000 deep, with nobody
    // listening: dropped before any copy of it is made; the channel stays up.
    void deepFrameIsDropped()
    {
        connectStoreSeven();
        const QString deep = QString(100000, QLatin1Char('[')) + QString(100000, QLatin1Char(']'));
        server()->sendRaw(QStringLiteral(R"({"event":"reloadPosTable-7","channel":"pos-channel-10","data":)") + deep
                          + QStringLiteral("}"));
        // Frames on one connection are handled in order, so the pong shows that the deep frame
        // before it has been dealt with.
        server()->sendRaw(QStringLiteral(R"({"event":"pusher:ping","data":{}})"));
        QTRY_COMPARE(server()->pongsReceived(), 1);
        QVERIFY(WebSocketHelper::isConnected());
    }

    // A frame under the size cap holding an object of 110,000 members: for
    // another channel it is let go unread, for ours it is refused as too
    // many members; the window's thread keeps answering all along and the
    // events after it arrive.
    void frameOfManyMembersLeavesTheWindowAnswering_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::newRow("another channel") << QStringLiteral("pos-channel-11");
        QTest::newRow("ours") << siteChannel;
    }
    void frameOfManyMembersLeavesTheWindowAnswering()
    {
        QFETCH(QString, channel);
        QObject owner;
        QList<Json> events;
        WebSocketHelper::listen(QStringLiteral("reloadPosTable-7"), &owner, [&](const Json &e) { events << e; });
        connectStoreSeven();
        QString members;
        const QString digits = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
        // Each key is i written as three base-62 digits, lowest first, which keeps all 110,000
        // keys distinct (62 * 62 = 3844, and 109999 / 3844 is 28). For i = 4000 the digits are 32,
        // 2 and 1, giving "w21". At 8 characters a member the object comes to about 880,000
        // characters.
        for (int i = 0; i < 110000; ++i)
            members += (i ? QStringLiteral(",\"") : QStringLiteral("\"")) + digits[i % 62] + digits[(i / 62) % 62]
                + digits[i / 3844] + QStringLiteral("\":0");
        // The event and channel last, behind the body.
        const QString frame = QStringLiteral("{\"data\":{") + members
            + QStringLiteral("},\"event\":\"reloadPosTable-7\",\"channel\":\"") + channel + QStringLiteral("\"}");
        // Over the size cap the connection would be closed for that reason, and the test would say
        // nothing about the number of members. The text is ASCII, so characters equal bytes.
        QVERIFY(frame.size() < AppSettings::current().maxRealtimeFrameBytes);
        UiWatch watch;
        server()->sendRaw(frame);
        server()->sendRaw(eventFrame("reloadPosTable-7", "pos-channel-10"));
        watch.restart(); // the server's sending (on this thread) is not the program's
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 1, 60000);
        qInfo() << "latest tick" << watch.latestTickMs() << "ms, CPU" << watch.latestTickCpuMs() << "ms";
        // The limit is on CPU time; elapsed time, which also grows when other processes keep the
        // machine busy, is only logged.
        QVERIFY2(watch.latestTickCpuMs() < 500, qPrintable(QString::number(watch.latestTickCpuMs())));
        QCOMPARE(WebSocketHelper::payloadOf(events[0]), std::optional<Json>(Json{{"id", 1}}));
        QVERIFY(WebSocketHelper::isConnected());
    }

    // A frame over the cap closes the connection before it is kept; the
    // channel comes back and later events arrive.
    void oversizedFrameIsRefused()
    {
        // A cap of 65,536 bytes, set before connecting; the 256 KiB pad sent below is four times
        // that.
        qputenv("ZORVI_MAX_REALTIME_FRAME_BYTES", QByteArray::number(64 * 1024));
        AppSettings::reload();
        QObject owner;
        QList<Json> events;
        WebSocketHelper::listen(QStringLiteral("reloadPosTable-7"), &owner, [&](const Json &e) { events << e; });
        QSignalSpy subscribed(server(), &RealtimeServer::subscribed);
        connectStoreSeven();
        QCOMPARE(server()->broadcast(siteChannel, QStringLiteral("reloadPosTable-7"),
                                     {{"pad", std::string(256 * 1024, 'x')}}),
                 1);
        QTRY_COMPARE(subscribed.count(), 2); // dropped and reopened
        QCOMPARE(server()->broadcast(siteChannel, QStringLiteral("reloadPosTable-7"), {{"id", 2}}), 1);
        QTRY_COMPARE(events.size(), 1);
        // The single event received is the one with id 2, so the oversized one was not delivered
        // late either.
        QCOMPARE(WebSocketHelper::payloadOf(events[0])->value("id", 0), 2);
        // Environment and settings belong to the whole process, so the small cap has to go before
        // the next test runs.
        qunsetenv("ZORVI_MAX_REALTIME_FRAME_BYTES");
        AppSettings::reload();
    }

    // A server that accepts and drops at once: each reopen waits longer, up
    // to the cap, with jitter; it was once a second forever.
    void backsOffWhenTheServerAcceptsAndDrops()
    {
        // connectStoreSeven() is no use here: it waits for a subscription, and the server drops
        // each connection first.
        storeSession(10, 7);
        server()->setDropOnConnect(true);
        WebSocketHelper::connect(session.store(), TrustAnchor::fromSettings());
        QTRY_VERIFY(WebSocketHelper::failedAttempts() >= 5);
        QTRY_VERIFY(server()->connectionsAccepted() >= 5);
        // The fifth delay is past the cap of 200 ms: drawn from 100..200 ms.
        QVERIFY(WebSocketHelper::lastReopenDelay() >= 100ms);
        QVERIFY(WebSocketHelper::lastReopenDelay() <= 200ms);
        server()->setDropOnConnect(false);
        // Nobody calls connect() again; the pending reopen has to find the server usable by
        // itself.
        QTRY_COMPARE(server()->subscriptions(), QStringList{siteChannel});
    }

    void refusesAServerWithAForeignCertificate()
    {
        BackOffice foreign;
        const QString dir = qEnvironmentVariable("ZORVI_TEST_DATA") + QStringLiteral("/foreign/");
        foreign.setCertificateFiles(dir + "server.pem", dir + "server.key");
        QVERIFY(foreign.start(0, 0));
        // Only the port is redirected. The trust settings stay as they were, so the certificate is
        // what the connection fails on.
        qputenv("ZORVI_REALTIME_PORT", QByteArray::number(foreign.realtime()->port()));
        AppSettings::reload();
        storeSession(10, 7);

        WebSocketHelper::connect(session.store(), TrustAnchor::fromSettings());
        QTRY_VERIFY(WebSocketHelper::failedAttempts() >= 2); // refused, and refused again on the retry
        QVERIFY(!WebSocketHelper::isConnected());
        QCOMPARE(foreign.realtime()->clientCount(), 0);
        // The refusal comes during the TLS handshake, before any subscription frame could be sent.
        QVERIFY(foreign.realtime()->subscriptions().isEmpty());
        // Stops the retries while the foreign server, a local of this function, still exists.
        WebSocketHelper::close();
    }
};

QTEST_MAIN(TestWebSocketHelper)
#include "tst_web_socket_helper.moc"
