#include "core/helpers/invoice/print_warm_up.h"

#include <QtConcurrent>

#include "printing/esc_printer_service.h"
#include "core/helpers/invoice/invoice_helper.h"
#include "core/helpers/invoice/receipt_builder.h"
#include "core/helpers/invoice/receipt_logo.h"
#include "core/model/init/invoice_settings.h"
#include "base/app_settings.h"
#include "base/log.h"
#include "html_snapshot/html_snapshot.h"

namespace {

Invoice sampleSale()
{
    Invoice sale;
    sale.invoiceNo = QStringLiteral("INV-0");
    sale.invoiceDate = QStringLiteral("2000-01-01 00:00:00.000");
    Product line;
    line.id = 0;
    line.arName = QStringLiteral("منتج تجريبي");
    line.enName = QStringLiteral("Sample product");
    line.count = 1;
    line.sellingPrice = 1;
    sale.products = QList<Product>{line};
    sale.subTotal = 1;
    sale.tax = 0;
    sale.total = 1;
    Payments cash;
    cash.amount = 1;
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
        const QImage drawn = InvoiceHelper::generateInvoiceImage(sampleSale(), paper, settings, data);
        ESCPrinterService(ReceiptBuilder::greyImage(drawn)).bytes(paper);
        ESCPrinterService(ReceiptBuilder::greyPng(drawn)).bytes(paper); // the PNG road of HTML printouts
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
    return QtConcurrent::run(drawSample, paper, sample);
}

} // namespace PrintWarmUp
