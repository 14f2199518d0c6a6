#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include "printing/printer_paper.h"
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
    // The receipt drawn on the paper's dot width. printed: when given, every
    // left/right line drawn as {label, value} and every sale line as {its
    // Arabic name, its cells after the name joined by " | "}, so the
    // figures on the paper can be read back. A line lists its net before
    // discounts, so the lines add up to the sub total.
    static QImage generateInvoiceImage(const Invoice &sale, PrinterPaper paper, const QList<bool> &settings,
                                       const ReceiptData &data, QList<std::pair<QString, QString>> *printed = nullptr);

    // ZATCA tag-length-value text, Base64: 1 seller, 2 VAT number, 3 time,
    // 4 total, 5 VAT total. A value longer than a length byte can say is cut
    // to 255 bytes at a character boundary.
    static QString generateQrCode(const QString &invoiceTime, const QString &total, const QString &sellerName,
                                  const QString &vatTotal, const QString &vatNumber);
    // The ZATCA QR text of a sale: its time in ISO 8601 local time
    // (yyyy-MM-ddTHH:mm:ss, read from whatever form the sale's date has), its
    // posted total and its value-added tax alone (excise and other taxes
    // left out), both with two decimals. `undated` stands for a date that
    // cannot be read.
    static QString zatcaQr(const Invoice &sale, const std::optional<Store> &store, const QDateTime &undated);
    // The sale's date as the QR's ISO 8601 local time; `undated` when the
    // date cannot be read.
    static QString qrTime(const std::optional<QString> &date, const QDateTime &undated);
    // The value-added tax of a sale: its tax entries of the lines' first
    // tax (the other taxes, such as excise or fees, left out).
    static Money vatTotal(const Invoice &sale);
    // The names of the methods that paid a sale (amount above 0), in the
    // order of its payments, each once: "نقدي + مدى" for a split sale.
    static QString payMethodNames(const Invoice &sale, const ReceiptData &data);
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
