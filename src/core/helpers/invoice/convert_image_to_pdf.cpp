/*
 * Fits a receipt image onto an A4 page and leaves the PDF in a folder of its own for an outside
 * viewer. convertImageToPdf decodes the PNG before any folder is made, then passes the image and a
 * path from newPrivatePdfPath to writeImagePdf. That draws at receiptPlacementOnA4 and ends with
 * finishPrivatePdf, which throws unless a non-empty file is there.
 */
#include "core/helpers/invoice/convert_image_to_pdf.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "core/helpers/invoice/invoice_helper.h"
#include "core/helpers/invoice/private_pdf_folders.h"

namespace {
constexpr qreal kMargin = 56.6929;                  // 2 cm in points
constexpr qreal kPageWidth = 595.2756;
constexpr qreal kPrintableWidth = kPageWidth - 2 * kMargin;
constexpr qreal kBoxHeight = 688.503937007874;      // printable height less 40 points
constexpr qreal kPrintableHeight = 841.8898 - 2 * kMargin;
} // namespace

QRectF receiptPlacementOnA4(const QSize &imageSize)
{
    if (imageSize.isEmpty())
        return {};
    // A 576 x 2000 image would be 198.3 points wide at full box height, which fits the printable
    // 481.9, so it lands at x 198.5, y 76.7. A 1000 x 500 image would need 1377 points, so the
    // width limits it to 481.9 x 240.9.
    const qreal targetWidth = qreal(imageSize.width()) * kBoxHeight / imageSize.height();
    const qreal boxWidth = std::min(targetWidth, kPrintableWidth);
    // Contain: the image keeps its aspect ratio inside boxWidth x kBoxHeight.
    const qreal scale = std::min(boxWidth / imageSize.width(), kBoxHeight / imageSize.height());
    const QSizeF size(imageSize.width() * scale, imageSize.height() * scale);
    return QRectF(kMargin + (kPrintableWidth - size.width()) / 2, kMargin + (kPrintableHeight - size.height()) / 2,
                  size.width(), size.height());
}

QString safePdfName(const QString &name)
{
    QString out;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            out += QLatin1Char('_');
        else if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            out += c;
    }
    // Separators are already replaced here: "../a" has become ".._a" and ends as "_a". A bare
    // ".pdf" shrinks to "pdf", which the check below treats as no name.
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    out = out.trimmed();
    if (out.isEmpty() || out == QLatin1String("pdf"))
        out = QStringLiteral("Invoice.pdf");
    return out;
}

QString convertImageToPdf(const QByteArray &png, const QString &fileName)
{
    const QImage image = QImage::fromData(png, "PNG");
    if (image.isNull())
        throw ReceiptError("the receipt image cannot be read");
    const QString path = newPrivatePdfPath(fileName);
    writeImagePdf(image, path);
    return path;
}

void writeImagePdf(const QImage &image, const QString &path)
{
    // The inner block destroys the writer before finishPrivatePdf looks at the file, so the PDF is
    // closed by then. The catch removes the whole folder around path, so path must lie in a folder
    // that holds nothing else.
    try {
        {
            QPdfWriter writer(path);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
            writer.setResolution(72); // one unit per point
            QPainter painter;
            if (!painter.begin(&writer))
                throw ReceiptError("the PDF file cannot be written");
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(receiptPlacementOnA4(image.size()), image);
            painter.end();
        }
        finishPrivatePdf(path);
    } catch (...) {
        QDir(QFileInfo(path).path()).removeRecursively(); // no viewer will open it
        throw;
    }
}

QString newPrivatePdfPath(const QString &fileName)
{
    QTemporaryDir dir(QDir::temp().filePath(PrivatePdfFolders::pattern() + QStringLiteral("XXXXXX")));
    if (!dir.isValid())
        throw ReceiptError(("no private temporary folder: " + dir.errorString()).toStdString());
    dir.setAutoRemove(false); // the desktop's viewer opens it after we return
    PrivatePdfFolders::instance().track(dir.path()); // removed once the viewer is done
    return dir.filePath(safePdfName(fileName));
}

void finishPrivatePdf(const QString &path)
{
    QFile file(path);
    if (!file.exists() || file.size() == 0)
        throw ReceiptError("the PDF file cannot be written");
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
