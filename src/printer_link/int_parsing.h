#pragma once

#include <QByteArray>
#include <QList>

namespace IntParsing {

// Network writes go out in pieces of this many bytes, so a large raster
// image reaches the printer as a sequence of small writes.
inline constexpr qsizetype chunkSize = 1250;

// [0, 1250), [1250, 2500), ... with the last piece ending at the end of the
// bytes; 1250 bytes or fewer give one piece, the bytes themselves.
QList<QByteArray> chunkBy(const QByteArray &bytes);

} // namespace IntParsing
