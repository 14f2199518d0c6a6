#pragma once

#include <QImage>
#include <QString>

#include "core/helpers/invoice/receipt_data.h"
#include "core/model/invoice.h"

// The A4 tax invoice of a sale, left to right with English labels at the
// left and Arabic at the right, written as a one-page PDF into a private
// temporary folder. Amounts are the posted sale's and its lines' own.
class A4Invoice
{
public:
    // Writes the PDF and returns its path; throws ReceiptError on failure.
    static QString pdf(const Invoice &sale, const ReceiptData &data);
    // The page drawn as an image (for previews and tests), width in pixels.
    static QImage image(const Invoice &sale, const ReceiptData &data, int width = 1240);
    // The page's content as rich text (every outside text escaped).
    static QString html(const Invoice &sale, const ReceiptData &data);
    // The page's QR code: the sale's QR text from the back office drawn as
    // a QR (or, when the text is a small square PNG, that picture), else the
    // ZATCA text made here. Null when the text fits no QR symbol.
    static QImage qrCode(const Invoice &sale, const ReceiptData &data);
    // Payment kinds of the sale, e.g. "cash, visa".
    static QString payments(const Invoice &sale);
};
