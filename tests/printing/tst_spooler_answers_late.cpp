// The spooler may answer a printer lookup after the program has handled its
// last event: the printers screen was closed, the till closed, and the
// lookup was still out. Its answer then has nobody to go to; the program
// must still end, at once and without a crash. The program runs as a child
// whose spooler is this test: it answers only once the child is closing.
#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "base/future_anchor.h"
#include "printer_link/usb_printer_manager.h"

static const char *const kChildArg = "--lookup-left-out";

// Child: asks the spooler for its printers and ends while the answer is out.
// What happens to the lookup is said on the output; the handler for a lookup
// that was dropped posts an event, as the program's own handlers of dropped
// work do (a queued sale's notice, the sync's dialog).
static int leaveALookupOut(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    USBPrinterManager::discover()
        .then(futureAnchor(), [](const QFuture<QList<POSPrinterPtr>> &) { std::puts("answered"); })
        .onCanceled(futureAnchor(), [] {
            QTimer::singleShot(0, futureAnchor(), [] {});
            std::puts("dropped");
            std::fflush(stdout);
        });
    std::puts("closing");
    std::fflush(stdout);
    return 0;
}

class TestSpoolerAnswersLate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lookupAnsweredAsTheProgramEnds()
    {
        QTemporaryDir dir;
        QLocalServer spooler;
        QVERIFY(spooler.listen(dir.filePath(QStringLiteral("cups.sock"))));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), spooler.fullServerName());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildArg)});
        QByteArray said;
        QLocalSocket *asked = nullptr;
        // The lookup has reached the spooler, and the child is past its last event.
        QVERIFY(QTest::qWaitFor([&] {
            said += child.readAllStandardOutput();
            if (!asked && spooler.hasPendingConnections())
                asked = spooler.nextPendingConnection();
            return asked && said.contains("closing");
        }, 30000));
        QCOMPARE(child.state(), QProcess::Running);
        // The spooler hangs up: the lookup ends while the child closes.
        asked->abort();
        spooler.close();
        const bool ended = child.waitForFinished(30000);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        said += child.readAllStandardOutput();
        const QByteArray errors = child.readAllStandardError();
        QVERIFY2(ended, "the program hung as it closed");
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, errors.right(3000).constData());
        QVERIFY2(said.contains("dropped"), said.constData());
        QVERIFY(!said.contains("answered"));
    }
};

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], kChildArg) == 0)
        return leaveALookupOut(argc, argv);
    QCoreApplication app(argc, argv);
    TestSpoolerAnswersLate test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_spooler_answers_late.moc"
