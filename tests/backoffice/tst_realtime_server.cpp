#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTest>
#include <QWebSocket>

#include "core/network/api_service.h"
#include "realtime_server.h"
#include "test_support.h"

// The fake back office's realtime server speaks enough of the Pusher
// protocol for the client: greeting, subscription, ping/pong, broadcasts.
class TestRealtimeServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void greetsSubscribesAnswersPingAndBroadcasts()
    {
        BackOfficeFixture bo(0);
        RealtimeServer *rt = bo->realtime();
        QVERIFY(rt);

        QWebSocket socket;
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates(TrustAnchor::fromSettings().certificates());
        socket.setSslConfiguration(ssl);
        QStringList frames;
        connect(&socket, &QWebSocket::textMessageReceived, this, [&](const QString &t) { frames << t; });
        socket.open(QUrl(QStringLiteral("wss://127.0.0.1:%1/app/ZORVI_DEMO_KEY_01").arg(rt->port())));
        QTRY_VERIFY(frames.size() == 1);
        QVERIFY(frames[0].contains(QLatin1String("pusher:connection_established")));

        socket.sendTextMessage(QStringLiteral(R"({"event":"pusher:subscribe","data":{"channel": "pos-channel-10"}})"));
        QTRY_VERIFY(frames.size() == 2);
        QVERIFY(frames[1].contains(QLatin1String("subscription_succeeded")));
        QCOMPARE(rt->subscriptions(), QStringList{QStringLiteral("pos-channel-10")});

        socket.sendTextMessage(QStringLiteral(R"({"event":"pusher:ping","data":{}})"));
        QTRY_VERIFY(frames.size() == 3);
        QVERIFY(frames[2].contains(QLatin1String("pusher:pong")));

        QCOMPARE(rt->broadcast(QStringLiteral("pos-channel-11"), QStringLiteral("reloadPosTable-7"), {{"id", 1}}), 0);
        QCOMPARE(rt->broadcast(QStringLiteral("pos-channel-10"), QStringLiteral("reloadPosTable-7"), {{"id", 1}}), 1);
        QTRY_VERIFY(frames.size() == 4);
        const auto frame = nlohmann::ordered_json::parse(frames[3].toStdString());
        QCOMPARE(frame["event"].get<std::string>(), std::string("reloadPosTable-7"));
        const auto data = nlohmann::ordered_json::parse(frame["data"].get<std::string>());
        QCOMPARE(data["data"]["id"].get<int>(), 1);
    }
};

QTEST_MAIN(TestRealtimeServer)
#include "tst_realtime_server.moc"
