#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <optional>

#include "printing/capability_profile.h"
#include "printing/printer_paper.h"

// Turns one rendered printout (PNG bytes) into the ESC/POS stream a receipt
// printer prints: the image as raster sized to the paper, a feed of two
// lines, a full cut and, when asked for, the cash-drawer pulse.
class ESCPrinterService
{
public:
    explicit ESCPrinterService(QByteArray png);
    // A printout drawn here: the same checks and stream as its PNG, without
    // encoding and decoding it.
    explicit ESCPrinterService(QImage image);

    // Completes at once on the calling thread; fails with EscPosError when
    // the profile "default" is missing or the image cannot be decoded or
    // encoded. The cash-drawer pulse is appended when drawer is true; the
    // caller decides whether the sale may open the drawer.
    QFuture<QByteArray> getBytes(PrinterPaper paper, bool drawer = false);
    // The same, returning the bytes or throwing.
    QByteArray bytes(PrinterPaper paper, bool drawer = false);

    // The image scaled to the width in dots, height in proportion (the whole
    // part, at least one row). An image already that wide is left untouched.
    // Throws EscPosError when the scaled height is more than any receipt.
    static QImage fitToWidth(const QImage &image, int widthDots);
    // Decodes printout bytes: PNG only (by content, whatever the name says),
    // with its size checked from the header before any pixel is decoded.
    // Throws EscPosError for anything that is not a receipt.
    static QImage decodeReceipt(const QByteArray &png, int widthDots);
    // The size checks of decodeReceipt on an image already decoded.
    static void checkReceiptSize(QSize size, int widthDots);

    const QByteArray &image() const { return _image; }
    std::optional<PrinterPaper> paper() const { return _paper; }
    const std::optional<CapabilityProfile> &profile() const { return _profile; }

private:
    QByteArray _image;
    std::optional<QImage> _drawn;
    std::optional<PrinterPaper> _paper;
    std::optional<CapabilityProfile> _profile;
};
