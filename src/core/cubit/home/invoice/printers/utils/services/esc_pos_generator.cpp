#include "core/cubit/home/invoice/printers/utils/services/esc_pos_generator.h"

#include "core/cubit/home/invoice/printers/utils/services/esc_pos_error.h"

#include <vector>

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char FS = 0x1C;
constexpr char LF = 0x0A;
constexpr int maxRowBytes = 0xFFFF;

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    out.reserve(qsizetype(values.size()));
    for (int v : values)
        out.append(char(v));
    return out;
}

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

// A dot is printed where the pixel, laid over white paper, has a grey below
// 128 of 255. With grey = (11 r + 16 g + 5 b) / 32 and the pixel's alpha a,
// the grey over white scaled by 32 × 255 is S × a + 8160 × (255 − a), where
// S = 11 r + 16 g + 5 b; comparing that with 128 × 32 × 255 needs no division
// and no branch, so the row loop vectorises.
inline uchar isDark(QRgb px)
{
    const int s = 11 * int(qRed(px)) + 16 * int(qGreen(px)) + 5 * int(qBlue(px));
    const int a = int(qAlpha(px));
    return uchar(s * a + 8160 * (255 - a) < 128 * 32 * 255);
}

// The same for an opaque pixel (alpha 255): S < 128 × 32.
inline uchar isDarkOpaque(QRgb px)
{
    return uchar(11 * int(qRed(px)) + 16 * int(qGreen(px)) + 5 * int(qBlue(px)) < 128 * 32);
}

} // namespace

EscPosGenerator::EscPosGenerator(PrinterPaper paper, CapabilityProfile profile)
    : _paper(paper), _profile(std::move(profile))
{
    _profile.rasterMaxRows = std::clamp(_profile.rasterMaxRows, 1, CapabilityProfile::maxRasterRowsLimit);
}

QByteArray EscPosGenerator::reset()
{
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
    const int rowBytes = (width + 7) / 8;
    QByteArray out(qsizetype(rowBytes) * image.height(), '\0');
    auto *dst = reinterpret_cast<uchar *>(out.data());
    std::vector<uchar> dark(size_t(rowBytes) * 8, 0); // padded: fill bits stay 0
    for (int y = 0; y < image.height(); ++y, dst += rowBytes) {
        if (grey) {
            const uchar *line = image.constScanLine(y);
            for (int x = 0; x < width; ++x)
                dark[size_t(x)] = uchar(line[x] < 128);
        } else if (opaque) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < width; ++x)
                dark[size_t(x)] = isDarkOpaque(line[x]);
        } else {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < width; ++x)
                dark[size_t(x)] = isDark(line[x]);
        }
        // Eight dots per byte, the leftmost in the top bit.
        const uchar *d = dark.data();
        for (int byte = 0; byte < rowBytes; ++byte, d += 8)
            dst[byte] = uchar(d[0] << 7 | d[1] << 6 | d[2] << 5 | d[3] << 4 | d[4] << 3 | d[5] << 2 | d[6] << 1 | d[7]);
    }
    return out;
}

QByteArray EscPosGenerator::imageRaster(const QImage &image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        throw EscPosError("the image to print is empty");
    const int rowBytes = (image.width() + 7) / 8;
    if (rowBytes > maxRowBytes)
        throw EscPosError("the image is too wide for a raster command");

    const QByteArray rows = rasterRows(image);
    const int bandRows = _profile.rasterMaxRows;
    const int bands = (image.height() + bandRows - 1) / bandRows;

    QByteArray out;
    out.reserve(rows.size() + 8 * bands + 5);
    PosStyles centred = _current;
    centred.align = PosAlign::center;
    out += setStyles(centred);
    out += bytes({FS, '.'});
    // A header counts at most 65535 rows; taller images are stacked bands.
    for (int top = 0; top < image.height(); top += bandRows) {
        const int height = std::min(bandRows, image.height() - top);
        out += bytes({GS, 'v', '0', 0});
        appendLe16(out, rowBytes);
        appendLe16(out, height);
        out += rows.mid(qsizetype(top) * rowBytes, qsizetype(height) * rowBytes);
    }
    return out;
}

QByteArray EscPosGenerator::feed(int lines)
{
    return bytes({ESC, 'd', std::clamp(lines, 0, 255)});
}

QByteArray EscPosGenerator::cut(PosCutMode mode)
{
    return bytes({LF, LF, LF, LF, LF, GS, 'V', mode == PosCutMode::partial ? '1' : '0'});
}

QByteArray EscPosGenerator::drawer(PosDrawer pin)
{
    // On time 0x33 and off time 0x30, in units of 2 ms.
    return bytes({ESC, 'p', pin == PosDrawer::pin5 ? '1' : '0', 0x33, 0x30});
}
