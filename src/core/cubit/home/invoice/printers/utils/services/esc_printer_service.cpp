/*
 * Turns a stored PNG into the ESC/POS byte stream of one printout. The picture is decoded, scaled
 * to the paper's width in dots, rastered by EscPosGenerator, then followed by a feed, a cut and,
 * if wanted, the drawer pulse. bytes does the work and throws on failure; getBytes runs it at once
 * and hands back a future that is already finished.
 */
#include "core/cubit/home/invoice/printers/utils/services/esc_printer_service.h"

#include <QFuture>
#include <limits>

#include "core/cubit/home/invoice/printers/utils/services/esc_pos_error.h"
#include "core/cubit/home/invoice/printers/utils/services/esc_pos_generator.h"
#include "core/repository/app_local_storage.h"
#include "core/utils/log.h"

ESCPrinterService::ESCPrinterService(QByteArray png) : _image(std::move(png)) {}

// Needs a decoded image, since its width is the divisor. The height never drops below one row:
// 2000 × 1 on 576 dots gives 576 / 2000 = 0, raised to 1.
QImage ESCPrinterService::fitToWidth(const QImage &image, int widthDots)
{
    // Whole part of width × height / image width, in integers so that
    // 288 × 500 becomes exactly 576 × 1000.
    const qint64 height = std::max<qint64>(1, qint64(widthDots) * image.height() / image.width());
    if (image.width() == widthDots && image.height() == height)
        return image;
    // Bounds width × height × 4 bytes per pixel to an int, which also keeps the cast below in
    // range. At 576 dots the limit is 932067 rows.
    if (height > std::numeric_limits<int>::max() / 4 / widthDots)
        throw EscPosError("the image is too tall to print");
    return image.scaled(widthDots, int(height), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QByteArray ESCPrinterService::bytes(PrinterPaper paper, bool drawer)
{
    _profile = CapabilityProfile::load(QStringLiteral("default"));
    qCDebug(lcPrinting) << "default";
    _paper = paper;

    const QImage decoded = QImage::fromData(_image, "PNG");
    if (decoded.isNull())
        throw EscPosError("the printout image cannot be decoded");
    const QImage image = fitToWidth(decoded, paperWidthDots(paper));

    EscPosGenerator generator(paper, *_profile);
    QByteArray out = generator.imageRaster(image);
    out += generator.feed(2);
    out += generator.cut(PosCutMode::full);
    // The pulse needs both the caller's request and the stored switch.
    if (drawer && AppLocalStorage::getData(QStringLiteral("open_drawer")).toBool())
        out += generator.drawer();
    return out;
}

QFuture<QByteArray> ESCPrinterService::getBytes(PrinterPaper paper, bool drawer)
{
    try {
        // bytes throws in the calling thread; the catch moves that exception into the future, so
        // callers handle failure in one place.
        return QtFuture::makeReadyFuture(bytes(paper, drawer));
    } catch (...) {
        return QtFuture::makeExceptionalFuture<QByteArray>(std::current_exception());
    }
}
