/*
 * Turns a printer byte stream into a list of readable commands, a stacked picture and the loose
 * text, so that a test can check each of them. The walk keeps one position and stops at the first
 * error; the picture is put together only after the whole stream was understood. A separate helper
 * reduces any picture to pure black and white, the same two colours the decoded picture has.
 */
#pragma once

// A small ESC/POS reader for the tests, written from the command definitions
// (ESC/POS command reference), independent of the program's own encoder. It
// walks a byte stream command by command, refuses anything it does not know,
// and rebuilds the printed raster image from the GS v 0 commands.

#include <QByteArray>
#include <QImage>
#include <QStringList>

// Check error first. After an error the lists and the text still hold what was met up to that
// point, while image stays null; it is also null when the stream has no raster.
struct DecodedPrint
{
    QImage image;           // raster commands stacked top to bottom; black = dot printed
    QList<QSize> rasters;   // each raster command's size in dots
    QStringList commands;   // what was met, in order ("align 1", "raster 576x1000", "cut full", ...)
    QByteArray text;        // printable bytes met outside commands
    QString error;          // empty when the whole stream was understood
};

inline DecodedPrint decodeEscPos(const QByteArray &stream)
{
    DecodedPrint out;
    QList<QImage> bands;
    const auto *p = reinterpret_cast<const uchar *>(stream.constData());
    const qsizetype n = stream.size();
    qsizetype i = 0;
    // Counts from the command's first byte: need(3) covers ESC, its letter and one parameter. On
    // failure it sets the error, and the branches that follow must not overwrite it, which is why
    // they test for an empty error first.
    auto need = [&](qsizetype count) {
        if (i + count > n) {
            out.error = QStringLiteral("stream ends inside a command at %1").arg(i);
            return false;
        }
        return true;
    };
    // Every pass either moves i forward or sets an error, so the loop ends on any input.
    while (i < n && out.error.isEmpty()) {
        const uchar b = p[i];
        if (b == 0x0A) {
            out.commands << QStringLiteral("LF");
            ++i;
        } else if (b == 0x1B) { // ESC
            if (!need(2))
                break;
            const uchar c = p[i + 1];
            if (c == '@') {
                out.commands << QStringLiteral("init");
                i += 2;
            } else if (c == 'a' && need(3)) {
                // The parameter may come as a number or as its digit: 1 and '1' (0x31) both give
                // 1.
                const int m = p[i + 2] >= '0' ? p[i + 2] - '0' : p[i + 2];
                if (m > 2)
                    out.error = QStringLiteral("bad alignment");
                out.commands << QStringLiteral("align %1").arg(m);
                i += 3;
            } else if (c == 'E' && need(3)) {
                // Only the lowest bit counts, so 1 and '1' both mean bold on.
                out.commands << QStringLiteral("bold %1").arg(p[i + 2] & 1);
                i += 3;
            } else if (c == 'd' && need(3)) {
                out.commands << QStringLiteral("feed %1").arg(p[i + 2]);
                i += 3;
            } else if (c == '$' && need(4)) {
                // Low byte first: 0x40 0x01 is 64 + 256 = column 320.
                out.commands << QStringLiteral("column %1").arg(p[i + 2] + 256 * p[i + 3]);
                i += 4;
            } else if (c == 'p' && need(5)) {
                const int m = p[i + 2] >= '0' ? p[i + 2] - '0' : p[i + 2];
                // 0 or '0' is reported as pin 2, any other value as pin 5. The two numbers after
                // it are the raw time bytes, not milliseconds.
                out.commands << QStringLiteral("pulse pin%1 %2 %3").arg(m == 0 ? 2 : 5).arg(p[i + 3]).arg(p[i + 4]);
                i += 5;
            } else if (out.error.isEmpty()) {
                out.error = QStringLiteral("unknown ESC command 0x%1").arg(c, 2, 16, QLatin1Char('0'));
            }
        } else if (b == 0x1C) { // FS
            if (need(2) && p[i + 1] == '.') {
                out.commands << QStringLiteral("kanji off");
                i += 2;
            } else if (out.error.isEmpty()) {
                out.error = QStringLiteral("unknown FS command");
            }
        } else if (b == 0x1D) { // GS
            if (!need(2))
                break;
            const uchar c = p[i + 1];
            if (c == 'V' && need(3)) {
                const int m = p[i + 2];
                if (m == 0 || m == '0')
                    out.commands << QStringLiteral("cut full");
                else if (m == 1 || m == '1')
                    out.commands << QStringLiteral("cut partial");
                else
                    out.error = QStringLiteral("unknown cut");
                i += 3;
            } else if (c == 'v' && need(8) && p[i + 2] == '0') {
                const int mode = p[i + 3];
                // Width is in bytes and height in dots, each low byte first: 72 bytes make a row
                // of 576 dots.
                const int xBytes = p[i + 4] | (p[i + 5] << 8);
                const int rows = p[i + 6] | (p[i + 7] << 8);
                if (mode != 0 && mode != '0') {
                    out.error = QStringLiteral("scaled raster not expected");
                    break;
                }
                // The eight header bytes are passed first, so need now measures the picture data
                // alone. The product is taken as qsizetype because two 16-bit sizes can overflow
                // an int.
                i += 8;
                if (!need(qsizetype(xBytes) * rows))
                    break;
                QImage band(xBytes * 8, rows, QImage::Format_RGB32);
                band.fill(Qt::white);
                // Rows are packed without padding, and the highest bit is the leftmost dot: x = 10
                // is bit 0x20 of the row's second byte.
                for (int y = 0; y < rows; ++y)
                    for (int x = 0; x < xBytes * 8; ++x)
                        if (p[i + qsizetype(y) * xBytes + x / 8] & (0x80 >> (x % 8)))
                            band.setPixel(x, y, qRgb(0, 0, 0));
                i += qsizetype(xBytes) * rows;
                bands << band;
                out.rasters << band.size();
                out.commands << QStringLiteral("raster %1x%2").arg(band.width()).arg(rows);
            } else if (out.error.isEmpty()) {
                out.error = QStringLiteral("unknown GS command 0x%1").arg(c, 2, 16, QLatin1Char('0'));
            }
        } else if (b >= 0x20) {
            // Bytes above 0x7F land here too and are kept as they came, without decoding.
            out.text += char(b);
            ++i;
        } else {
            out.error = QStringLiteral("unexpected control byte 0x%1 at %2").arg(b, 2, 16, QLatin1Char('0')).arg(i);
        }
    }
    int height = 0;
    // Bands are stacked without gaps, so all must be as wide as the first; otherwise no picture is
    // built.
    for (const QImage &band : bands) {
        height += band.height();
        if (band.width() != bands.first().width())
            out.error = QStringLiteral("raster bands of different widths");
    }
    if (!bands.isEmpty() && out.error.isEmpty()) {
        out.image = QImage(bands.first().width(), height, QImage::Format_RGB32);
        int top = 0;
        for (const QImage &band : bands) {
            // Copying whole rows works because band and picture share width and format, and so the
            // same bytes per line.
            for (int y = 0; y < band.height(); ++y)
                memcpy(out.image.scanLine(top + y), band.constScanLine(y), size_t(band.bytesPerLine()));
            top += band.height();
        }
    }
    return out;
}

// Black where the pixel is dark (grey below 128 over white paper), else white.
inline QImage thresholded(const QImage &source)
{
    QImage out(source.size(), QImage::Format_RGB32);
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = img.pixel(x, y);
            const double a = qAlpha(px) / 255.0;
            // Transparency is laid over white: a fully transparent pixel gives 255 and turns
            // white, whatever its colour. Black at alpha 128 gives 127 and turns black.
            const double grey = (0.299 * qRed(px) + 0.587 * qGreen(px) + 0.114 * qBlue(px)) * a + 255 * (1 - a);
            out.setPixel(x, y, grey < 127.5 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    return out;
}
