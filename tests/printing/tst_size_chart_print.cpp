// A made-to-measure line's size chart on the printer: the sale's receipt
// carries the line's measurement set as the chart, half the paper wide,
// under the line, drawn for the customer's gender at the printed size in
// solid strokes; what the printer gets is that chart dot for dot.
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "core/session/session.h"
#include "core/cubit/home/invoice/printers/printers_cubit.h"
#include "printing/capability_profile.h"
#include "core/helpers/invoice/invoice_helper.h"
#include "core/helpers/invoice/receipt_builder.h"
#include "core/helpers/invoice/size_chart.h"
#include "core/model/init/invoice_settings.h"
#include "core/model/tailoring/sizes_model.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/storage_keys.h"
#include "escpos_test_decoder.h"
#include "loopback_printer.h"
#include "receipt_samples.h"
#include "size_samples.h"
#include "store_fixture.h"
#include "test_support.h"

namespace {

Size measurements() { return sampleMeasurementSet(12, true); }

// The chart as the printer must print it: the chart drawn for paper at
// that width, in grey, dark below 128.
QImage printedChart(const Size &size, const QString &gender, int width)
{
    const QImage grey = SizeChart::renderForPaper(size, gender, width).convertToFormat(QImage::Format_Grayscale8);
    QImage out(grey.size(), QImage::Format_RGB32);
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            out.setPixel(x, y, grey.constScanLine(y)[x] < 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return out;
}

// Of the pixels the chart darkens at all, the share the printer prints
// black: near 1 when the strokes are solid, low when thin grey text breaks
// up into dots.
double inkKept(const QImage &chart)
{
    const QImage grey = chart.convertToFormat(QImage::Format_Grayscale8);
    int dark = 0;
    int printed = 0;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) {
            const int v = grey.constScanLine(y)[x];
            dark += v < 250;
            printed += v < 128;
        }
    return dark ? double(printed) / dark : 1;
}

// Where the picture stands inside the printed image at column x; -1 when nowhere.
int rowOf(const QImage &printed, const QImage &picture, int x)
{
    const QImage first = picture.copy(0, 0, picture.width(), 1);
    for (int y = 0; y + picture.height() <= printed.height(); ++y)
        if (printed.copy(x, y, picture.width(), 1) == first && printed.copy(x, y, picture.width(), picture.height()) == picture)
            return y;
    return -1;
}

} // namespace

class TestSizeChartPrint : public QObject, StoreFixture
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
        QVERIFY(repo.saveInvoiceSettings(QList<bool>(InvoiceSettings::SwitchCount, false)));
    }
    void cleanupTestCase() { store.close(); }

    void chartReachesThePrinterUnderItsLine_data()
    {
        QTest::addColumn<QString>("gender");
        QTest::newRow("female customer") << "2";
        QTest::newRow("male customer") << "1";
    }
    void chartReachesThePrinterUnderItsLine()
    {
        QFETCH(QString, gender);
        // No printer chosen before: this case's printer takes the job.
        QVERIFY(store.removeData(StorageKeys::chosenPrinter));
        LoopbackPrinter till;
        PrintersCubit printers(session);
        printers.setTimeouts(3000, 3000, 3000);
        auto printer = NetWorkPrinter::fromScan(QStringLiteral("127.0.0.1"));
        printer->port = till.port();
        printers.setHtmlRenderer([](const QString &) {
            QImage blank(576, 40, QImage::Format_RGB32);
            blank.fill(Qt::white);
            return QtFuture::makeReadyFuture(ReceiptBuilder::greyPng(blank));
        });

        Invoice sale = receipt_samples::sale();
        QList<Product> lines = *sale.products;
        lines[1].size = measurements();
        sale.products = lines;
        ReceiptData data = receipt_samples::data();
        data.customers[0].gender = gender;
        await(printers.printInvoice(PrintRequest{.invData = sale}, data, printer), 60000);

        const DecodedPrint print = decodeEscPos(till.received);
        QVERIFY2(print.error.isEmpty(), qPrintable(print.error));
        QCOMPARE(print.rasters.size(), 2); // the connection receipt, then the sale's
        const QImage receipt = print.image.copy(0, print.rasters[0].height(), 576, print.rasters[1].height());
        const QImage chart = printedChart(measurements(), gender, 288);
        const int inner = 576 - 2 * ReceiptBuilder::sidePadding;
        const int y = rowOf(receipt, chart, ReceiptBuilder::sidePadding + (inner - 288) / 2);
        QVERIFY2(y > 0, "the chart is not on the receipt");
        // Under the cake's line, before the totals: the receipt without the
        // chart is exactly the chart's block shorter.
        const QImage bare = InvoiceHelper::generateInvoiceImage(receipt_samples::sale(), PrinterPaper::mm80,
                                                                InvoiceRepository(session).getInvoiceSettings(), data);
        QCOMPARE(receipt.height(), bare.height() + 4 + chart.height() + 4);
        QCOMPARE(receipt.copy(0, 0, 576, y - 4), thresholded(bare.copy(0, 0, 576, y - 4)));

        // The receipt as drawn, before the printer's black or white: the
        // chart's strokes, labels included, are solid enough to survive it.
        const QImage drawn = InvoiceHelper::generateInvoiceImage(sale, PrinterPaper::mm80, InvoiceRepository(session).getInvoiceSettings(), data);
        const double kept = inkKept(drawn.copy(ReceiptBuilder::sidePadding + (inner - 288) / 2, y, 288, chart.height()));
        QVERIFY2(kept > 0.85, qPrintable(QString::number(kept)));
        const QByteArray shots = qgetenv("ZORVI_SCREENSHOT_DIR");
        if (!shots.isEmpty() && gender == QLatin1String("2"))
            QVERIFY(receipt.save(QString::fromLocal8Bit(shots) + QStringLiteral("/receipt-size-chart.png")));
    }
};

QTEST_MAIN(TestSizeChartPrint)
#include "tst_size_chart_print.moc"
