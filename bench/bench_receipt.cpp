// A 40-line sale on 80 mm paper, from the posted record to the ESC/POS bytes
// a printer gets, as the print job makes them (layout and painting with
// QPainter, QR, Code 128, grey, raster). Goal: at most 150 ms (Release).
// The drawing alone is measured too. And a long printout's PNG (576 x 3000)
// to bytes: at most 5 ms. Fresh processes (first_call.h): the first receipt
// after the print path was readied as the home screen does it, at most 30 ms,
// and the first PNG to bytes after it, at most 10 ms, both on the print
// thread as the print jobs run them (beside them the same on the UI thread,
// which does not share the print thread's fonts and memory).
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QSemaphore>
#include <QImage>
#include <benchmark/benchmark.h>

#include "first_call.h"

#include "core/cubit/home/invoice/printers/printers_cubit.h"
#include "printing/capability_profile.h"
#include "printing/esc_printer_service.h"
#include "core/helpers/invoice/invoice_helper.h"
#include "core/helpers/invoice/print_thread.h"
#include "core/helpers/invoice/print_warm_up.h"
#include "core/helpers/invoice/receipt_builder.h"
#include "core/model/init/invoice_settings.h"
#include "core/repository/local_store.h"
#include "html_snapshot/html_snapshot.h"

namespace {

// Waits for the print path to be readied as the window does: handling
// events, never taking the work over (a future waited for before its work
// has started runs that work on the waiting thread).
void awaitReady(const QFuture<void> &future)
{
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
}

// Runs the work on the print thread and waits for it here without handling
// this thread's events (a browser starting meanwhile is not timed with it).
QByteArray onPrintThread(const std::function<QByteArray()> &work)
{
    // The future ends on this thread's event loop, which is not run here:
    // the bytes are handed over directly.
    QSemaphore done;
    QByteArray out;
    (void)PrintThread::run([&] {
        out = work();
        done.release();
    });
    done.acquire();
    return out;
}

// The receipt as the print jobs draw it: on the print thread.
QByteArray onPrintThread(const Invoice &sale, const QList<bool> &settings, const ReceiptData &data)
{
    return onPrintThread([&] { return PrintersCubit::receiptBytes(sale, PrinterPaper::mm80, settings, data, false); });
}

Invoice fortyLines()
{
    Invoice sale;
    sale.invoiceNo = QStringLiteral("INV-100040");
    sale.invoiceDate = QStringLiteral("2026-12-14 10:30:00.000");
    QList<Product> products;
    for (int i = 0; i < 40; ++i) {
        Product p;
        p.id = i;
        p.arName = QStringLiteral("منتج رقم %1 بالهيل").arg(i);
        p.enName = QStringLiteral("Product number %1").arg(i);
        p.count = 1 + i % 3;
        p.sellingPrice = 10.5 + i;
        products.append(p);
    }
    sale.products = products;
    sale.subTotal = Money::of(2000);
    sale.tax = Money::of(300);
    sale.total = Money::of(2300);
    Payments cash;
    cash.amount = Money::of(2300);
    cash.methodId = QStringLiteral("2");
    sale.payments = QList<Payments>{cash};
    return sale;
}

ReceiptData storeData()
{
    ReceiptData d;
    Init init;
    Store store;
    store.arName = QStringLiteral("متجر زورفي");
    store.taxNumber = Json("310123456700003");
    init.store = store;
    init.currency = QStringLiteral("SAR");
    d.init = init;
    return d;
}

// The receipt switches a store commonly has on: the simple barcode and units.
QList<bool> receiptSettings()
{
    QList<bool> settings(InvoiceSettings::SwitchCount, false);
    settings[InvoiceSettings::ShowBarcodeSimple] = true;
    settings[InvoiceSettings::ShowUnit] = true;
    return settings;
}

void BM_SaleToEscPos(benchmark::State &state)
{
    const Invoice sale = fortyLines();
    const ReceiptData data = storeData();
    const QList<bool> settings = receiptSettings();
    LocalStore till; // never opened: the drawer switch as a fresh till has it
    for (auto _ : state)
        benchmark::DoNotOptimize(PrintersCubit::receiptBytes(sale, PrinterPaper::mm80, settings, data, PrintersCubit::opensDrawer(till, sale)));
}
BENCHMARK(BM_SaleToEscPos)->Unit(benchmark::kMillisecond);

// The same as the print jobs run it: drawn on the print thread, the bytes
// handed back to this thread.
void BM_SaleToEscPosOnPrintThread(benchmark::State &state)
{
    const Invoice sale = fortyLines();
    const ReceiptData data = storeData();
    const QList<bool> settings = receiptSettings();
    for (auto _ : state)
        benchmark::DoNotOptimize(onPrintThread(sale, settings, data));
}
BENCHMARK(BM_SaleToEscPosOnPrintThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawReceipt(benchmark::State &state)
{
    const Invoice sale = fortyLines();
    const ReceiptData data = storeData();
    const QList<bool> settings = receiptSettings();
    for (auto _ : state)
        benchmark::DoNotOptimize(InvoiceHelper::generateInvoiceImage(sale, PrinterPaper::mm80, settings, data));
}
BENCHMARK(BM_DrawReceipt)->Unit(benchmark::kMillisecond);

void BM_LongPrintoutPngToBytes(benchmark::State &state)
{
    ReceiptBuilder b(PrinterPaper::mm80);
    while (b.image().height() < 3000 && b.blockCount() < 200)
        b.addLeftRightText(QStringLiteral("SAR 12.50"), QStringLiteral("اجمالي المبيعات / Total sales"));
    QImage image = b.image().copy(0, 0, 576, 3000);
    const QByteArray png = ReceiptBuilder::greyPng(image);
    for (auto _ : state)
        benchmark::DoNotOptimize(ESCPrinterService(png).bytes(PrinterPaper::mm80));
}
BENCHMARK(BM_LongPrintoutPngToBytes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CapabilityProfile::loadProfiles();
    const QString firstCall = first_call::mode(argc, argv);
    if (!firstCall.isEmpty()) {
        const Invoice sale = fortyLines();
        const ReceiptData data = storeData();
        const QList<bool> settings = receiptSettings();
        LocalStore till; // never opened: the drawer switch as a fresh till has it
        const bool warmed = firstCall.startsWith(QLatin1String("warmed")) || firstCall.startsWith(QLatin1String("png-warmed"));
        // The print jobs draw on the print thread; "-ui-thread" draws where
        // the receipts were drawn before, beside it.
        const bool onUiThread = firstCall.endsWith(QLatin1String("-ui-thread"));
        if (warmed) // the home screen opened first
            awaitReady(PrintWarmUp::start(PrinterPaper::mm80, data));
        if (firstCall.startsWith(QLatin1String("warmed-settled"))) {
            // Seconds later, as a first sale is paid: the browser started
            // alongside is up and idle.
            QElapsedTimer clock;
            clock.start();
            while (!HtmlSnapshot::instance().isReady() && clock.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            // Ready to take pages is not idle: the browser goes on starting
            // its helper processes for a while.
            if (firstCall.contains(QLatin1String("idle"))) {
                clock.restart();
                while (clock.elapsed() < 3000)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            }
        }
        if (firstCall == QLatin1String("same-thread")) { // one small receipt drawn on this thread first
            Invoice small = sale;
            small.products = QList<Product>{sale.products->first()};
            PrintersCubit::receiptBytes(small, PrinterPaper::mm80, settings, data, PrintersCubit::opensDrawer(till, small));
        }
        if (firstCall.startsWith(QLatin1String("png"))) {
            // As the browser hands it over (drawn here, as in another process).
            const QByteArray png = ReceiptBuilder::greyPng(InvoiceHelper::generateInvoiceImage(sale, PrinterPaper::mm80, settings, data));
            if (firstCall == QLatin1String("png") || onUiThread)
                return first_call::timeAndPrint([&] { benchmark::DoNotOptimize(ESCPrinterService(png).bytes(PrinterPaper::mm80)); });
            return first_call::timeAndPrint([&] {
                benchmark::DoNotOptimize(onPrintThread([&] { return ESCPrinterService(png).bytes(PrinterPaper::mm80); }));
            });
        }
        if (firstCall == QLatin1String("cold") || firstCall == QLatin1String("same-thread") || onUiThread)
            return first_call::timeAndPrint(
                [&] { benchmark::DoNotOptimize(PrintersCubit::receiptBytes(sale, PrinterPaper::mm80, settings, data, PrintersCubit::opensDrawer(till, sale))); });
        return first_call::timeAndPrint([&] {
            benchmark::DoNotOptimize(onPrintThread(sale, settings, data));
        });
    }
    first_call::report(argv[0], QStringLiteral("cold"), "40-line receipt to bytes, nothing readied");
    first_call::report(argv[0], QStringLiteral("warmed"), "40-line receipt to bytes on the print thread at once after the print path was readied (the browser starting)");
    first_call::report(argv[0], QStringLiteral("warmed-settled"), "40-line receipt to bytes on the print thread after the print path was readied and the browser is up");
    first_call::report(argv[0], QStringLiteral("warmed-settled-ui-thread"), "the same drawn on the UI thread");
    first_call::report(argv[0], QStringLiteral("warmed-settled-idle"), "40-line receipt to bytes on the print thread, three seconds after the browser is up");
    first_call::report(argv[0], QStringLiteral("same-thread"), "40-line receipt to bytes after a one-line receipt on the same thread");
    first_call::report(argv[0], QStringLiteral("png"), "receipt PNG to bytes after drawing a receipt");
    first_call::report(argv[0], QStringLiteral("png-warmed"), "receipt PNG to bytes on the print thread after the print path was readied");
    first_call::report(argv[0], QStringLiteral("png-warmed-ui-thread"), "the same on the UI thread");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
