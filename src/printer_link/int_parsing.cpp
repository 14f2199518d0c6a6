/*
 * Cuts a byte array into consecutive pieces of at most chunkSize bytes.
 */
#include "printer_link/int_parsing.h"

#include "base/log.h"

namespace IntParsing {

QList<QByteArray> chunkBy(const QByteArray &bytes)
{
    // Empty input also returns here, as one empty piece.
    if (bytes.size() <= chunkSize)
        return {bytes};
    QList<QByteArray> chunks;
    // Rounds up: 3000 bytes give 4249 / 1250 = 3 pieces.
    chunks.reserve((bytes.size() + chunkSize - 1) / chunkSize);
    for (qsizetype start = 0; start < bytes.size(); start += chunkSize) {
        const qsizetype end = std::min(start + chunkSize, bytes.size());
        qCDebug(lcPrinting).nospace() << "startIndex=" << start << " || endIndex=" << end;
        chunks.append(bytes.mid(start, end - start));
    }
    return chunks;
}

} // namespace IntParsing
