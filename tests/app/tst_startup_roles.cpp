#include <functional>
#include <QElapsedTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "core/utils/multi_window_service.h"

// Starts the real program in each role and looks at what it left on disk.
class TestStartupRoles : public QObject
{
    Q_OBJECT

    // Runs the program until `ms` have passed or, when given, until `done`
    // holds (waited for up to a minute: start-up is slow under sanitizers).
    static bool runsFor(const QStringList &args, const QString &dataDir, int ms,
                        const std::function<bool()> &done = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZORVI_DATA_DIR"), dataDir);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("ZORVI_POS_EXE"), args);
        if (!p.waitForStarted(5000))
            return false;
        bool stillRunning = !p.waitForFinished(ms);
        if (stillRunning && done) {
            QElapsedTimer waited;
            waited.start();
            while (!done() && p.state() == QProcess::Running && waited.elapsed() < 60000)
                p.waitForFinished(100);
            stillRunning = p.state() == QProcess::Running;
        }
        p.kill();
        p.waitForFinished(5000);
        return stillRunning;
    }

private Q_SLOTS:
    void roleComesFromTheFirstArgumentOnly_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("display");
        QTest::newRow("none") << QStringList{} << false;
        QTest::newRow("exact") << QStringList{"multi_window"} << true;
        QTest::newRow("with window arguments") << QStringList{"multi_window", "2", "{}"} << true;
        QTest::newRow("other case") << QStringList{"Multi_Window"} << false;
        QTest::newRow("later position") << QStringList{"x", "multi_window"} << false;
        QTest::newRow("prefix") << QStringList{"multi_window2"} << false;
    }
    void roleComesFromTheFirstArgumentOnly()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, display);
        QCOMPARE(MultiWindowService::decideSubWindow(args), display);
    }

    void customerDisplayOpensNoStore()
    {
        QTemporaryDir data;
        QVERIFY(runsFor({QStringLiteral("multi_window")}, data.path(), 1500));
        QVERIFY(QDir(data.path()).entryList(QDir::Files).isEmpty());
    }

    void mainWindowOpensTheStore()
    {
        QTemporaryDir data;
        const QString store = data.path() + QStringLiteral("/zorvi_store.sqlite");
        QVERIFY(runsFor({}, data.path(), 1500, [&store] { return QFileInfo::exists(store); }));
        QVERIFY(QFileInfo::exists(store));
    }

    void secondCopyOnTheSameStoreStops()
    {
        // The first copy holds the store; a second one must not run without it.
        QTemporaryDir data;
        QProcess first;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZORVI_DATA_DIR"), data.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        first.setProcessEnvironment(env);
        first.start(qEnvironmentVariable("ZORVI_POS_EXE"));
        QVERIFY(first.waitForStarted(5000));
        // The first copy has opened the store, and holds it from then on.
        QByteArray firstSaid;
        QTRY_VERIFY_WITH_TIMEOUT((firstSaid += first.readAllStandardError()).contains("local store opened"), 60000);

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(qEnvironmentVariable("ZORVI_POS_EXE"));
        QVERIFY(second.waitForStarted(5000));
        // The message box waits for the cashier; offscreen nobody answers it,
        // so the copy must still be up only because of that box, not running a window.
        // Its reason reaches the console first (slow under sanitizers and load: wait for it).
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += second.readAllStandardError()).contains("the local store is held by another copy of the program"),
                                 60000);
        second.kill();
        second.waitForFinished(5000);
        first.kill();
        first.waitForFinished(5000);
    }
};

QTEST_MAIN(TestStartupRoles)
#include "tst_startup_roles.moc"
