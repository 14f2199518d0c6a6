/*
 * Reads pictures held in memory under the caller's limits. Both check and decode go through the
 * same two gates, first byte count and format, then the size the header gives; only decode goes on
 * to the pixels. The first gate that fails writes its reason through refuse, and the caller gets
 * an empty result.
 */
#include "core/utils/bounded_picture.h"

#include <QBuffer>
#include <QImageReader>

namespace {

bool refuse(QString *why, const QString &reason)
{
    // Callers that don't need the reason pass null.
    if (why)
        *why = reason;
    return false;
}

// Opens a reader on the bytes that takes only the allowed formats.
bool openReader(QImageReader &reader, QBuffer &buffer, const PictureBounds &bounds, QString *why)
{
    if (bounds.maxBytes > 0 && buffer.size() > bounds.maxBytes)
        return refuse(why, QStringLiteral("the picture is larger than %1 bytes").arg(bounds.maxBytes));
    reader.setDevice(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    if (format.isEmpty())
        return refuse(why, QStringLiteral("the picture is of no known kind"));
    if (!bounds.formats.isEmpty() && !bounds.formats.contains(format))
        return refuse(why, QStringLiteral("a picture of kind %1 is not taken").arg(QString::fromLatin1(format)));
    reader.setFormat(format); // decided once: nothing else reads it
    reader.setDecideFormatFromContent(false);
    return true;
}

bool sizeWithin(const QSize &size, const PictureBounds &bounds, QString *why)
{
    // Refusing zero sides here also keeps the divisions below from dividing by zero.
    if (!size.isValid() || size.isEmpty())
        return refuse(why, QStringLiteral("the picture gives no size"));
    const int w = size.width();
    const int h = size.height();
    // The product is taken in 64 bits, as a caller's larger maxSide could let it overflow an int.
    // By default 4096 x 4096 is exactly maxPixels and passes.
    if (w > bounds.maxSide || h > bounds.maxSide || qint64(w) * h > bounds.maxPixels)
        return refuse(why, QStringLiteral("the picture of %1 x %2 pixels is too large").arg(w).arg(h));
    // With the default 16.0, 100 x 1600 passes and 100 x 1601 is refused.
    if (double(h) / w > bounds.maxTall || double(w) / h > bounds.maxWide)
        return refuse(why, QStringLiteral("the picture of %1 x %2 pixels is too narrow or too flat").arg(w).arg(h));
    return true;
}

} // namespace

namespace BoundedPicture {

std::optional<QSize> check(const QByteArray &bytes, const PictureBounds &bounds, QString *why)
{
    // Declared before the reader, which keeps a pointer to it, so that it is destroyed after it.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader;
    if (!openReader(reader, buffer, bounds, why))
        return std::nullopt;
    const QSize size = reader.size();
    if (!sizeWithin(size, bounds, why))
        return std::nullopt;
    return size;
}

QImage decode(const QByteArray &bytes, const PictureBounds &bounds, QString *why)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader;
    if (!openReader(reader, buffer, bounds, why))
        return {};
    const QSize size = reader.size();
    if (!sizeWithin(size, bounds, why))
        return {};
    // A header that understates the size cannot make the decoder allocate more.
    reader.setAllocationLimit(int(std::max<qint64>(1, bounds.maxPixels * 4 / (1024 * 1024) + 1)));
    // Under the default bounds the limit just set is 16777216 * 4 / 1048576 + 1 = 65 megabytes; an
    // image needing more comes back null.
    QImage image = reader.read();
    if (image.isNull()) {
        refuse(why, QStringLiteral("the picture cannot be read: ") + reader.errorString());
        return {};
    }
    if (image.size() != size) {
        refuse(why, QStringLiteral("the picture is not of the size its header gives"));
        return {};
    }
    return image;
}

} // namespace BoundedPicture
