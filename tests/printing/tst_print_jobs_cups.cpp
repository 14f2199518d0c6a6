#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "core/session/session.h"
#include "core/cubit/home/invoice/printers/chosen_printer.h"
#include "core/cubit/home/invoice/printers/printers_cubit.h"
#include "printing/capability_profile.h"
#include "core/helpers/invoice/receipt_builder.h"
#include "core/repository/invoice_repository.h"
#include "escpos_test_decoder.h"
#include "receipt_samples.h"
#include "store_fixture.h"
#include "test_support.h"

namespace {
struct Recorder : PrintersFeedback
{
    QStringList failures;
    void printFailed(const QString &p, const QString &w, std::function<void()>) override { failures << p + QStringLiteral(": ") + w; }
};
POSPrinterPtr queue(const QString &name)
{
    auto printer = std::make_shared<USBPrinter>();
    printer->name = name;
    return printer;
}
} // namespace

// Sale receipts through the private cupsd of the fixture (CUPS_SERVER); its
// queue CAPQ writes every job into ZORVI_CUPSD_DIR/out/capq.bin.
class TestPrintJobsCups : public QObject, StoreFixture
{
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("CUPS_SERVER"), "run through ctest: the private cupsd fixture");
        useFreshDataDir(dir.path());
        QVERIFY(store.init(dir.filePath(QStringLiteral("store.sqlite"))));
        QVERIFY(CapabilityProfile::loadProfiles());
        QVERIFY(InvoiceRepository(session).savePrintCount(1));
    }
    void cleanupTestCase() { store.close(); }

    // The receipt reaches the spooler's device as one raw job; an unknown
    // queue is a failure that names the printer, and the sale is untouched.
    void receiptThroughSpooler()
    {
        PrintersCubit printers(session);
        Recorder feedback;
        printers.setFeedback(&feedback);
        const auto plain = [](const QString &) {
            QImage image(576, 30, QImage::Format_RGB32);
            image.fill(Qt::white);
            return QtFuture::makeReadyFuture(ReceiptBuilder::greyPng(image));
        };
        printers.setHtmlRenderer(plain);
        const Invoice sale = receipt_samples::sale();
        await(printers.printInvoice(PrintRequest{.invData = sale}, receipt_samples::data(), queue(QStringLiteral("CAPQ"))), 60000);
        QVERIFY2(feedback.failures.isEmpty(), qPrintable(feedback.failures.join('|')));
        const QString capture = qEnvironmentVariable("ZORVI_CUPSD_DIR") + QStringLiteral("/out/capq.bin");
        DecodedPrint print;
        QVERIFY(QTest::qWaitFor([&] {
            QFile f(capture);
            print = decodeEscPos(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
            return print.error.isEmpty() && print.rasters.size() == 1 && print.rasters[0].height() > 300;
        }, 20000)); // each job replaces the file: the last is the receipt

        // The till remembers the last printer: here a queue since removed
        // from the spooler.
        ChosenPrinter::remember(session.store(), *queue(QStringLiteral("NO_SUCH_QUEUE")));
        PrintersCubit other(session);
        other.setFeedback(&feedback);
        other.setHtmlRenderer(plain);
        await(other.printInvoice(PrintRequest{.fromSaved = true, .invData = sale}, receipt_samples::data(), queue(QStringLiteral("NO_SUCH_QUEUE"))), 60000);
        QVERIFY(!feedback.failures.isEmpty());
        QVERIFY2(feedback.failures.last().startsWith(QLatin1String("NO_SUCH_QUEUE: receipt: ")), qPrintable(feedback.failures.last()));
    }
};

QTEST_MAIN(TestPrintJobsCups)
#include "tst_print_jobs_cups.moc"
