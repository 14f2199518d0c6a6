#include "core/cubit/home/invoice/printers/utils/services/esc_pos_generator.h"

#include "core/cubit/home/invoice/printers/utils/services/esc_pos_error.h"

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

// Grey of the pixel laid over white paper; a fully transparent pixel is white.
inline bool isDark(QRgb px)
{
    int r = qRed(px), g = qGreen(px), b = qBlue(px);
    const int a = qAlpha(px);
    if (a != 255) {
        r = (r * a + 255 * (255 - a)) / 255;
        g = (g * a + 255 * (255 - a)) / 255;
        b = (b * a + 255 * (255 - a)) / 255;
    }
    return qGray(r, g, b) < 128;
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
    out += text.toLatin1();
    out += LF;
    return out;
}

QByteArray EscPosGenerator::rasterRows(const QImage &source)
{
    const QImage image = source.hasAlphaChannel() ? source.convertToFormat(QImage::Format_ARGB32)
                                                  : source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int rowBytes = (width + 7) / 8;
    QByteArray out(qsizetype(rowBytes) * image.height(), '\0');
    auto *dst = reinterpret_cast<uchar *>(out.data());
    for (int y = 0; y < image.height(); ++y, dst += rowBytes) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int x = 0;
        // Whole bytes first: eight dots, leftmost in the top bit.
        for (int byte = 0; byte < width / 8; ++byte, x += 8) {
            uchar bits = 0;
            for (int bit = 0; bit < 8; ++bit)
                bits = uchar(bits << 1) | uchar(isDark(line[x + bit]));
            dst[byte] = bits;
        }
        for (; x < width; ++x)
            if (isDark(line[x]))
                dst[x >> 3] |= uchar(0x80 >> (x & 7));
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
