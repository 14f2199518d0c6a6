#include "core/helpers/invoice/print_warm_up.h"
#include "core/helpers/invoice/print_thread.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "printing/esc_printer_service.h"
#include "core/helpers/invoice/invoice_helper.h"
#include "core/helpers/invoice/receipt_builder.h"
#include "core/helpers/invoice/receipt_logo.h"
#include "core/model/init/invoice_settings.h"
#include "base/app_settings.h"
#include "base/log.h"
#include "html_snapshot/html_snapshot.h"

namespace {

// As long as a busy counter's receipts commonly are: the pictures drawn are
// kept by the print thread (receipt_canvas.h) for receipts up to this long.
constexpr int kSampleLines = 60;
// Larger than any block a receipt of that length frees (its decoded PNG).
constexpr size_t kLargeBlock = size_t(16) << 20;

Invoice sampleSale(int lineCount)
{
    Invoice sale;
    sale.invoiceNo = QStringLiteral("INV-0");
    sale.invoiceDate = QStringLiteral("2000-01-01 00:00:00.000");
    QList<Product> lines;
    for (int i = 0; i < lineCount; ++i) {
        Product line;
        line.id = i;
        line.arName = QStringLiteral("منتج تجريبي %1").arg(i);
        line.enName = QStringLiteral("Sample product %1").arg(i);
        line.count = 1;
        line.sellingPrice = 1.25;
        lines.append(line);
    }
    sale.products = lines;
    sale.subTotal = Money::fromHalalas(125 * lineCount);
    sale.tax = Money();
    sale.total = sale.subTotal;
    Payments cash;
    cash.amount = sale.total;
    cash.methodId = QStringLiteral("2");
    sale.payments = QList<Payments>{cash};
    return sale;
}

void drawSample(PrinterPaper paper, ReceiptData data)
{
    try {
        ReceiptLogo::image(data.logoBase64); // kept for the receipts
        data.logoBase64.reset();
        QList<bool> settings(InvoiceSettings::SwitchCount, false);
        settings[InvoiceSettings::ShowBarcodeSimple] = true;
        settings[InvoiceSettings::ShowEnglish] = true;
        // The allocator hands blocks above a threshold straight back to the
        // system when they are freed, so each printout would touch fresh
        // pages for its decoded PNG and rows. With the threshold raised, the
        // blocks of the printouts below stay with this thread's heap, ready
        // for the next. (Freeing one large block raises it too, but a
        // compiler may leave out an allocation nothing reads: clang did.)
#ifdef __GLIBC__
        mallopt(M_MMAP_THRESHOLD, int(kLargeBlock));
        mallopt(M_TRIM_THRESHOLD, int(2 * kLargeBlock));
#endif
        // Twice, the second a little shorter, as receipts of a day vary.
        for (const int lines : {kSampleLines, kSampleLines * 3 / 4}) {
            const QImage drawn = InvoiceHelper::generateInvoiceImage(sampleSale(lines), paper, settings, data);
            ESCPrinterService(ReceiptBuilder::greyImage(drawn)).bytes(paper);
            ESCPrinterService(ReceiptBuilder::greyPng(drawn)).bytes(paper); // the PNG road of HTML printouts
        }
    } catch (const std::exception &e) {
        qCInfo(lcPrinting) << "the print path could not be readied:" << e.what();
    }
}

} // namespace

namespace PrintWarmUp {

QFuture<void> start(PrinterPaper paper, const ReceiptData &data)
{
    if (AppSettings::current().browserWarmUp)
        HtmlSnapshot::instance().warmUp();
    ReceiptData sample;
    sample.logoBase64 = data.logoBase64;
    return PrintThread::run([paper, sample] { drawSample(paper, sample); });
}

} // namespace PrintWarmUp
