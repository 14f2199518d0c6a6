/*
 * Turns text, images, feeds, cuts and drawer pulses into ESC/POS bytes that the caller joins and
 * sends. _current mirrors the styles the printer has been told to use, so setStyles emits only
 * what changed. That holds only if the pieces are sent completely and in the order they were made,
 * with reset() first. Images are thresholded to one bit per dot by rasterRows, then wrapped in
 * raster commands by imageRaster.
 */
#include "printing/esc_pos_generator.h"

#include "printing/dot_threshold.h"
#include "printing/esc_pos_error.h"

#include <vector>

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char FS = 0x1C;
constexpr char LF = 0x0A;
// The row width travels in two bytes, so a row holds at most 65535 bytes, or 524280 dots.
constexpr int maxRowBytes = 0xFFFF;

// Takes numbers and not a string literal because commands contain zero bytes, which would end a C
// string.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    out.reserve(qsizetype(values.size()));
    for (int v : values)
        out.append(char(v));
    return out;
}

// Low byte first, as the raster header expects: 1000 is 0x03E8 and goes out as E8 03.
void appendLe16(QByteArray &out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

char alignCode(PosAlign align)
{
    switch (align) {
    case PosAlign::center: return 0x31;
    case PosAlign::right: return 0x32;
    default: return 0x30;
    }
}

} // namespace

EscPosGenerator::EscPosGenerator(PrinterPaper paper, CapabilityProfile profile)
    : _paper(paper), _profile(std::move(profile))
{
    // A profile filled in by code may hold any number. Zero would divide by zero in the band count
    // and never advance the band loop.
    _profile.rasterMaxRows = std::clamp(_profile.rasterMaxRows, 1, CapabilityProfile::maxRasterRowsLimit);
}

QByteArray EscPosGenerator::reset()
{
    // ESC @ puts the printer back to its defaults, so the mirror must go back too; otherwise the
    // next setStyles would leave out a change the printer needs.
    _current = {};
    return bytes({ESC, '@'});
}

QByteArray EscPosGenerator::setStyles(const PosStyles &styles)
{
    QByteArray out;
    if (styles.align != _current.align)
        out += bytes({ESC, 'a', alignCode(styles.align)});
    if (styles.bold != _current.bold)
        out += bytes({ESC, 'E', styles.bold ? 1 : 0});
    _current = styles;
    return out;
}

QByteArray EscPosGenerator::text(const QString &text, const PosStyles &styles)
{
    QByteArray out = bytes({ESC, '$', 0, 0});
    out += setStyles(styles);
    out += bytes({FS, '.'}); // leave Kanji mode so single bytes print as Latin-1
    // Control characters (C0, DEL, C1) are dropped: a name holding ESC p or
    // GS V would otherwise open the drawer or cut the paper.
    QByteArray latin = text.toLatin1();
    latin.removeIf([](char c) {
        const auto u = uchar(c);
        return u < 0x20 || (u >= 0x7F && u <= 0x9F);
    });
    out += latin;
    out += LF;
    return out;
}

QByteArray EscPosGenerator::rasterRows(const QImage &source)
{
    // Grey and opaque 32-bit images are read straight from their scan lines;
    // everything else is read as non-premultiplied 32-bit pixels, colour and
    // alpha straight off.
    const QImage::Format format = source.format();
    const bool grey = format == QImage::Format_Grayscale8;
    const bool opaque = format == QImage::Format_RGB32;
    const QImage image = grey || opaque ? source : source.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    // Rounded up to whole bytes: 10 dots take 2 bytes, and the 6 spare bits print white.
    const int rowBytes = (width + 7) / 8;
    QByteArray out(qsizetype(rowBytes) * image.height(), '\0');
    auto *dst = reinterpret_cast<uchar *>(out.data());
    // Reused for every row. The loops write only the first width entries, so the padding needs no
    // clearing.
    std::vector<uchar> dark(size_t(rowBytes) * 8, 0); // padded: fill bits stay 0
    for (int y = 0; y < image.height(); ++y, dst += rowBytes) {
        if (grey) {
            const uchar *line = image.constScanLine(y);
            for (int x = 0; x < width; ++x)
                dark[size_t(x)] = DotThreshold::darkGrey(line[x]);
        } else if (opaque) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < width; ++x)
                dark[size_t(x)] = DotThreshold::darkOpaque(qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
        } else {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < width; ++x)
                dark[size_t(x)] = DotThreshold::dark(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), qAlpha(line[x]));
        }
        DotThreshold::pack(dark.data(), rowBytes, dst);
    }
    return out;
}

QByteArray EscPosGenerator::imageRaster(const QImage &image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        throw EscPosError("the image to print is empty");
    // Checked before rasterRows, so an image that cannot be sent is not converted first.
    if ((image.width() + 7) / 8 > maxRowBytes)
        throw EscPosError("the image is too wide for a raster command");
    return imageRaster(rasterRows(image), image.width(), image.height());
}

QByteArray EscPosGenerator::imageRaster(const QByteArray &rows, int width, int height)
{
    if (width <= 0 || height <= 0)
        throw EscPosError("the image to print is empty");
    const int rowBytes = (width + 7) / 8;
    if (rowBytes > maxRowBytes)
        throw EscPosError("the image is too wide for a raster command");
    // The band loop copies by computed offsets, so a shorter array would be read past its end.
    if (rows.size() != qsizetype(rowBytes) * height)
        throw EscPosError("the raster rows do not match the image size");

    const int bandRows = _profile.rasterMaxRows;
    // Rounded up: 1000 rows in bands of 256 make 4 bands, the last with 232 rows.
    const int bands = (height + bandRows - 1) / bandRows;

    QByteArray out;
    // Each band has an 8-byte header; the 5 cover a 3-byte alignment change and the 2-byte FS
    // command.
    out.reserve(rows.size() + 8 * bands + 5);
    PosStyles centred = _current;
    centred.align = PosAlign::center;
    // Centring stays in _current after the image; the next text with another alignment switches it
    // back.
    out += setStyles(centred);
    out += bytes({FS, '.'});
    // A header counts at most 65535 rows; taller images are stacked bands.
    for (int top = 0; top < height; top += bandRows) {
        const int band = std::min(bandRows, height - top);
        out += bytes({GS, 'v', '0', 0});
        appendLe16(out, rowBytes);
        appendLe16(out, band);
        out.append(rows.constData() + qsizetype(top) * rowBytes, qsizetype(band) * rowBytes);
    }
    return out;
}

QByteArray EscPosGenerator::feed(int lines)
{
    // The count is a single byte. Unclamped, 300 would wrap to 44; here it becomes 255, and a
    // negative count becomes 0.
    return bytes({ESC, 'd', std::clamp(lines, 0, 255)});
}

QByteArray EscPosGenerator::cut(PosCutMode mode)
{
    // The line feeds come first to move the last printed lines past the cutter, which sits beyond
    // the print head.
    return bytes({LF, LF, LF, LF, LF, GS, 'V', mode == PosCutMode::partial ? '1' : '0'});
}

// The pulse is 0x33 = 51 units, or 102 ms, on and 0x30 = 48 units, or 96 ms, off.
QByteArray EscPosGenerator::drawer(PosDrawer pin)
{
    // On time 0x33 and off time 0x30, in units of 2 ms.
    return bytes({ESC, 'p', pin == PosDrawer::pin5 ? '1' : '0', 0x33, 0x30});
}
