/*
 * Runs the desktop notification client against a private message bus, so the cases need no desktop
 * session. initTestCase starts the daemon as a child process and keeps its address, and connect
 * opens named connections to it, one for the fake service and one for the client. The fake records
 * calls, and the cases compare these records with the ids the client reports. Two cases go through
 * the shared DesktopNotifications instance and two build their own, so what the shared one was
 * last initialised with carries over from case to case.
 */
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTest>
#include <memory>

#include "core/utils/desktop_notifications.h"
#include "test_support.h"
#include "core/session/session.h"
#include "ui/helper/app_tables_feedback.h"
#include "ui/helper/app_toast.h"

// A notification service of our own on a private bus: it records what it
// is asked to show and to remove.
class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One Notify call, in order of arrival. The icon, actions, hints and timeout are not kept, so
    // no case can check them.
    struct Shown
    {
        QString app, summary, body;
    };
    QList<Shown> shown;
    QList<uint> closed;
    // Raised before it is returned: the first notification gets 42, the second 43. A new fake
    // starts over at 41.
    uint nextId = 41;
    // Must be set before the client initialises, as bodyIsMarkup is expected to follow the
    // "body-markup" entry.
    QStringList capabilities{QStringLiteral("body"), QStringLiteral("body-markup")};

public Q_SLOTS:
    // Unnamed parameters must stay: QtDBus matches an incoming call to a slot by its argument
    // types.
    uint Notify(const QString &app, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &, int)
    {
        shown << Shown{app, summary, body};
        return ++nextId;
    }
    void CloseNotification(uint id) { closed << id; }
    QStringList GetCapabilities() { return capabilities; }
    // QtDBus sends the return value first and then the non-const reference parameters, so one
    // reply carries four strings.
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        vendor = "test";
        version = "1";
        specVersion = "1.2";
        return "fake";
    }
};

class TestFeedbackNotifications : public QObject
{
    Q_OBJECT
    QProcess bus;
    QString address;
    Session session; // the test's own (unset)

    // A name already in use gives back the existing connection, so later cases and loop passes
    // share "server" and "client". Within this class the method also hides QObject::connect.
    QDBusConnection connect(const QString &name) { return QDBusConnection::connectToBus(address, name); }

private Q_SLOTS:
    void initTestCase()
    {
        // With --nofork the daemon stays the process that QProcess tracks, so terminate() reaches
        // it. The address is printed on standard output, where readLine picks it up.
        bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        QVERIFY(bus.waitForStarted());
        // Waits for a whole line, as a partly read address would be useless.
        QVERIFY(QTest::qWaitFor([this] { return bus.canReadLine(); }, 10000));
        address = QString::fromUtf8(bus.readLine()).trimmed();
        QVERIFY(!address.isEmpty());
    }
    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus("client");
        QDBusConnection::disconnectFromBus("server");
        QDBusConnection::disconnectFromBus("absent");
        bus.terminate();
        bus.waitForFinished(5000);
    }

    void withoutASessionBusNothingIsShown()
    {
        // The tests run with the session bus disabled, as on a machine without one.
        auto &notifications = DesktopNotifications::instance();
        QVERIFY(!await(notifications.initialize("Zorvi POS", "Zorvi POS", "zorvi")));
        QVERIFY(!notifications.isAvailable());
        QFuture<void> shown = AppToast::notification("Table 3", QStringLiteral("time is up"));
        QVERIFY(shown.isFinished());
        QVERIFY(notifications.shownIds().isEmpty());
    }

    void notAskedToInitialiseNothingIsShown()
    {
        DesktopNotifications notifications;
        QFuture<void> shown = notifications.show("Table 3", "");
        QVERIFY(shown.isFinished());
    }

    void busWithoutServiceCountsAsUnavailable()
    {
        DesktopNotifications notifications;
        // The bus works here, but nothing owns the service name: the cases that register it come
        // later and release it when done.
        QVERIFY(!await(notifications.initialize("Zorvi POS", "Zorvi POS", "zorvi", connect("absent"))));
        await(notifications.show("Table 3", ""));
        QVERIFY(notifications.shownIds().isEmpty());
    }

    void secondNotificationRemovesTheFirst()
    {
        FakeNotificationServer server;
        QDBusConnection serverBus = connect("server");
        QVERIFY(serverBus.isConnected());
        QVERIFY(serverBus.registerService(DesktopNotifications::serviceName));
        // ExportAllSlots publishes the slots under the interface name given in Q_CLASSINFO.
        QVERIFY(serverBus.registerObject(DesktopNotifications::objectPath, &server, QDBusConnection::ExportAllSlots));

        DesktopNotifications notifications;
        // Asked before the service has answered: it waits for the answer.
        QFuture<bool> ready = notifications.initialize("Zorvi POS", "Zorvi POS", "zorvi", connect("client"));
        QFuture<void> first = notifications.show("Table 3", "");
        // Client and fake live in the same thread, so the fake's slots run only while events are
        // being processed.
        QVERIFY(await(ready));
        await(first);
        QCOMPARE(server.shown.size(), 1);
        QCOMPARE(server.shown[0].app, QStringLiteral("Zorvi POS"));
        QCOMPARE(server.shown[0].summary, QStringLiteral("Table 3"));
        QCOMPARE(server.shown[0].body, QString()); // no subtitle: the title alone
        QCOMPARE(notifications.shownIds(), QList<uint>{42});

        await(notifications.show("Waiter call", "Table 5"));
        QCOMPARE(server.closed, QList<uint>{42}); // removed before the new one
        QCOMPARE(server.shown.size(), 2);
        QCOMPARE(server.shown[1].summary, QStringLiteral("Waiter call"));
        QCOMPARE(server.shown[1].body, QStringLiteral("Table 5"));
        QCOMPARE(notifications.shownIds(), QList<uint>{43});
        // The "server" connection outlives this case, and a path still occupied would make the
        // next registerObject fail.
        serverBus.unregisterObject(DesktopNotifications::objectPath);
        serverBus.unregisterService(DesktopNotifications::serviceName);
    }

    // A waiter's call carries texts from outside: a service that reads the
    // body as markup gets them escaped (no link, no picture of a local
    // file); one that shows plain text gets them as written.
    void waiterCallTextsArriveAsWritten()
    {
        const QString note = QStringLiteral("<a href=\"file:///etc/passwd\">bill</a> <img src=\"file:///tmp/x.png\"/> & <b>now</b>");
        const QString escaped = QStringLiteral(
            "&lt;a href=&quot;file:///etc/passwd&quot;&gt;bill&lt;/a&gt; &lt;img src=&quot;file:///tmp/x.png&quot;/&gt; "
            "&amp; &lt;b&gt;now&lt;/b&gt;");
        for (const bool markup : {true, false}) {
            FakeNotificationServer server;
            if (!markup)
                server.capabilities = {QStringLiteral("body")};
            QDBusConnection serverBus = connect("server");
            QVERIFY(serverBus.registerService(DesktopNotifications::serviceName));
            QVERIFY(serverBus.registerObject(DesktopNotifications::objectPath, &server, QDBusConnection::ExportAllSlots));
            // The program's own instance, as the restaurant's feedback reaches it.
            auto &notifications = DesktopNotifications::instance();
            QVERIFY(await(notifications.initialize("Zorvi POS", "Zorvi POS", "zorvi", connect("client"))));
            // The same instance is initialised again on the second pass, so this must turn from
            // true to false and not keep the earlier answer.
            QCOMPARE(notifications.bodyIsMarkup(), markup);
            AppTablesFeedback(session)
                .notification(QStringLiteral("Waiter requests"), QStringLiteral("Note: ") + note);
            // The feedback call gives no future to wait on here, so the arrival is polled for.
            QTRY_COMPARE(server.shown.size(), 1);
            QCOMPARE(server.shown[0].body, QStringLiteral("Note: ") + (markup ? escaped : note));
            serverBus.unregisterObject(DesktopNotifications::objectPath);
            serverBus.unregisterService(DesktopNotifications::serviceName);
        }
    }
};

QTEST_MAIN(TestFeedbackNotifications)
#include "tst_feedback_notifications.moc"
