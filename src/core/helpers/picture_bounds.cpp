/*
 * Holds a picture to limits on bytes, pixels and shape before its pixels are decoded. Both
 * refusal() and decode() ask judge(), where an empty result means accepted; the first returns the
 * reason, the second logs it and returns a null image.
 */
#include "core/helpers/picture_bounds.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>

#include "core/utils/app_settings.h"
#include "core/utils/log.h"

namespace PictureBounds {

// Only the byte limit comes from the settings; the others keep the defaults of Limits.
Limits productPictures()
{
    Limits limits;
    limits.maxBytes = AppSettings::current().maxPictureBytes;
    return limits;
}

namespace {

std::optional<QString> judge(QImageReader &reader, qint64 bytes, const Limits &limits)
{
    if (bytes > limits.maxBytes)
        return QStringLiteral("%1 bytes, over the limit of %2").arg(bytes).arg(limits.maxBytes);
    const QSize size = reader.size(); // from the header
    // Also keeps a side of zero out of the division below.
    if (!size.isValid() || size.isEmpty())
        return QStringLiteral("no readable size");
    // Widened before multiplying, since 50000 × 50000 does not fit in an int.
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > limits.maxPixels)
        return QStringLiteral("%1 × %2 pixels, over the limit of %3").arg(size.width()).arg(size.height()).arg(limits.maxPixels);
    // Longer side over shorter, so 3000 × 100 and 100 × 3000 both give 30.
    const double aspect = double(std::max(size.width(), size.height())) / std::min(size.width(), size.height());
    if (aspect > limits.maxAspect)
        return QStringLiteral("%1 × %2 pixels, longer than %3 to 1").arg(size.width()).arg(size.height()).arg(limits.maxAspect);
    return std::nullopt;
}

} // namespace

std::optional<QString> refusal(const QByteArray &bytes, const Limits &limits)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return judge(reader, bytes.size(), limits);
}

QImage decode(const QByteArray &bytes, const Limits &limits)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (const std::optional<QString> why = judge(reader, bytes.size(), limits)) {
        qCWarning(lcNetwork) << "picture left out:" << *why;
        return {};
    }
    // A header that lies about the size is held to the bound all the same.
    reader.setAllocationLimit(int(std::min<qint64>((limits.maxPixels * 4) / (1024 * 1024) + 1, 1024)));
    // The limit just set is in megabytes, at 4 bytes a pixel: 10,000,000 pixels give 38 + 1 = 39.
    // A picture needing more fails here and comes back null.
    QImage image = reader.read();
    if (image.isNull())
        qCDebug(lcNetwork) << "picture could not be decoded:" << reader.errorString();
    return image;
}

} // namespace PictureBounds
