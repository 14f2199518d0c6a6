#include "core/helpers/invoice/print_warm_up.h"
#include "core/helpers/invoice/print_thread.h"

#include "printing/esc_printer_service.h"
#include "core/helpers/invoice/invoice_helper.h"
#include "core/helpers/invoice/receipt_builder.h"
#include "core/helpers/invoice/receipt_logo.h"
#include "core/model/init/invoice_settings.h"
#include "base/app_settings.h"
#include "base/log.h"
#include "html_snapshot/html_snapshot.h"

namespace {

// As long as a busy counter's receipts commonly are: the memory it takes is
// touched once here and kept by the print thread, where a receipt drawn
// first after start would otherwise fault in every page of its image.
constexpr int kSampleLines = 60;

Invoice sampleSale()
{
    Invoice sale;
    sale.invoiceNo = QStringLiteral("INV-0");
    sale.invoiceDate = QStringLiteral("2000-01-01 00:00:00.000");
    QList<Product> lines;
    for (int i = 0; i < kSampleLines; ++i) {
        Product line;
        line.id = i;
        line.arName = QStringLiteral("منتج تجريبي %1").arg(i);
        line.enName = QStringLiteral("Sample product %1").arg(i);
        line.count = 1;
        line.sellingPrice = 1.25;
        lines.append(line);
    }
    sale.products = lines;
    sale.subTotal = 1.25 * kSampleLines;
    sale.tax = 0;
    sale.total = 1.25 * kSampleLines;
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
        // Twice: the first round's large blocks come from the system and go
        // back to it, which teaches the allocator to keep blocks that large;
        // the second round's pages then stay with this thread for the receipts.
        for (int round = 0; round < 2; ++round) {
            const QImage drawn = InvoiceHelper::generateInvoiceImage(sampleSale(), paper, settings, data);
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
