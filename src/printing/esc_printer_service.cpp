#include "printing/esc_printer_service.h"

#include <QBuffer>
#include <QFuture>
#include <QImageReader>
#include <limits>

#include "printing/esc_pos_error.h"
#include "printing/esc_pos_generator.h"
#include "printing/png_raster.h"
#include "base/log.h"

namespace {

// What a receipt can be: a PNG no wider than a few paper widths at the
// capture scale, and no taller (once sized to the paper) than a few metres
// of paper. Anything else is refused before it is decoded or scaled.
constexpr int kMaxSourceWidth = 8192;
constexpr int kMaxSourceHeight = 65536;
constexpr qint64 kMaxPrintHeightDots = 24000; // 3 m at 8 dots per mm

bool isPng(const QByteArray &bytes)
{
    return bytes.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n"));
}

qint64 scaledHeight(int width, int height, int widthDots)
{
    return std::max<qint64>(1, qint64(widthDots) * height / width);
}

} // namespace

ESCPrinterService::ESCPrinterService(QByteArray png) : _image(std::move(png)) {}

ESCPrinterService::ESCPrinterService(QImage image) : _drawn(std::move(image)) {}

void ESCPrinterService::checkReceiptSize(QSize size, int widthDots)
{
    if (!size.isValid() || size.width() <= 0 || size.height() <= 0)
        throw EscPosError("the printout image cannot be decoded");
    if (size.width() > kMaxSourceWidth || size.height() > kMaxSourceHeight
        || scaledHeight(size.width(), size.height(), widthDots) > kMaxPrintHeightDots)
        throw EscPosError("the printout image is too large to print");
}

QImage ESCPrinterService::decodeReceipt(const QByteArray &png, int widthDots)
{
    if (!isPng(png))
        throw EscPosError("the printout image is not a PNG");
    QByteArray bytes = png; // the reader needs a device it may seek
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    checkReceiptSize(reader.size(), widthDots);
    QImage decoded = reader.read();
    if (decoded.isNull())
        throw EscPosError("the printout image cannot be decoded");
    return decoded;
}

QImage ESCPrinterService::fitToWidth(const QImage &image, int widthDots)
{
    // Whole part of width × height / image width, in integers so that
    // 288 × 500 becomes exactly 576 × 1000.
    if (image.width() <= 0 || image.height() <= 0)
        throw EscPosError("the printout image cannot be decoded");
    const qint64 height = scaledHeight(image.width(), image.height(), widthDots);
    if (image.width() == widthDots && image.height() == height)
        return image;
    if (height > kMaxPrintHeightDots)
        throw EscPosError("the image is too tall to print");
    return image.scaled(widthDots, int(height), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QByteArray ESCPrinterService::bytes(PrinterPaper paper, bool drawer)
{
    _profile = CapabilityProfile::load(QStringLiteral("default"));
    qCDebug(lcPrinting) << "default";
    _paper = paper;

    const int widthDots = paperWidthDots(paper);
    EscPosGenerator generator(paper, *_profile);
    QByteArray out;
    // A plain PNG already as wide as the paper (what the browser captures)
    // goes straight to raster rows; everything else through a decoded image.
    std::optional<QByteArray> rows;
    const std::optional<QSize> plain = _drawn ? std::nullopt : PngRaster::directSize(_image);
    if (plain && plain->width() == widthDots) {
        checkReceiptSize(*plain, widthDots);
        rows = PngRaster::rows(_image);
    }
    if (rows) {
        out = generator.imageRaster(*rows, plain->width(), plain->height());
    } else {
        QImage source;
        if (_drawn) {
            checkReceiptSize(_drawn->size(), widthDots);
            source = *_drawn;
        } else {
            source = decodeReceipt(_image, widthDots);
        }
        out = generator.imageRaster(fitToWidth(source, widthDots));
    }
    out += generator.feed(2);
    out += generator.cut(PosCutMode::full);
    if (drawer)
        out += generator.drawer();
    return out;
}

QFuture<QByteArray> ESCPrinterService::getBytes(PrinterPaper paper, bool drawer)
{
    try {
        return QtFuture::makeReadyFuture(bytes(paper, drawer));
    } catch (...) {
        return QtFuture::makeExceptionalFuture<QByteArray>(std::current_exception());
    }
}
