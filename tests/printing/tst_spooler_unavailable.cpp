#include <QTemporaryDir>
#include <QTest>

#include "printer_link/network_discovery.h"
#include "printer_link/usb_printer_manager.h"
#include "test_support.h"

// The spooler cannot be reached (CUPS_SERVER names a socket nobody serves):
// discovery fails visibly and printing answers codes, never hangs or throws.
class TestSpoolerUnavailable : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    void initTestCase() { qputenv("CUPS_SERVER", dir.filePath(QStringLiteral("no-scheduler.sock")).toUtf8()); }

    void discoveryFails() { QVERIFY_THROWS_EXCEPTION(PrinterDiscoveryError, await(USBPrinterManager::discover())); }

    void printingAnswersCodes()
    {
        auto printer = std::make_shared<USBPrinter>();
        printer->name = QStringLiteral("CAPQ");
        USBPrinterManager manager(printer);
        QCOMPARE(await(manager.connect()).code(), 7);
        QCOMPARE(await(manager.writeBytes("receipt")).code(), 8);
        QCOMPARE(await(manager.disconnect()).code(), 1);
    }
};

QTEST_MAIN(TestSpoolerUnavailable)
#include "tst_spooler_unavailable.moc"
