// The store's logo comes from outside: a hostile one (a 120-byte PNG of
// 1 x 10,000 pixels once made every receipt 576 x 1,920,082 dots, minutes of
// work and gigabytes on the UI thread) is left out with a log line, while the
// window keeps answering and memory stays low. A sound logo still prints.
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "core/session/session.h"
#include "core/cubit/home/invoice/printers/printers_cubit.h"
#include "printing/capability_profile.h"
#include "core/helpers/invoice/invoice_helper.h"
#include "core/helpers/invoice/receipt_logo.h"
#include "core/helpers/invoice/todays_sales.h"
#include "core/model/init/invoice_settings.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/storage_keys.h"
#include "escpos_test_decoder.h"
#include "loopback_printer.h"
#include "receipt_samples.h"
#include "store_fixture.h"
#include "test_support.h"
#include "ui_watch.h"

namespace {

QString logoOf(const QSize &size)
{
    QImage logo(size, QImage::Format_Grayscale8);
    logo.fill(0xff);
    return QString::fromLatin1(pngBytes(logo).toBase64());
}

POSPrinterPtr printerAt(quint16 port)
{
    auto printer = NetWorkPrinter::fromScan(QStringLiteral("127.0.0.1"));
    printer->port = port;
    return printer;
}

} // namespace

class TestReceiptLogo : public QObject, StoreFixture
{
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    void initTestCase()
    {
        useFreshDataDir(dir.path());
        QVERIFY(store.init(dir.filePath(QStringLiteral("store.sqlite"))));
        QVERIFY(CapabilityProfile::loadProfiles());
        InvoiceRepository repo{session};
        QVERIFY(repo.savePaperSize(PaperSize::mm80));
        QVERIFY(repo.savePrintCount(1));
        QList<bool> settings(InvoiceSettings::SwitchCount, false);
        settings[InvoiceSettings::ShowLogo] = true;
        QVERIFY(repo.saveInvoiceSettings(settings));
    }
    void cleanupTestCase() { store.close(); }
    // Each case prints on its own loopback printer: none is remembered from the last.
    void init() { store.removeData(StorageKeys::chosenPrinter); }

    // Logos over a bound (too tall for the paper, too flat, too many
    // pixels) print the receipt without them, through the print job, with a
    // timer on the UI thread firing on time throughout.
    void hostileLogoIsLeftOut_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1 x 10000") << QSize(1, 10000);
        QTest::newRow("100 x 300, taller than the paper is wide at a third of it") << QSize(100, 300);
        QTest::newRow("10000 x 1") << QSize(10000, 1);
        QTest::newRow("6000 x 6000") << QSize(6000, 6000);
    }
    void hostileLogoIsLeftOut()
    {
        QFETCH(QSize, size);
        const Invoice sale = receipt_samples::sale();
        ReceiptData data = receipt_samples::data();
        const QImage without = InvoiceHelper::generateInvoiceImage(sale, PrinterPaper::mm80,
                                                                   InvoiceRepository(session).getInvoiceSettings(), data);
        data.logoBase64 = logoOf(size);

        const qint64 heldBefore = liveHeapBytes() / (1024 * 1024);
        UiWatch watch;

        LoopbackPrinter till;
        PrintersCubit printers(session);
        printers.setTimeouts(3000, 3000, 1500);
        printers.setHtmlRenderer([](const QString &) { // the connection receipt needs no browser here
            QImage blank(576, 40, QImage::Format_Grayscale8);
            blank.fill(0xff);
            return QtFuture::makeReadyFuture(pngBytes(blank));
        });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the store logo is left out: the picture of")));
        await(printers.printInvoice(PrintRequest{.fromSaved = true, .invData = sale}, data, printerAt(till.port())), 60000);
        QTest::qWait(50);

        // By the thread's own CPU between two ticks: a busy machine stretches
        // the clock, not the work the window's thread did.
        qInfo() << "latest tick" << watch.latestTickMs() << "ms, CPU" << watch.latestTickCpuMs() << "ms, peak heap"
                << watch.peakMegabytes() << "MB";
        QVERIFY2(watch.latestTickCpuMs() < 1000,
                 qPrintable(QStringLiteral("the UI thread worked %1 ms between two ticks").arg(watch.latestTickCpuMs())));
        QVERIFY2(watch.peakMegabytes() - heldBefore < 300, qPrintable(QStringLiteral("%1 MB more").arg(watch.peakMegabytes() - heldBefore)));
        const DecodedPrint print = decodeEscPos(till.received);
        QVERIFY2(print.error.isEmpty(), qPrintable(print.error));
        QVERIFY(!print.rasters.isEmpty());
        QCOMPARE(print.rasters.last(), without.size()); // the receipt as it is without a logo
    }

    // A logo within the bounds prints at a third of the paper, above the
    // rest; the page of today's sales carries only a logo within them too.
    void soundLogoPrints()
    {
        const Invoice sale = receipt_samples::sale();
        ReceiptData data = receipt_samples::data();
        const QList<bool> settings = InvoiceRepository(session).getInvoiceSettings();
        const int without = InvoiceHelper::generateInvoiceImage(sale, PrinterPaper::mm80, settings, data).height();
        data.logoBase64 = logoOf(QSize(300, 150));
        const int with = InvoiceHelper::generateInvoiceImage(sale, PrinterPaper::mm80, settings, data).height();
        QCOMPARE(with - without, 4 + 96 + 4); // 192 dots wide, 96 high

        QVERIFY(getTodaysSales(Sales{}, std::nullopt, data.logoBase64, QDate(2026, 12, 16)).contains(QStringLiteral("data:image/png")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the store logo is left out")));
        QVERIFY(!getTodaysSales(Sales{}, std::nullopt, logoOf(QSize(1, 10000)), QDate(2026, 12, 16)).contains(QStringLiteral("data:image/png")));
    }
};

QTEST_MAIN(TestReceiptLogo)
#include "tst_receipt_logo.moc"
