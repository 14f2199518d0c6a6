/*
 * Exercises the network receipt printing path end to end against a printer simulated on 127.0.0.1.
 * Jobs take two routes: a finished byte stream goes through NetworkPrinterManager::writeBytes,
 * while NetworkPrinterClient sends a ticket command by command. What the device received is
 * compared raw and, where the content matters, decoded back into commands and a picture by
 * decodeEscPos. Outcomes arrive as futures, resolved with await, and carry ConnectionResponse
 * codes: 1 for success, 2 for a failed connection, 7 for a job that was not printed. The device
 * works through the same event loop, so its counters are waited for, not read at once.
 */
#include <QBuffer>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include "printing/capability_profile.h"
#include "printing/esc_printer_service.h"
#include "printing/network_printer_client.h"
#include "escpos_test_decoder.h"
#include "loopback_printer.h"
#include "printer_link/int_parsing.h"
#include "printer_link/network_printer_manager.h"
#include "socket_deletion_watch.h"
#include "store_fixture.h"
#include "test_support.h"

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// The port is overwritten even when none is given, so nothing fromScan may have set survives, and
// the manager then picks its own default.
POSPrinterPtr printerAt(const QString &address, std::optional<int> port = std::nullopt)
{
    auto printer = NetWorkPrinter::fromScan(address);
    printer->port = port;
    return printer;
}

// A receipt-sized picture of pure black and white dots.
QImage noiseImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // The fixed seed gives the same picture on every run, so a failure can be repeated. A pixel is
    // black when the two low random bits are both 0, which is about one in four.
    QRandomGenerator random(42);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, (random.generate() & 3) == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

} // namespace

class TestNetworkPrinter : public QObject, StoreFixture
{
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    void initTestCase()
    {
        // The data directory is redirected before the store opens, so the run works in the
        // temporary folder.
        useFreshDataDir(dir.path());
        QVERIFY(store.init(dir.filePath(QStringLiteral("store.sqlite"))));
    }
    // The store is closed here because the QTemporaryDir member deletes the folder, database file
    // included, when the test object is destroyed.
    void cleanupTestCase() { store.close(); }

    void chunkBy_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("chunks");
        // Empty input still yields one chunk, an empty one, and not an empty list.
        QTest::newRow("empty") << 0 << QList<int>{0};
        QTest::newRow("one byte") << 1 << QList<int>{1};
        QTest::newRow("exactly 1250") << 1250 << QList<int>{1250};
        QTest::newRow("1251") << 1251 << QList<int>{1250, 1};
        // An exact multiple of 1250 must not leave an empty chunk at the end.
        QTest::newRow("2500") << 2500 << QList<int>{1250, 1250};
        QTest::newRow("3751") << 3751 << QList<int>{1250, 1250, 1250, 1};
    }
    void chunkBy()
    {
        QFETCH(int, size);
        QFETCH(QList<int>, chunks);
        // The pattern i * 7, cut to a byte, repeats only every 256 bytes, and 1250 is no multiple
        // of 256. The second chunk therefore starts with 8750 mod 256 = 46 where the first starts
        // with 0, and swapped or repeated chunks make the join below differ.
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7);
        const QList<QByteArray> got = IntParsing::chunkBy(bytes);
        QList<int> sizes;
        for (const QByteArray &chunk : got)
            sizes << int(chunk.size());
        QCOMPARE(sizes, chunks);
        QCOMPARE(got.join(), bytes);
    }

    void manualEntries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("port"); // -1: none
        QTest::addColumn<int>("managerPort");
        QTest::newRow("address and port") << "10.0.0.5:9101" << "10.0.0.5:9101" << 9101 << 9101;
        QTest::newRow("address only") << "10.0.0.5" << "10.0.0.5" << -1 << 9100;
        // Text after the colon that is no number leaves the port unset instead of failing the
        // entry. The name keeps what was typed, while address and id use only the part before the
        // colon.
        QTest::newRow("port not a number") << "10.0.0.5:abc" << "10.0.0.5:abc" << -1 << 9100;
        QTest::newRow("empty port") << "10.0.0.5:" << "10.0.0.5:" << -1 << 9100;
    }
    void manualEntries()
    {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QFETCH(int, port);
        QFETCH(int, managerPort);
        const auto printer = NetWorkPrinter::fromManualEntry(entry);
        QCOMPARE(printer->address, QStringLiteral("10.0.0.5"));
        QCOMPARE(printer->id, QStringLiteral("added-10.0.0.5"));
        QCOMPARE(printer->name, name);
        QCOMPARE(printer->port.value_or(-1), port);
        // Without a port of its own, the printer is reached on the manager's default, 9100.
        QCOMPARE(NetworkPrinterManager(printer).port(), managerPort);
        QCOMPARE(NetworkPrinterManager(printer, 4000).port(), 4000); // a given port wins
    }

    // A real receipt stream crosses the connection byte for byte in many
    // chunks, and the printer's picture equals the source, dot for dot.
    void receiptReachesPrinterExactly()
    {
        LoopbackPrinter device;
        const QImage source = noiseImage(576, 700);
        const QByteArray bytes = await(ESCPrinterService(pngBytes(source)).getBytes(PrinterPaper::mm80));
        // Guards the premise of the test. The raster alone is 576 / 8 = 72 bytes a row, times 700
        // rows = 50400 bytes, or more than 40 chunks of 1250.
        QVERIFY(bytes.size() > 20 * IntParsing::chunkSize);

        NetworkPrinterManager manager(printerAt(QStringLiteral("127.0.0.1"), device.port()));
        // No connect() comes first: writeBytes opens the connection itself, and the true argument
        // makes it close again after the job, which the next check relies on.
        QCOMPARE(await(manager.writeBytes(bytes, true)).code(), 1);
        QVERIFY(!manager.isConnected());
        QVERIFY(QTest::qWaitFor([&] { return device.closed == 1; }, 5000));
        // Sizes are compared first, so lost or doubled bytes show up as two numbers.
        QCOMPARE(device.received.size(), bytes.size());
        QVERIFY(device.received == bytes);

        const DecodedPrint print = decodeEscPos(device.received);
        QVERIFY2(print.error.isEmpty(), qPrintable(print.error));
        // This stream has no "init" in front, unlike the client's, and the whole picture travels
        // as a single raster command.
        QCOMPARE(print.commands.mid(0, 3), (QStringList{"align 1", "kanji off", "raster 576x700"}));
        QCOMPARE(print.commands.mid(3),
                 (QStringList{"feed 2", "LF", "LF", "LF", "LF", "LF", "cut full"}));
        QCOMPARE(print.image, thresholded(source));
    }

    // Writes on one connection follow each other; closing waits for the last.
    void consecutiveWritesShareTheConnection()
    {
        LoopbackPrinter device;
        NetworkPrinterManager manager(printerAt(QStringLiteral("127.0.0.1"), device.port()));
        QCOMPARE(await(manager.connect()), ConnectionResponse(ConnectionResponse::success));
        QVERIFY(manager.isConnected());
        QCOMPARE(await(manager.writeBytes("first ")).code(), 1);
        // 5000 bytes make four chunks, which must all follow "first " on the connection that is
        // already open.
        QCOMPARE(await(manager.writeBytes(QByteArray(5000, 'x'))).code(), 1);
        QCOMPARE(await(manager.disconnect()).code(), 1);
        QVERIFY(QTest::qWaitFor([&] { return device.closed == 1; }, 5000));
        QCOMPARE(device.connections, 1);
        QCOMPARE(device.received, "first " + QByteArray(5000, 'x'));
    }

    // A printer that hung up is connected again by the next write.
    void reconnectsAfterPrinterHangsUp()
    {
        LoopbackPrinter device;
        NetworkPrinterManager manager(printerAt(QStringLiteral("127.0.0.1"), device.port()));
        QCOMPARE(await(manager.writeBytes("one")).code(), 1);
        QVERIFY(device.waitForBytes(3));
        device.hangUp();
        // The manager learns of the hang-up only while events are processed. Writing before that
        // could send "two" into the old connection.
        QVERIFY(QTest::qWaitFor([&] { return !manager.isConnected(); }, 5000));
        QCOMPARE(await(manager.writeBytes("two", true)).code(), 1);
        QVERIFY(device.waitForBytes(6));
        // The device keeps its bytes across connections, so 6 bytes means both jobs, 3 from each.
        QCOMPARE(device.received, QByteArray("onetwo"));
        QCOMPARE(device.connections, 2);
    }

    void withoutConnection_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        QTest::newRow("nothing listening") << "127.0.0.1" << int(closedPort());
        // 70000 does not fit in 16 bits. Silently truncated it would become 4464, a different
        // port, so it has to fail like an unreachable printer.
        QTest::newRow("port out of range") << "127.0.0.1" << 70000;
        QTest::newRow("no address") << "" << 9100;
    }
    void withoutConnection()
    {
        QFETCH(QString, address);
        QFETCH(int, port);
        NetworkPrinterManager manager(printerAt(address, port));
        const ConnectionResponse connect = await(manager.connect());
        QCOMPARE(connect.code(), 2);
        QCOMPARE(connect.msg(), QStringLiteral("Error. Printer connection timeout"));
        // The write fails with a code of its own, 7, and does not pass on the 2 that connect()
        // gave.
        const ConnectionResponse write = await(manager.writeBytes("receipt"));
        QCOMPARE(write.code(), 7);
        QCOMPARE(write.msg(), QStringLiteral("Error. Printer not connected"));
        QVERIFY(!manager.isConnected());
        // Disconnecting a manager that never connected counts as success, whereas the client's
        // disconnect() reports 7 in that case.
        QCOMPARE(await(manager.disconnect()).code(), 1);
    }

    // A job counts only when the printer answered the status request sent
    // after it; a printer that takes the bytes into its buffer and then
    // stalls, or hangs up mid-job, fails within the time-outs.
    void jobConfirmedByPrinter_data()
    {
        QTest::addColumn<bool>("answers");
        // -1 means the device does not close early. An empty "why" means that the exact error text
        // is not checked, only that a failure has one.
        QTest::addColumn<int>("closeAfter");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("why");
        QTest::addColumn<QByteArray>("greeting");
        const QByteArray none;
        QTest::newRow("answers") << true << -1 << 1 << "" << none;
        QTest::newRow("takes the job, never answers") << false << -1 << 7 << "the printer did not confirm the job" << none;
        // The device closes after 20000 of the 60000 bytes, so the failure comes while data is
        // still being sent.
        QTest::newRow("closes mid-job") << true << 20000 << 7 << "" << none;
        // A status byte that came before the request confirms nothing.
        QTest::newRow("status byte before the request only")
            << false << -1 << 7 << "the printer did not confirm the job" << QByteArray(1, char(0x12));
    }
    void jobConfirmedByPrinter()
    {
        QFETCH(bool, answers);
        QFETCH(int, closeAfter);
        QFETCH(int, code);
        QFETCH(QString, why);
        QFETCH(QByteArray, greeting);
        LoopbackPrinter device;
        // The device's behaviour is set before the manager exists, so it is in force from the
        // first connection on.
        device.answerStatus = answers;
        device.closeAfter = closeAfter;
        device.greeting = greeting;
        NetworkPrinterManager manager(printerAt(QStringLiteral("127.0.0.1"), device.port()));
        // The three time-outs add up to 7500 ms, so the 8000 ms limit below holds even if each one
        // runs out in turn. Raise that limit when raising these.
        manager.setTimeouts(3000, 3000, 1500);
        QElapsedTimer clock;
        clock.start();
        const ConnectionResponse result = await(manager.writeBytes(QByteArray(60000, 'x')));
        QCOMPARE(result.code(), code);
        QVERIFY(clock.elapsed() < 8000);
        if (!why.isEmpty())
            QCOMPARE(manager.lastError(), why);
        if (code == 1) {
            // One status request covers the whole job, not one for each of its 48 chunks.
            QCOMPARE(device.statusRequests, 1);
            QCOMPARE(device.received, QByteArray(60000, 'x')); // the request itself is not printed
        } else {
            // A failed job also drops the connection, so later bytes cannot follow a half-printed
            // receipt on it.
            QVERIFY(!manager.isConnected());
            QVERIFY(!manager.lastError().isEmpty());
        }
    }

    // The command-by-command client fails the ticket the same way.
    void clientReportsUnconfirmedTicket()
    {
        LoopbackPrinter device;
        device.answerStatus = false;
        NetworkPrinterClient client(PrinterPaper::mm80, CapabilityProfile::load());
        client.setPort(device.port());
        client.setTimeouts(3000, 3000, 1000);
        // Connecting succeeds although the device never answers a status request; the missing
        // answer only shows when the ticket is closed.
        QCOMPARE(await(client.connect(QStringLiteral("127.0.0.1"))).code(), 1);
        client.feed(1);
        client.cut(PosCutMode::partial);
        QCOMPARE(await(client.disconnect()).code(), 7);
        QCOMPARE(client.lastError(), QStringLiteral("the printer did not confirm the job"));
    }

    // Whoever owns a client may let it go in the continuation of its own
    // ticket, which runs inside the printer socket's signal (Qt runs a
    // continuation whose context lives on this thread at once). The socket
    // must outlive that signal: it was deleted with its manager there, and
    // the socket's own code then read freed memory (a crash of optimised builds).
    void clientMayBeReleasedByItsLastContinuation()
    {
        // Declared first so that it is destroyed last and outlives the client and the device.
        SocketDeletionWatch watch;
        LoopbackPrinter device;
        auto client = std::make_shared<NetworkPrinterClient>(PrinterPaper::mm80, CapabilityProfile::load());
        client->setPort(device.port());
        QCOMPARE(await(client->connect(QStringLiteral("127.0.0.1"))).code(), 1);
        client->image(noiseImage(576, 24));
        client->cut(PosCutMode::partial);
        QObject context;
        // Taken before client is moved into the lambda, as the only way left to see that the
        // object is gone.
        std::weak_ptr<NetworkPrinterClient> released = client;
        // client->disconnect() is evaluated before the arguments of then(), so moving client into
        // the capture does not empty it too early. The lambda is mutable because reset() changes
        // its captured copy.
        QFuture<int> done = client->disconnect().then(&context, [held = std::move(client)](ConnectionResponse r) mutable {
            held.reset(); // the last owner lets go here, inside the socket's signal
            return r.code();
        });
        QCOMPARE(await(done), 1);
        QVERIFY(released.expired());
        QVERIFY(QTest::qWaitFor([&] { return device.closed == 1; }, 5000));
        // Runs pending deleteLater() calls now, so the count checked at the end covers the
        // socket's deletion as well.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the socket goes now
        QCOMPARE(decodeEscPos(device.received).rasters.size(), 1);
        QCOMPARE(watch.deletedWhileEmitting(), 0);
    }

    void responseTexts()
    {
        const QStringList texts{"Success", "Error. Printer connection timeout", "Error. Printer not selected",
                                "Error. Ticket is empty", "Error. Another print in progress",
                                "Error. Printer scanning in progress", "Error. Printer not connected",
                                "Unknown error", "Unsupport platform", "Printer not writable"};
        for (int code = 1; code <= 10; ++code)
            QCOMPARE(ConnectionResponse(code).msg(), texts.at(code - 1));
        // 0 and 11 lie just outside the known codes and must give the text of code 8, not read
        // past the table.
        QCOMPARE(ConnectionResponse(0).msg(), QStringLiteral("Unknown error"));
        QCOMPARE(ConnectionResponse(11).msg(), QStringLiteral("Unknown error"));
    }

    // The command-by-command client: ESC @ on connect, then each command in order.
    void networkClientSendsCommandsInOrder()
    {
        LoopbackPrinter device;
        NetworkPrinterClient client(PrinterPaper::mm80, CapabilityProfile::load());
        client.setPort(device.port());
        QCOMPARE(await(client.connect(QStringLiteral("127.0.0.1"))).code(), 1);
        const QImage ticket = noiseImage(576, 40);
        client.image(ticket);
        client.text(QStringLiteral("Test Receipt!!"), {true, PosAlign::center});
        client.feed(2);
        client.cut(PosCutMode::partial);
        QCOMPARE(await(client.disconnect()).code(), 1);
        QVERIFY(QTest::qWaitFor([&] { return device.closed == 1; }, 5000));

        const DecodedPrint print = decodeEscPos(device.received);
        QVERIFY2(print.error.isEmpty(), qPrintable(print.error));
        // "align 1" appears once although the text asks for centring too: the image before it has
        // already set that alignment. The text itself is collected in print.text and leaves only
        // its style commands and an LF here.
        QCOMPARE(print.commands,
                 (QStringList{"init", "align 1", "kanji off", "raster 576x40", "column 0", "bold 1", "kanji off",
                              "LF", "feed 2", "LF", "LF", "LF", "LF", "LF", "cut partial"}));
        QCOMPARE(print.text, QByteArray("Test Receipt!!"));
        QCOMPARE(print.image, thresholded(ticket));
        // The raw start of the stream, checked without the decoder: 1B 40 is init, 1B 61 31 align
        // 1, 1C 2E kanji off and 1D 76 30 00 the raster command. Its sizes are low byte first: 48
        // 00 is 72 bytes a row, or 576 dots, and 28 00 is 40 rows.
        QVERIFY(device.received.startsWith(hex("1B 40 1B 61 31 1C 2E 1D 76 30 00 48 00 28 00")));

        NetworkPrinterClient unreachable(PrinterPaper::mm80, CapabilityProfile::load());
        unreachable.setPort(closedPort());
        QCOMPARE(await(unreachable.connect(QStringLiteral("127.0.0.1"))).code(), 2);
        unreachable.feed(1); // dropped, not queued for a later connection
        // Nothing was printed: closing does not call that a success.
        QCOMPARE(await(unreachable.disconnect()).code(), 7);
    }
};

// Supplies main() with the application object that sockets and futures need for their events. The
// moc file is included below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestNetworkPrinter)
#include "tst_network_printer.moc"
