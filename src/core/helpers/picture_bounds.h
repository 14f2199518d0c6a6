#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

// Pictures from outside (product and category pictures, logos) are judged
// from their header before any pixel is decoded: a file of a few hundred
// kilobytes can claim 5600 × 5600 pixels (125 MB decoded) or 1 × 10,000.
// Decoding takes a while for a big picture: callers run decode() off the
// UI thread.
namespace PictureBounds {

struct Limits
{
    qint64 maxBytes = 16LL * 1024 * 1024;
    qint64 maxPixels = 4096LL * 4096; // width × height
    double maxAspect = 16;            // the long side over the short one
};

// What product pictures may be: the bytes cap of the settings, and no more
// pixels or a longer shape than a tile or a list row can show.
Limits productPictures();

// Why the picture is refused (for the log), or none when it may be decoded.
// Only the header is read.
std::optional<QString> refusal(const QByteArray &bytes, const Limits &limits);

// The decoded picture, or a null image when it is refused (logged) or
// cannot be decoded.
QImage decode(const QByteArray &bytes, const Limits &limits);

} // namespace PictureBounds
