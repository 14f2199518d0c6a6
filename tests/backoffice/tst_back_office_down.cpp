#include <QSslSocket>
#include <QTcpSocket>
#include <QTest>

#include "back_office.h"

// The fake back office goes down and comes back under tests that are still
// talking to it; going down must not leave anything behind that fires later.
class TestBackOfficeDown : public QObject
{
    Q_OBJECT
private:
    static int unfinishedHandshakes(const BackOffice &bo)
    {
        int n = 0;
        for (QTcpServer *server : bo.servers())
            n += int(server->findChildren<QSslSocket *>(Qt::FindDirectChildrenOnly).size());
        return n;
    }

private Q_SLOTS:
    // A client that connected but never finished its TLS handshake: the
    // server's handshake timer used to fire after the port was closed and
    // crash the test process, about five seconds after going down.
    void goingDownMidHandshakeLeavesNoTimerBehind()
    {
        BackOffice bo;
        QVERIFY(bo.start(0, -1));
        QTcpSocket silent;
        silent.connectToHost(QHostAddress::LocalHost, bo.port());
        QVERIFY(silent.waitForConnected(5000));
        QTRY_COMPARE_WITH_TIMEOUT(unfinishedHandshakes(bo), 1, 10000);

        bo.goDown();
        QCOMPARE(unfinishedHandshakes(bo), 0);
        QTest::qWait(6000); // past the server's 5 s handshake time-out
        QVERIFY(bo.comeBack());

        // The port serves again.
        QSslSocket client;
        client.setPeerVerifyMode(QSslSocket::VerifyNone);
        client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), bo.port());
        // (No blocking wait: the server answers on this thread.)
        QTRY_VERIFY_WITH_TIMEOUT(client.isEncrypted(), 10000);
    }
};

QTEST_MAIN(TestBackOfficeDown)
#include "tst_back_office_down.moc"
