#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

// The limits a picture from outside (store logo, product picture, a QR the
// back office sends) is read under. Everything is checked from the file's
// header before a pixel is decoded, so an oversized or oddly shaped picture
// costs neither time nor memory.
struct PictureBounds
{
    qint64 maxBytes = 16LL * 1024 * 1024;
    int maxSide = 4096;      // pixels, either side
    qint64 maxPixels = 16LL * 1024 * 1024;
    double maxTall = 16.0;   // height / width
    double maxWide = 16.0;   // width / height
    QByteArrayList formats;  // the formats taken ("png"); empty: any Qt reads
};

namespace BoundedPicture {

// The picture's size as its header gives it, when the picture keeps within
// the bounds; otherwise none, with the reason in why.
std::optional<QSize> check(const QByteArray &bytes, const PictureBounds &bounds, QString *why = nullptr);

// The decoded picture, when it keeps within the bounds and decodes to the
// size its header announced; otherwise a null image, with the reason in why.
QImage decode(const QByteArray &bytes, const PictureBounds &bounds, QString *why = nullptr);

} // namespace BoundedPicture
