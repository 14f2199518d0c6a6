/*
 * Sends raw jobs through USBPrinterManager to a running CUPS scheduler and compares, byte for
 * byte, what comes out of the queue with what went in. Each case builds its own manager around a
 * printer that has only a name, awaits the answer code, then polls the queue's capture file. The
 * store is opened once for all cases, because the receipt case saves a setting there before it
 * builds its stream. Besides delivery, the cases pin down when a manager counts as connected and
 * which codes it answers for names the scheduler does not know.
 */
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "printing/esc_printer_service.h"
#include "escpos_test_decoder.h"
#include "printer_link/usb_printer_manager.h"
#include "store_fixture.h"
#include "test_support.h"

// Runs against the private cupsd of the test fixture (CUPS_SERVER points at
// its socket); its queues CAPQ and CAPQ2 pass every job through unchanged
// into ZORVI_CUPSD_DIR/out/<queue>.bin.
class TestSpoolerPrinter : public QObject, StoreFixture
{
    Q_OBJECT
    QString cupsDir;
    QTemporaryDir dir;

    static POSPrinterPtr queue(const QString &name)
    {
        auto printer = std::make_shared<USBPrinter>();
        printer->name = name;
        return printer;
    }
    // The file name is the queue's in lower case: CAPQ2 is captured in out/capq2.bin.
    QString capture(const QString &queue) const
    {
        return cupsDir + QStringLiteral("/out/") + queue.toLower() + QStringLiteral(".bin");
    }
    // The capture file once it holds exactly the expected bytes (each job
    // replaces it), or what it held when the wait ran out.
    QByteArray waitForCapture(const QString &queue, const QByteArray &expected) const
    {
        QByteArray got;
        // An accepted job may not be on disk yet, so the file is read afresh on each poll; a
        // missing one counts as empty. The last reading outlives the wait, so a timeout shows up
        // as a difference in the caller's comparison.
        const bool arrived = QTest::qWaitFor(
            [&] {
                QFile f(capture(queue));
                got = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                return got == expected;
            },
            15000);
        Q_UNUSED(arrived) // the caller compares what arrived
        return got;
    }

private Q_SLOTS:
    void initTestCase()
    {
        cupsDir = qEnvironmentVariable("ZORVI_CUPSD_DIR");
        // Without CUPS_SERVER the CUPS library would turn to whatever scheduler the machine is set
        // up with, so the run stops here instead.
        QVERIFY2(!cupsDir.isEmpty() && qEnvironmentVariableIsSet("CUPS_SERVER"),
                 "run through ctest: the private cupsd fixture sets CUPS_SERVER and ZORVI_CUPSD_DIR");
        useFreshDataDir(dir.path());
        QVERIFY(store.init(dir.filePath(QStringLiteral("store.sqlite"))));
    }
    void cleanupTestCase() { store.close(); }

    void listsDestinations()
    {
        const QList<POSPrinterPtr> printers = await(USBPrinterManager::discover());
        QStringList names;
        for (const POSPrinterPtr &printer : printers) {
            QCOMPARE(printer->kind(), POSPrinter::Kind::spooler);
            QVERIFY(!printer->id);
            names << printer->name.value_or(QString());
            // Skipped when CAPQ2 is not listed; the check on the names after the loop catches
            // that.
            if (printer->name == QStringLiteral("CAPQ2"))
                QCOMPARE(printer->address, QStringLiteral("file://") + capture(QStringLiteral("CAPQ2")));
        }
        QVERIFY2(names.contains(QStringLiteral("CAPQ")) && names.contains(QStringLiteral("CAPQ2")),
                 qPrintable(names.join(',')));
    }

    // Every byte value and a whole receipt stream reach the device untouched.
    void rawJobArrivesUnchanged()
    {
        QImage receipt(384, 120, QImage::Format_RGB32);
        receipt.fill(Qt::white);
        // One black dot in each row, in a different column each time (row 10 at 370, row 11 at 407
        // - 384 = 23), so a shifted or swapped row changes the picture.
        for (int y = 0; y < receipt.height(); ++y)
            receipt.setPixel((y * 37) % 384, y, qRgb(0, 0, 0));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        receipt.save(&buffer, "PNG");
        // Saved before the stream is built, which is expected to end with the drawer pulse checked
        // last.
        store.saveData(QStringLiteral("open_drawer"), true);
        const QByteArray stream = await(ESCPrinterService(png).getBytes(PrinterPaper::mm58, true));

        QByteArray everyByte;
        // Starts with a zero byte, so a job handled as a C string would arrive empty. The counter
        // is an int because a char could not reach 256.
        for (int b = 0; b < 256; ++b)
            everyByte.append(char(b));

        USBPrinterManager manager(queue(QStringLiteral("CAPQ2")));
        QCOMPARE(await(manager.connect()).code(), 1);
        QVERIFY(manager.isConnected());
        QCOMPARE(await(manager.writeBytes(everyByte)).code(), 1);
        QCOMPARE(waitForCapture(QStringLiteral("CAPQ2"), everyByte).toHex(), everyByte.toHex());

        // The second argument closes the connection after the job; the write before it left the
        // manager connected.
        QCOMPARE(await(manager.writeBytes(stream, true)).code(), 1);
        QVERIFY(!manager.isConnected());
        // The file may still hold the 256 bytes of the previous job; waiting for this exact stream
        // keeps them from being taken for it.
        const QByteArray printed = waitForCapture(QStringLiteral("CAPQ2"), stream);
        QCOMPARE(printed.size(), stream.size());
        QVERIFY(printed == stream);
        const DecodedPrint print = decodeEscPos(printed);
        QVERIFY2(print.error.isEmpty(), qPrintable(print.error));
        QCOMPARE(print.image, thresholded(receipt));
        QCOMPARE(print.commands.last(), QStringLiteral("pulse pin2 51 48"));
    }

    // A write opens the printer itself when nobody connected first.
    void writeOpensThePrinter()
    {
        USBPrinterManager manager(queue(QStringLiteral("CAPQ")));
        QCOMPARE(await(manager.writeBytes("\x1b@plain")).code(), 1);
        QVERIFY(manager.isConnected());
        QCOMPARE(waitForCapture(QStringLiteral("CAPQ"), "\x1b@plain"), QByteArray("\x1b@plain"));
        QCOMPARE(await(manager.disconnect()).code(), 1);
        QVERIFY(!manager.isConnected());
    }

    // Queue names are only ever data for the spooler: names it does not
    // know are refused, and nothing of them is run.
    void unknownOrHostileQueues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("connectCode");
        // A printable name without a matching queue answers 7; an empty one or one with a control
        // character answers 2.
        QTest::newRow("unknown queue") << "NOPE" << 7;
        QTest::newRow("shell separator") << "CAPQ; touch MARKER" << 7;
        QTest::newRow("command substitution") << "$(touch MARKER)" << 7;
        QTest::newRow("path") << "../printers/CAPQ" << 7;
        QTest::newRow("control character") << "CAPQ\ntouch MARKER" << 2;
        QTest::newRow("empty") << "" << 2;
    }
    void unknownOrHostileQueues()
    {
        QFETCH(QString, name);
        QFETCH(int, connectCode);
        QTemporaryDir work;
        const QString marker = work.filePath(QStringLiteral("marker"));
        // The marker gets a full path in this case's own directory, so a shell that ran the name
        // would leave a file where the last check looks.
        name.replace(QStringLiteral("MARKER"), marker);

        USBPrinterManager manager(queue(name));
        QCOMPARE(await(manager.connect()).code(), connectCode);
        QVERIFY(!manager.isConnected());
        // The failed connect does not block the write, which answers 8 whichever code connect
        // gave.
        const ConnectionResponse write = await(manager.writeBytes("receipt"));
        QCOMPARE(write.code(), 8);
        QCOMPARE(write.msg(), QStringLiteral("Unknown error"));
        QVERIFY(!QFile::exists(marker));
    }
};

QTEST_MAIN(TestSpoolerPrinter)
#include "tst_spooler_printer_cups.moc"
