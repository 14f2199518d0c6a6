/*
 * Prints pictures and text through ESCPrinterService and EscPosGenerator and checks the ESC/POS
 * bytes that come out. Small jobs are compared with bytes written out in hex; larger ones are
 * turned back into a picture by decodeEscPos and compared with the source. All tests share the
 * store and the loaded capability profiles, which initTestCase must set up first. The last test
 * swaps the profiles for its own and loads the usual ones again before it ends.
 */
#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

#include "printing/capability_profile.h"
#include "printing/esc_pos_error.h"
#include "printing/esc_pos_generator.h"
#include "printing/esc_printer_service.h"
#include "escpos_test_decoder.h"
#include "store_fixture.h"
#include "test_support.h"

namespace {

// fromHex skips characters that are not hex digits, so a mistyped constant gives fewer bytes
// instead of an error.
QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// A new QImage holds uninitialised pixels, so the fill is what makes the paper blank.
QImage white(int w, int h, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(w, h, format);
    image.fill(Qt::white);
    return image;
}

// Feed two lines (ESC d 2), then the cut: five line feeds and GS V '0'. That is 11 bytes, which
// the size check in rasterSizedToPaper counts on.
const QByteArray streamEnd = hex("1B 64 02 0A 0A 0A 0A 0A 1D 56 30");
// ESC p with '0' for the drawer connector; PosDrawer::pin5 sends '1' in that place.
const QByteArray pulse = hex("1B 70 30 33 30");

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name.
class TestEscPosOutput : public QObject, StoreFixture
{
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    void initTestCase()
    {
        useFreshDataDir(dir.path());
        QVERIFY(store.init(dir.filePath(QStringLiteral("store.sqlite"))));
        // Without a loaded "default" profile the printer service throws, so every later test rests
        // on this line.
        QVERIFY(CapabilityProfile::loadProfiles());
    }
    // Closed by hand because dir, a member of this class, is destroyed before the StoreFixture
    // base: the folder would otherwise be removed under an open store.
    void cleanupTestCase() { store.close(); }

    // The whole stream of a one-row receipt on 58 mm paper with the pulse.
    void receipt384x1WithPulse()
    {
        // 384 dots are 48 bytes. The eight dark dots on the left fill the first byte (FF), the
        // single one at the right edge is the lowest bit of the last (01), and 46 empty bytes lie
        // between.
        QImage image = white(384, 1);
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, 0, qRgb(0, 0, 0));
        image.setPixel(383, 0, qRgb(0, 0, 0));

        const QByteArray got = await(ESCPrinterService(pngBytes(image)).getBytes(PrinterPaper::mm58, true));

        // In order: centre (ESC a '1'), leave Kanji mode (FS .), then GS v 0 with 30 00 = 48 bytes
        // per row and 01 00 = one row.
        const QByteArray expected = hex("1B 61 31 1C 2E 1D 76 30 00 30 00 01 00") + hex("FF")
                                    + QByteArray(46, '\0') + hex("01") + streamEnd + pulse;
        QCOMPARE(got.toHex(' '), expected.toHex(' '));
    }

    // The pulse follows the job's wish alone: whether a sale may open the
    // drawer (paid in cash, switch on) is the printers holder's decision.
    void drawerPulse_data()
    {
        QTest::addColumn<bool>("drawer");
        QTest::addColumn<bool>("pulsed");
        QTest::newRow("asked") << true << true;
        QTest::newRow("not asked") << false << false;
    }
    void drawerPulse()
    {
        QFETCH(bool, drawer);
        QFETCH(bool, pulsed);
        const QByteArray got = await(ESCPrinterService(pngBytes(white(384, 3))).getBytes(PrinterPaper::mm58, drawer));
        // Both endings are checked so that a stream with neither of them fails, whichever way the
        // row expects it.
        QCOMPARE(got.endsWith(streamEnd + pulse), pulsed);
        QCOMPARE(got.endsWith(streamEnd), !pulsed);
    }

    // The image is sized to the paper; xL xH = bytes per row, yL yH = rows.
    void rasterSizedToPaper_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<int>("paper");
        QTest::addColumn<QByteArray>("header");
        // Counts go low byte first: 576 / 8 = 72 = 48 00, and 1000 = 03E8 hex = E8 03.
        QTest::newRow("576x1000 on 80 mm") << QSize(576, 1000) << 3 << hex("48 00 E8 03");
        QTest::newRow("288x500 grows to 576x1000") << QSize(288, 500) << 3 << hex("48 00 E8 03");
        // Halved to 512 dots: 64 bytes per row (40) and 50 rows (32).
        QTest::newRow("1024x100 on 72 mm") << QSize(1024, 100) << 2 << hex("40 00 32 00");
        // 10 rows x 384 / 576 = 6.67, cut down to 6 and not rounded to 7.
        QTest::newRow("576x10 shrinks on 58 mm") << QSize(576, 10) << 1 << hex("30 00 06 00");
        QTest::newRow("unknown paper code is 576 dots") << QSize(576, 2) << 7 << hex("48 00 02 00");
        // 3 x 384 / 5000 is below one row, and a raster of no rows would print nothing, so one is
        // kept.
        QTest::newRow("very wide image keeps one row") << QSize(5000, 3) << 1 << hex("30 00 01 00");
    }
    void rasterSizedToPaper()
    {
        QFETCH(QSize, source);
        QFETCH(int, paper);
        QFETCH(QByteArray, header);
        const QByteArray got = await(ESCPrinterService(pngBytes(white(source.width(), source.height())))
                                         .getBytes(PrinterPaper(paper)));
        QCOMPARE(got.left(13).toHex(' '), (hex("1B 61 31 1C 2E 1D 76 30 00") + header).toHex(' '));
        // uchar matters where char is signed: E8 would count as negative. With E8 03 the rows are
        // 232 + 256 x 3 = 1000.
        const int rowBytes = uchar(header[0]) + 256 * uchar(header[1]);
        const int rows = uchar(header[2]) + 256 * uchar(header[3]);
        QCOMPARE(got.size(), 13 + rowBytes * rows + streamEnd.size());
        QVERIFY(got.endsWith(streamEnd));
    }

    // Rows are whole bytes: leftmost dot in the top bit, fill bits 0.
    void oddWidthRoundsUpToWholeBytes()
    {
        // Ten dots need two bytes. Dot 9 is the second bit of the second byte (00 40); dot 0 of
        // the next row is the top bit of its first byte (80 00).
        QImage image = white(10, 2);
        image.setPixel(9, 0, qRgb(0, 0, 0));
        image.setPixel(0, 1, qRgb(0, 0, 0));
        EscPosGenerator generator(PrinterPaper::mm80, CapabilityProfile::load());
        QCOMPARE(generator.imageRaster(image).toHex(' '),
                 hex("1B 61 31 1C 2E 1D 76 30 00 02 00 02 00 00 40 80 00").toHex(' '));
        // Alignment is already centred: a second image does not send it again.
        QCOMPARE(generator.imageRaster(white(1, 1)).toHex(' '), hex("1C 2E 1D 76 30 00 01 00 01 00 00").toHex(' '));
    }

    // Transparent pixels lie on white paper; the grey threshold is 128.
    void pixelsToDots()
    {
        QImage image(16, 1, QImage::Format_ARGB32);
        // Half-transparent black is blended with white first: alpha 100 gives grey 155 and stays
        // light, alpha 200 gives 55 and prints. By qGray's weights red is 87 and blue 39, both
        // dark, while yellow is 215.
        const QRgb pixels[16] = {
            qRgba(0, 0, 0, 0),       qRgba(0, 0, 0, 0),       qRgba(0, 0, 0, 255),     qRgba(0, 0, 0, 100),
            qRgba(0, 0, 0, 200),     qRgb(127, 127, 127),     qRgb(128, 128, 128),     qRgb(255, 0, 0),
            qRgb(255, 255, 0),       qRgba(255, 255, 255, 0), qRgb(0, 0, 255),         qRgba(0, 0, 0, 0),
            qRgba(0, 0, 0, 0),       qRgba(0, 0, 0, 0),       qRgba(0, 0, 0, 0),       qRgb(0, 0, 0)};
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, 0, pixels[x]);
        // dark: 2 (opaque black), 4 (mostly opaque black), 5 (grey 127), 7 (red), 10 (blue), 15
        const QByteArray rows = EscPosGenerator::rasterRows(image);
        // Dots 2, 4, 5 and 7 make 0010 1101 = 2D; dots 10 and 15 make 0010 0001 = 21.
        QCOMPARE(rows.toHex(' '), hex("2D 21").toHex(' '));

        QImage grey(9, 1, QImage::Format_Grayscale8);
        const uchar levels[9] = {0, 127, 128, 255, 60, 200, 127, 128, 5};
        // Copying nine bytes is enough for one row only: QImage pads each scan line to a multiple
        // of four bytes.
        memcpy(grey.scanLine(0), levels, 9);
        QCOMPARE(EscPosGenerator::rasterRows(grey).toHex(' '), hex("CA 80").toHex(' '));

        // Through the PNG path: a fully transparent image prints nothing.
        QImage clear(384, 4, QImage::Format_ARGB32);
        // The hidden colour is black, so a path that dropped the alpha channel would print a solid
        // black block.
        clear.fill(qRgba(0, 0, 0, 0));
        const DecodedPrint print = decodeEscPos(await(ESCPrinterService(pngBytes(clear)).getBytes(PrinterPaper::mm58)));
        QVERIFY2(print.error.isEmpty(), qPrintable(print.error));
        QCOMPARE(print.image, white(384, 4));
    }

    // A GS v 0 header counts 16 bits: taller images go out as stacked bands,
    // rows too wide for it are refused, and nothing is ever sent wrapped.
    void oversizedImages()
    {
        QImage tall = white(8, 70000);
        // The dot moves to another column at each step (0, 7, 6, 5...), so a band that is lost,
        // repeated or shifted shows up in the comparison.
        for (int y = 0; y < tall.height(); y += 7)
            tall.setPixel(y % 8, y, qRgb(0, 0, 0));
        EscPosGenerator generator(PrinterPaper::mm58, CapabilityProfile::load());
        const DecodedPrint print = decodeEscPos(generator.imageRaster(tall));
        QVERIFY2(print.error.isEmpty(), qPrintable(print.error));
        // 70000 rows = 65535 + 4465.
        QCOMPARE(print.rasters, (QList<QSize>{{8, 65535}, {8, 4465}}));
        QCOMPARE(print.image, thresholded(tall));

        CapabilityProfile small = CapabilityProfile::load();
        // The limit is changed in a copy, so the loaded profile keeps its own. Ten rows then go
        // out as 4 + 4 + 2, and the dot in row 9 proves that the short last band carries its data.
        small.rasterMaxRows = 4;
        QImage ten = white(8, 10);
        ten.setPixel(1, 9, qRgb(0, 0, 0));
        const DecodedPrint bands = decodeEscPos(EscPosGenerator(PrinterPaper::mm58, small).imageRaster(ten));
        QCOMPARE(bands.rasters, (QList<QSize>{{8, 4}, {8, 4}, {8, 2}}));
        QCOMPARE(bands.image, thresholded(ten));

        // One dot more than 65535 full bytes needs 65536 bytes per row, which no longer fits in 16
        // bits. Unlike height, width is not split into bands.
        QVERIFY_THROWS_EXCEPTION(EscPosError, generator.imageRaster(white(65535 * 8 + 1, 1)));
        QVERIFY_THROWS_EXCEPTION(EscPosError, generator.imageRaster(QImage()));
    }

    // One generator serves the whole test and remembers the alignment and bold it last sent, so
    // the expected bytes depend on the order of these calls.
    void textAndPrinterCommands()
    {
        EscPosGenerator generator(PrinterPaper::mm80, CapabilityProfile::load());
        const PosStyles boldCentre{true, PosAlign::center};
        QCOMPARE(generator.text(QStringLiteral("Test Receipt!!"), boldCentre).toHex(' '),
                 (hex("1B 24 00 00 1B 61 31 1B 45 01 1C 2E") + "Test Receipt!!" + hex("0A")).toHex(' '));
        // Same style as before: only the position and the Kanji-off command are sent again.
        QCOMPARE(generator.text(QStringLiteral("x"), boldCentre).toHex(' '), hex("1B 24 00 00 1C 2E 78 0A").toHex(' '));
        // Back to the default style, so left and bold off are sent. é is the Latin-1 byte E9; the
        // arrow has none and becomes '?' (3F).
        QCOMPARE(generator.text(QStringLiteral("é→")).toHex(' '), hex("1B 24 00 00 1B 61 30 1B 45 00 1C 2E E9 3F 0A").toHex(' '));
        // Bold is already off, so the alignment follows directly after the four-byte position
        // command.
        QCOMPARE(generator.text(QStringLiteral("r"), {false, PosAlign::right}).mid(4, 3).toHex(' '), hex("1B 61 32").toHex(' '));
        // A name carrying the drawer pulse, a cut, a line feed or a C1 byte prints as plain text.
        const QString hostile = QStringLiteral("A\x1B" "p0\x33\x30" "B\x1D" "V0\nC\x7F\u0085" "D");
        // Only the control characters are dropped. The letters and digits after them stay,
        // harmless as text once no ESC or GS stands before them.
        QCOMPARE(generator.text(hostile).toHex(' '), hex("1B 24 00 00 1B 61 30 1C 2E 41 70 30 33 30 42 56 30 43 44 0A").toHex(' '));
        QCOMPARE(generator.feed(2).toHex(' '), hex("1B 64 02").toHex(' '));
        QCOMPARE(generator.cut(PosCutMode::partial).toHex(' '), hex("0A 0A 0A 0A 0A 1D 56 31").toHex(' '));
        QCOMPARE(generator.drawer(PosDrawer::pin5).toHex(' '), hex("1B 70 31 33 30").toHex(' '));
        QCOMPARE(generator.reset().toHex(' '), hex("1B 40").toHex(' '));
        // After ESC @ the printer is left aligned again, so the image re-centres.
        QVERIFY(generator.imageRaster(white(8, 1)).startsWith(hex("1B 61 31")));
    }

    // Only a PNG that fits on paper is printed; other pictures are refused
    // before they are decoded or scaled (a 1 x 1618 strip would become
    // 576 x 931,968 dots and gigabytes of memory).
    void refusesWhatNoReceiptIs_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("gif") << hex("47 49 46 38 39 61 01 00 01 00 80 00 00 FF FF FF 00 00 00 21 F9 04 01 00 00 00 00"
                                    "2C 00 00 00 00 01 00 01 00 00 02 02 44 01 00 3B");
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        white(8, 8).save(&buffer, "BMP");
        QTest::newRow("bmp") << bmp;
        QTest::newRow("1 x 1618 png") << pngBytes(white(1, 1618));
        // Already 576 dots wide and below the 65535 rows of one raster, so it is its height alone
        // that gets it refused.
        QTest::newRow("png taller than any receipt") << pngBytes(white(576, 30000));
    }
    void refusesWhatNoReceiptIs()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!QImage::fromData(bytes).isNull()); // each is a readable picture
        QVERIFY_THROWS_EXCEPTION(EscPosError, await(ESCPrinterService(bytes).getBytes(PrinterPaper::mm80)));
    }

    // The profiles are shared by the whole program, so the order counts: the loads that must fail
    // come first, then the one that succeeds and takes "default" away, and last the usual set
    // again.
    void failuresReachTheCaller()
    {
        QVERIFY_THROWS_EXCEPTION(EscPosError, await(ESCPrinterService("not a png").getBytes(PrinterPaper::mm80)));

        QTemporaryDir profiles;
        auto write = [&](const char *name, const QByteArray &json) {
            QFile f(profiles.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(json);
        };
        write("other.json", R"({"profiles": {"TM": {"name": "Other"}}})");
        // Valid JSON with a word where a number belongs; broken.json below stops in the middle,
        // and missing.json is never written.
        write("bad.json", R"({"profiles": {"default": {"rasterMaxRows": "many"}}})");
        write("broken.json", R"({"profiles": )");

        QVERIFY(!CapabilityProfile::loadProfiles(profiles.filePath(QStringLiteral("bad.json"))));
        QVERIFY(!CapabilityProfile::loadProfiles(profiles.filePath(QStringLiteral("broken.json"))));
        QVERIFY(!CapabilityProfile::loadProfiles(profiles.filePath(QStringLiteral("missing.json"))));
        QVERIFY(CapabilityProfile::loadProfiles(profiles.filePath(QStringLiteral("other.json"))));
        // A successful load replaces the earlier profiles instead of adding to them: only TM is
        // left.
        QCOMPARE(CapabilityProfile::available(), QStringList{QStringLiteral("TM")});
        // Caught by hand, since the message is checked as well as the type.
        try {
            await(ESCPrinterService(pngBytes(white(8, 8))).getBytes(PrinterPaper::mm80));
            QFAIL("printed without the default profile");
        } catch (const EscPosError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("capability profile \"default\" not found"));
        }
        // Called without a path, this loads the usual profiles again; the next line makes sure
        // "default" is back with its full row limit.
        QVERIFY(CapabilityProfile::loadProfiles());
        QCOMPARE(CapabilityProfile::load().rasterMaxRows, 65535);
    }
};

QTEST_MAIN(TestEscPosOutput)
#include "tst_esc_pos_output.moc"
