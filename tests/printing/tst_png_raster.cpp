#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <functional>

#include "printing/capability_profile.h"
#include "printing/esc_pos_error.h"
#include "printing/esc_pos_generator.h"
#include "printing/esc_printer_service.h"
#include "printing/png_raster.h"
#include "test_support.h"

namespace {

// PNG files put together by hand, so every filter, colour kind and defect
// can be chosen.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray chunk(const char *type, const QByteArray &data)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    const QByteArray body = QByteArray(type, 4) + data;
    out += body;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(body), crc.data());
    return out + crc;
}

QByteArray header(int width, int height, int colour, int depth = 8, int interlace = 0)
{
    QByteArray d(13, '\0');
    qToBigEndian<quint32>(quint32(width), d.data());
    qToBigEndian<quint32>(quint32(height), d.data() + 4);
    d[8] = char(depth);
    d[9] = char(colour);
    d[12] = char(interlace);
    return chunk("IHDR", d);
}

int channelsOf(int colour) { return colour == 0 ? 1 : colour == 2 ? 3 : colour == 4 ? 2 : 4; }

int paeth(int a, int b, int c)
{
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The rows with their filter bytes: one filter for all, or (-1) 0 to 4 in turn.
QByteArray filtered(int width, int height, int colour, const QByteArray &samples, int filter)
{
    const int bpp = channelsOf(colour), stride = width * bpp;
    QByteArray out;
    for (int y = 0; y < height; ++y) {
        const int f = filter < 0 ? y % 5 : filter;
        out.append(char(f));
        const auto *row = reinterpret_cast<const uchar *>(samples.constData()) + y * stride;
        const uchar *up = y > 0 ? row - stride : nullptr;
        for (int i = 0; i < stride; ++i) {
            const int a = i >= bpp ? row[i - bpp] : 0, b = up ? up[i] : 0, c = up && i >= bpp ? up[i - bpp] : 0;
            const int predictor = f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : f == 4 ? paeth(a, b, c) : 0;
            out.append(char(uchar(row[i] - predictor)));
        }
    }
    return out;
}

QByteArray zlib(const QByteArray &raw) { return qCompress(raw).mid(4); } // without Qt's length prefix

QByteArray pngOf(const QList<QByteArray> &chunks)
{
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    for (const QByteArray &c : chunks)
        out += c;
    return out;
}

QByteArray randomSamples(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray out(count, '\0');
    for (char &c : out)
        c = char(random.bounded(256));
    return out;
}

// A plain file: header, the data in two IDAT chunks, end.
QByteArray crafted(int width, int height, int colour, const QByteArray &samples, int filter,
                   const QList<QByteArray> &extra = {})
{
    const QByteArray z = zlib(filtered(width, height, colour, samples, filter));
    return pngOf(QList<QByteArray>{header(width, height, colour)} + extra
                 + QList<QByteArray>{chunk("IDAT", z.left(z.size() / 2)), chunk("IDAT", z.mid(z.size() / 2)),
                                     chunk("IEND", {})});
}

QByteArray crafted(int width, int height, int colour, int filter, const QList<QByteArray> &extra = {})
{
    return crafted(width, height, colour,
                   randomSamples(width * height * channelsOf(colour), quint32(width * 31 + colour * 7 + filter)), filter,
                   extra);
}

// The picture's samples as RGB (colour 2) or RGBA (colour 6) rows.
QByteArray samplesOf(const QImage &picture, int colour)
{
    QByteArray out;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb px = picture.pixel(x, y);
            out.append(char(qRed(px))).append(char(qGreen(px))).append(char(qBlue(px)));
            if (colour == 6)
                out.append(char(qAlpha(px)));
        }
    return out;
}

// Lines of "text" in random greys on white paper, with transparent holes:
// what a captured receipt looks like, and every group of dots differs.
QImage receiptPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QRandomGenerator random(11);
    for (int top = 4; top + 14 < height; top += 20) {
        for (int x = int(random.bounded(30)); x < width - 8; x += 12 + int(random.bounded(20))) {
            for (int y = top; y < top + 12; ++y)
                for (int dx = 0; dx < 9; ++dx) {
                    const int v = int(random.bounded(256));
                    image.setPixel(x + dx, y, random.bounded(5) == 0 ? qRgba(0, 0, 0, 0) : qRgb(v, v, v));
                }
        }
    }
    return image;
}

// The same picture as grey levels, transparent pixels as the white paper.
QImage greyOf(const QImage &picture)
{
    QImage grey(picture.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb px = picture.pixel(x, y);
            grey.scanLine(y)[x] = uchar(qAlpha(px) == 0 ? 255 : qRed(px));
        }
    return grey;
}

} // namespace

class TestPngRaster : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    void initTestCase()
    {
        useFreshDataDir(dir.path());
        QVERIFY(CapabilityProfile::loadProfiles());
    }

    // The kinds read directly give exactly the rows of the decoded picture:
    // each colour kind with every filter, widths with and without a partial
    // last byte, and chunks that do not change the pixels.
    void directRowsMatchTheDecodedPicture_data()
    {
        QTest::addColumn<QByteArray>("png");
        for (const int colour : {0, 2, 4, 6}) {
            for (const int width : {37, 64}) {
                QTest::addRow("colour %d, width %d, filters in turn", colour, width) << crafted(width, 11, colour, -1);
                QTest::addRow("colour %d, width %d, Paeth", colour, width) << crafted(width, 11, colour, 4);
                QTest::addRow("colour %d, width %d, Sub", colour, width) << crafted(width, 11, colour, 1);
            }
        }
        QByteArray gamma(4, '\0');
        qToBigEndian<quint32>(100000, gamma.data());
        QTest::newRow("gamma, sRGB, background, text") << crafted(40, 6, 6, -1, {chunk("gAMA", gamma), chunk("sRGB", QByteArray(1, '\0')),
                                                                                 chunk("bKGD", QByteArray(6, '\x40')), chunk("tEXt", QByteArray("a\0b", 3))});
        const QImage picture = receiptPicture(576, 120);
        // Paper between the dots: runs where the row above does not change.
        for (const int colour : {2, 6})
            for (const int filter : {4, -1})
                QTest::addRow("receipt, colour %d, filter %d", colour, filter)
                    << crafted(576, 120, colour, samplesOf(picture, colour), filter);
        QTest::newRow("saved RGBA") << pngBytes(picture);
        QTest::newRow("saved RGB") << pngBytes(picture.convertToFormat(QImage::Format_RGB32));
        QTest::newRow("saved grey") << pngBytes(greyOf(picture));
    }
    void directRowsMatchTheDecodedPicture()
    {
        QFETCH(QByteArray, png);
        const QImage decoded = QImage::fromData(png, "PNG");
        QVERIFY(!decoded.isNull());
        QCOMPARE(PngRaster::directSize(png), std::optional<QSize>(decoded.size()));
        const std::optional<QByteArray> rows = PngRaster::rows(png);
        QVERIFY(rows);
        QCOMPARE(rows->toHex(), EscPosGenerator::rasterRows(decoded).toHex());
    }

    // Other kinds and imperfect files are left to the decoder, and the job
    // prints (or refuses) exactly what the decoded picture gives.
    void otherFilesTakeTheDecoderRoad_data()
    {
        QTest::addColumn<QByteArray>("png");
        const int w = 576, h = 5;
        const QByteArray raw = filtered(w, h, 6, randomSamples(w * h * 4, 5), -1);
        const QByteArray z = zlib(raw);
        const QByteArray top = header(w, h, 6), end = chunk("IEND", {});
        QTest::newRow("transparency key") << pngOf({header(w, h, 2), chunk("tRNS", QByteArray(6, '\0')),
                                                    chunk("IDAT", zlib(filtered(w, h, 2, QByteArray(w * h * 3, '\0'), 0))), end});
        const QImage picture = receiptPicture(w, 40);
        QTest::newRow("palette") << pngBytes(picture.convertToFormat(QImage::Format_Indexed8));
        QTest::newRow("16 bits") << pngBytes(picture.convertToFormat(QImage::Format_RGBA64));
        QTest::newRow("1 bit") << pngBytes(picture.convertToFormat(QImage::Format_Mono));
        QTest::newRow("interlaced header") << pngOf({header(w, h, 6, 8, 1), chunk("IDAT", z), end});
        QByteArray badCrc = pngOf({top, chunk("IDAT", z), end});
        badCrc[badCrc.indexOf("IDAT") + 10] ^= 0x01;
        QTest::newRow("bad check sum") << badCrc;
        QTest::newRow("cut short") << pngOf({top, chunk("IDAT", z)}).chopped(z.size() / 2);
        QTest::newRow("no end") << pngOf({top, chunk("IDAT", z)});
        QTest::newRow("rows missing") << pngOf({top, chunk("IDAT", zlib(raw.chopped(w * 4 + 1))), end});
        QTest::newRow("rows too many") << pngOf({top, chunk("IDAT", zlib(raw + raw.right(w * 4 + 1))), end});
        QTest::newRow("bytes after the stream") << pngOf({top, chunk("IDAT", z + "extra"), end});
        QByteArray unknownFilter = raw;
        unknownFilter[(w * 4 + 1) * 2] = 5;
        QTest::newRow("unknown filter") << pngOf({top, chunk("IDAT", zlib(unknownFilter)), end});
        QTest::newRow("data split by a chunk") << pngOf({top, chunk("IDAT", z.left(9)), chunk("tEXt", QByteArray("a\0b", 3)),
                                                         chunk("IDAT", z.mid(9)), end});
        QTest::newRow("unknown critical chunk") << pngOf({top, chunk("ABCD", "x"), chunk("IDAT", z), end});
    }
    void otherFilesTakeTheDecoderRoad()
    {
        QFETCH(QByteArray, png);
        QVERIFY(!PngRaster::rows(png));
        const QImage decoded = QImage::fromData(png, "PNG");
        if (decoded.isNull()) {
            QVERIFY_THROWS_EXCEPTION(EscPosError, ESCPrinterService(png).bytes(PrinterPaper::mm80));
        } else {
            QCOMPARE(ESCPrinterService(png).bytes(PrinterPaper::mm80).toHex(),
                     ESCPrinterService(decoded).bytes(PrinterPaper::mm80).toHex());
        }
    }

    // A capture with alpha and the same picture in grey print the same
    // stream, both read directly, and the same as the decoded picture.
    void rgbaAndGreyRoadsAgree()
    {
        const QImage picture = receiptPicture(576, 700);
        const QByteArray rgba = pngBytes(picture);
        const QByteArray grey = pngBytes(greyOf(picture));
        QVERIFY(PngRaster::rows(rgba));
        QVERIFY(PngRaster::rows(grey));
        const QByteArray fromRgba = ESCPrinterService(rgba).bytes(PrinterPaper::mm80);
        QCOMPARE(fromRgba.toHex(), ESCPrinterService(grey).bytes(PrinterPaper::mm80).toHex());
        QCOMPARE(fromRgba.toHex(), ESCPrinterService(picture).bytes(PrinterPaper::mm80).toHex());
        // Narrower paper takes the decoded road and scales.
        QCOMPARE(ESCPrinterService(rgba).bytes(PrinterPaper::mm58).toHex(),
                 ESCPrinterService(picture).bytes(PrinterPaper::mm58).toHex());
    }

    // A dot is a grey below 128, the same on every road: 127 prints, 128
    // stays paper (grey file read directly, RGB read directly, the decoder).
    void halfGreyIsPaper()
    {
        const int w = 576;
        QByteArray grey(w, '\0');
        for (int x = 0; x < w; ++x)
            grey[x] = char(x % 2 == 0 ? 127 : 128);
        QByteArray rgb;
        for (const char v : std::as_const(grey))
            rgb.append(v).append(v).append(v);
        QByteArray expected(w / 8, char(0xAA)); // 1010...: the even dots only
        for (const QByteArray &png : {crafted(w, 1, 0, grey, 0), crafted(w, 1, 2, rgb, 0)}) {
            const std::optional<QByteArray> rows = PngRaster::rows(png);
            QVERIFY(rows);
            QCOMPARE(rows->toHex(), expected.toHex());
            QCOMPARE(EscPosGenerator::rasterRows(QImage::fromData(png, "PNG")).toHex(), expected.toHex());
        }
    }

    // A file whose data is whole but one chunk's check sum is wrong is not
    // printed, on either road.
    void wrongCheckSumIsRefused_data()
    {
        QTest::addColumn<QByteArray>("chunkType");
        QTest::newRow("header") << QByteArray("IHDR");
        QTest::newRow("image data") << QByteArray("IDAT");
    }
    void wrongCheckSumIsRefused()
    {
        QFETCH(QByteArray, chunkType);
        const int w = 576, h = 4;
        QByteArray png = crafted(w, h, 0, QByteArray(w * h, char(200)), 0);
        const qsizetype at = png.indexOf(chunkType) - 4;
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        png[at + 8 + qsizetype(length)] = char(png[at + 8 + qsizetype(length)] ^ 0x01); // the check sum, not the data
        QVERIFY(!PngRaster::rows(png));
        QVERIFY_THROWS_EXCEPTION(EscPosError, ESCPrinterService(png).bytes(PrinterPaper::mm80));
    }

    // The size is still checked before anything is inflated.
    void tooTallIsRefused()
    {
        const QByteArray png = pngOf({header(576, 30000, 6), chunk("IDAT", zlib(QByteArray(10, '\0'))), chunk("IEND", {})});
        QCOMPARE(PngRaster::directSize(png), std::optional<QSize>(QSize(576, 30000)));
        try {
            ESCPrinterService(png).bytes(PrinterPaper::mm80);
            QFAIL("a picture taller than any receipt was printed");
        } catch (const EscPosError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("the printout image is too large to print"));
        }
    }
};

QTEST_MAIN(TestPngRaster)
#include "tst_png_raster.moc"
