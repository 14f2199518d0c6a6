#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include "core/cubit/home/invoice/printers/utils/services/printer_paper.h"
#include "core/enums/order_type.h"
#include "core/helpers/invoice/receipt_data.h"
#include "core/model/invoice.h"

// Raised when a printout cannot be drawn (a QR text too long for any symbol,
// a barcode the encoder refuses). The print job shows its text.
class ReceiptError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The customer's thermal receipt of a sale and its ZATCA QR code. Every
// amount printed is the posted sale's own (sub total, discount, tax lines,
// total, VAT): nothing is priced again here.
class InvoiceHelper
{
public:
    // The receipt drawn on the paper's dot width, as a grey PNG.
    static QByteArray generateInvoice(const Invoice &sale, PrinterPaper paper, const QList<bool> &settings,
                                      const ReceiptData &data);
    static QImage generateInvoiceImage(const Invoice &sale, PrinterPaper paper, const QList<bool> &settings,
                                       const ReceiptData &data);

    // ZATCA tag-length-value text, Base64: 1 seller, 2 VAT number, 3 time,
    // 4 total, 5 VAT total. A value longer than a length byte can say is cut
    // to 255 bytes at a character boundary.
    static QString generateQrCode(const QString &invoiceTime, const QString &total, const QString &sellerName,
                                  const QString &vatTotal, const QString &vatNumber);
    // A square QR code (level L, automatic version), black on white, size × size.
    static QImage getQRImage(const QString &text, int size);
    // Code 128 of the text with the text beneath the bars, about width wide
    // (whole dots per bar module, never under two) and height high.
    static QImage getBarcode(const QString &text, int width, int height);
    // "Pickup / طلب سفري", "Dine in / طلب محلي", "Delivery / طلب توصيل".
    static QString getOrderType(OrderType type);
    // The label in English followed by Arabic (one blank for no Arabic).
    static QString checkEnglish(const QString &english, const QString &arabic);
    // Shortest decimal form that always shows a fraction: 100 -> "100.0".
    static QString shortestWithFraction(double value);
};
