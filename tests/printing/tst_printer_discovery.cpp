/*
 * Tests the search for network printers, from an address to its subnet, to probes of the subnet's
 * hosts, to printer objects. The higher-level calls take their subnet from the address callback in
 * the scan options, while two cases drive the scanner directly to count its signals. Scans run
 * asynchronously, so results are awaited or spied on while the event loop runs.
 */
#include <QElapsedTimer>
#include <QSignalSpy>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QTest>

#include "loopback_printer.h"
#include "printer_link/network_discovery.h"
#include "printer_link/network_printer_manager.h"
#include "test_support.h"

// Every scan here stays on 127.0.0.x: the listeners are loopback printers on
// a free port, and the machine's address is handed in.
class TestPrinterDiscovery : public QObject
{
    Q_OBJECT

    static NetworkScanOptions loopbackScan(quint16 port, const QString &ownAddress = QStringLiteral("127.0.0.200"))
    {
        NetworkScanOptions options;
        options.port = port;
        options.maxParallel = 16;
        options.timeoutMs = 3000;
        // Captured by value because the callback runs after this function has returned, when a
        // reference would dangle.
        options.localAddress = [ownAddress] { return ownAddress; };
        return options;
    }

private Q_SLOTS:
    void subnetOf_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("subnet"); // empty: no subnet
        QTest::newRow("IPv4") << "192.168.1.23" << "192.168.1";
        QTest::newRow("loopback") << "127.0.0.200" << "127.0.0";
        QTest::newRow("IPv6") << "fe80::1" << "";
        QTest::newRow("no dot") << "printer" << "";
        // Cutting at the last dot would give 10.0.0 here, so this row requires the whole text to
        // be an address.
        QTest::newRow("not an address") << "10.0.0.1; rm -rf /" << "";
        QTest::newRow("empty") << "" << "";
    }
    void subnetOf()
    {
        QFETCH(QString, address);
        QFETCH(QString, subnet);
        // Without the leading :: the name would resolve to this test slot. A missing subnet
        // becomes the empty string used in the table.
        QCOMPARE(::subnetOf(address).value_or(QString()), subnet);
    }

    // Hosts 1 to 254 of the subnet are probed; those that accept are found.
    void scanFindsLoopbackPrinters()
    {
        LoopbackPrinter first(QStringLiteral("127.0.0.1"), portQuietOnLoopbackSubnet());
        LoopbackPrinter second(QStringLiteral("127.0.0.9"), first.port());
        LoopbackPrinter otherPort(QStringLiteral("127.0.0.5")); // listening, but not on the scanned port

        QStringList found = await(findNetworkPrinter(loopbackScan(first.port())));
        // Hosts are found in whatever order their connections complete, so the list is sorted
        // before comparing.
        found.sort();
        QCOMPARE(found, (QStringList{"127.0.0.1", "127.0.0.9"}));
        // The listener learns of the close through the event loop, possibly after the scan has
        // ended, hence the retry. The second scan below probes this host again, so the count is
        // checked first.
        QTRY_COMPARE(first.closed, 1); // the probe closes its connection at once

        const QList<POSPrinterPtr> printers = await(NetworkPrinterManager::discover(loopbackScan(first.port())));
        QCOMPARE(printers.size(), 2);
        for (const POSPrinterPtr &printer : printers) {
            QCOMPARE(printer->kind(), POSPrinter::Kind::network);
            QVERIFY(found.contains(*printer->address));
            QCOMPARE(printer->id, printer->address);
            QCOMPARE(printer->name, printer->address);
            // The scanned port is not recorded in the printer; only its address is, which also
            // serves as id and name.
            QVERIFY(!printer->port);
        }
    }

    // Each host answers once; a closed port is reported as no printer.
    void scannerReportsEveryAnswer()
    {
        LoopbackPrinter device(QStringLiteral("127.0.0.3"), portQuietOnLoopbackSubnet());
        SubnetScanner *scanner = SubnetScanner::discover2(QStringLiteral("127.0.0"), loopbackScan(device.port()));
        // The spies are attached after the scan has been set going, so no event loop may run in
        // between: an earlier answer would be missing from the 254.
        QSignalSpy answers(scanner, &SubnetScanner::addressFound);
        QSignalSpy finished(scanner, &SubnetScanner::finished);
        QVERIFY(finished.wait(20000));
        QCOMPARE(answers.size(), 254);
        QStringList present;
        for (const auto &args : answers) {
            const auto address = args.at(0).value<NetworkAddress>();
            if (address.exists)
                present << address.ip;
        }
        QCOMPARE(present, QStringList{"127.0.0.3"});

        const quint16 nothing = portQuietOnLoopbackSubnet();
        QCOMPARE(await(findNetworkPrinter(loopbackScan(nothing))), QStringList());
    }

    // A host that never answers holds its slot only until the time-out.
    void silentHostTimesOut()
    {
        // A listener that never accepts, with its queue already full: the
        // system drops further connection attempts without an answer.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still zero here, so the system picks a free one, which getsockname reads
        // back.
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        QCOMPARE(::listen(fd, 0), 0);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
        const quint16 port = ntohs(addr.sin_port);
        std::vector<std::unique_ptr<QTcpSocket>> queued;
        for (int i = 0; i < 3; ++i) {
            queued.push_back(std::make_unique<QTcpSocket>());
            queued.back()->connectToHost(QStringLiteral("127.0.0.1"), port);
        }
        // connectToHost only begins connecting; this wait runs the event loop so the three
        // attempts can fill the queue before the scan.
        QTest::qWait(200);

        NetworkScanOptions options = loopbackScan(port);
        options.timeoutMs = 300;
        SubnetScanner *scanner = SubnetScanner::scan({QStringLiteral("127.0.0.1")}, options);
        QSignalSpy answers(scanner, &SubnetScanner::addressFound);
        QSignalSpy finished(scanner, &SubnetScanner::finished);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(finished.wait(5000));
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        // A time-out emits no addressFound, unlike a refused connection, which is reported with
        // exists false.
        QCOMPARE(answers.size(), 0);
        queued.clear();
        ::close(fd);
    }

    void scanNeedsAnIPv4Address()
    {
        // An unusable own address arrives as an exception through await, distinct from the empty
        // list of a scan that found nothing.
        QVERIFY_THROWS_EXCEPTION(PrinterDiscoveryError, await(findNetworkPrinter(loopbackScan(9100, "::1"))));
        QVERIFY_THROWS_EXCEPTION(PrinterDiscoveryError, await(findNetworkPrinter(loopbackScan(9100, ""))));
    }
};

QTEST_MAIN(TestPrinterDiscovery)
#include "tst_printer_discovery.moc"
