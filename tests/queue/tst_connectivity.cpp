// The connectivity monitor: the machine's current state is its first event,
// changes reach isOnline at once, the online sound marks each return online.
#include <QCoreApplication>
#include <QNetworkInformation>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <cstdio>
#include <cstring>

#include "core/network/my_connectivity.h"
#include "base/app_settings.h"
#include "test_support.h"

using Kind = MyConnectivity::Kind;

static const char *const kReportArg = "--report-connectivity";

// Child process: starts the monitor and prints its first event and isOnline.
static int reportConnectivity(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QSignalSpy events(&connectivity(), &MyConnectivity::myStream);
    await(connectivity().initialise());
    if (events.count() != 1)
        return 2;
    std::printf("%s %d\n", qPrintable(events[0][0].toString()), int(connectivity().isOnline()));
    return 0;
}

class TestConnectivity : public QObject
{
    Q_OBJECT
    QStringList sounds;

    // Offline, with the event of that change already delivered.
    static void goOffline()
    {
        if (!connectivity().isOnline())
            return;
        QSignalSpy settle(&connectivity(), &MyConnectivity::myStream);
        connectivity().handleChange(Kind::None);
        QVERIFY(settle.wait(15000));
    }
    static void useProbeHost(const char *host)
    {
        qputenv("ZORVI_PROBE_HOST", host);
        AppSettings::reload();
    }

private Q_SLOTS:
    void initTestCase()
    {
        MyConnectivity::setSoundSink([this](const QString &asset) { sounds << asset; });
        useProbeHost("localhost");
    }
    void cleanupTestCase() { MyConnectivity::setSoundSink({}); }

    // Runs first: the monitor has not been started yet.
    void firstEventIsTheCurrentState()
    {
        QVERIFY(!connectivity().isOnline()); // nothing known before start-up
        QSignalSpy events(&connectivity(), &MyConnectivity::myStream);
        await(connectivity().initialise());
        QCOMPARE(events.count(), 1);
        QCOMPARE(events[0][0].toString(), connectivity().sourceName());
        QCOMPARE(events[0][1].toBool(), true); // the probe host resolves
        const auto *platform = QNetworkInformation::instance();
        const bool connected = !platform
            || platform->reachability() != QNetworkInformation::Reachability::Disconnected;
        // Online from start-up on a connected machine, without waiting for a change.
        QCOMPARE(connectivity().isOnline(), connected);
        QCOMPARE(connectivity().property("source").toString(), connectivity().sourceName());
        QVERIFY(sounds.isEmpty()); // the start-up sound is not cut off
        await(connectivity().initialise());
        QCOMPARE(events.count(), 1);
    }

    void changesReachIsOnlineAtOnce()
    {
        goOffline();
        QSignalSpy events(&connectivity(), &MyConnectivity::myStream);
        sounds.clear();

        connectivity().handleChange(Kind::Ethernet);
        QVERIFY(connectivity().isOnline()); // before the probe has answered
        QCOMPARE(sounds, QStringList{MyConnectivity::onlineSound});
        QVERIFY(events.wait(5000));
        QCOMPARE(events.last(), (QVariantList{QStringLiteral("ethernet"), true}));

        connectivity().handleChange(Kind::Wifi); // still online: no second sound
        QVERIFY(events.wait(5000));
        QCOMPARE(events.last(), (QVariantList{QStringLiteral("wifi"), true}));

        connectivity().handleChange(Kind::None);
        QVERIFY(!connectivity().isOnline());
        QVERIFY(events.wait(5000));
        QCOMPARE(events.last()[0].toString(), QStringLiteral("none"));

        connectivity().handleChange(Kind::None); // no change, no event
        QTest::qWait(100);
        QCOMPARE(events.count(), 3);
        connectivity().handleChange(Kind::Mobile);
        QCOMPARE(sounds.size(), 2); // back online: the sound again
    }

    // An adapter up without a name service: online, but the event says false.
    void unreachableNameServiceStillOnline()
    {
        goOffline();
        useProbeHost("probe.zorvi.invalid");
        QSignalSpy events(&connectivity(), &MyConnectivity::myStream);
        connectivity().handleChange(Kind::Ethernet);
        QVERIFY(connectivity().isOnline());
        QVERIFY(events.wait(15000));
        QCOMPARE(events.last(), (QVariantList{QStringLiteral("ethernet"), false}));
        useProbeHost("localhost");
    }

    // A process in a network namespace of its own (only a loopback) is offline
    // from its first event.
    void offlineInsideNetworkNamespace()
    {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty())
            QSKIP("unshare is not installed");
        QProcess child;
        child.start(unshare, {QStringLiteral("-n"), QCoreApplication::applicationFilePath(), QString::fromLatin1(kReportArg)});
        QVERIFY(child.waitForFinished(30000));
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
        if (child.exitCode() != 0 && out.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no network namespace here: ")
                             + QString::fromLocal8Bit(child.readAllStandardError()).trimmed()));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(out, QStringLiteral("none 0"));
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kReportArg) == 0)
        return reportConnectivity(argc, argv);
    QCoreApplication app(argc, argv);
    TestConnectivity test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_connectivity.moc"
