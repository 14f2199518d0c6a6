// Turning a long 80 mm receipt (576 x 3000 dots) into ESC/POS raster bytes.
// Goal: under 10 ms per receipt (Release build), the first one of a fresh
// process too.
#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include "first_call.h"

#include "printing/capability_profile.h"
#include "printing/esc_pos_generator.h"
#include "printing/esc_printer_service.h"

namespace {

// Lines of "text": short dark runs on white, as a rendered receipt looks.
QImage receiptImage()
{
    QImage image(576, 3000, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QRandomGenerator random(7);
    for (int top = 8; top + 20 < image.height(); top += 28) {
        int x = 16 + int(random.bounded(40));
        while (x < 560) {
            const int w = 6 + int(random.bounded(10));
            for (int y = top; y < top + 18; ++y)
                for (int dx = 0; dx < w && x + dx < 576; ++dx)
                    if (random.bounded(3) != 0)
                        image.setPixel(x + dx, y, qRgb(0, 0, 0));
            x += w + 2 + int(random.bounded(12));
        }
    }
    return image;
}

void BM_RasterFromImage(benchmark::State &state)
{
    const QImage image = receiptImage();
    const CapabilityProfile profile = CapabilityProfile::load();
    for (auto _ : state) {
        EscPosGenerator generator(PrinterPaper::mm80, profile);
        benchmark::DoNotOptimize(generator.imageRaster(image));
    }
}
BENCHMARK(BM_RasterFromImage)->Unit(benchmark::kMillisecond);

// 0: grey, 1: with alpha, 2: opaque RGB (what the browser captures).
QByteArray receiptPng(int kind)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage image = receiptImage();
    if (kind == 0)
        image = image.convertToFormat(QImage::Format_Grayscale8);
    else if (kind == 2)
        image = image.convertToFormat(QImage::Format_RGB888);
    image.save(&buffer, "PNG");
    return png;
}

// The whole job step: PNG to raster, feed and cut. A PNG as wide as the
// paper is read straight into raster rows; inflating is most of the rest.
// Goal: at most 5 ms, with alpha too.
void BM_GetBytesFromPng(benchmark::State &state)
{
    const QByteArray png = receiptPng(int(state.range(0)));
    state.SetLabel(state.range(0) == 0 ? "grey PNG" : state.range(0) == 1 ? "ARGB PNG" : "RGB PNG");
    for (auto _ : state) {
        ESCPrinterService service(png);
        benchmark::DoNotOptimize(service.bytes(PrinterPaper::mm80));
    }
}
BENCHMARK(BM_GetBytesFromPng)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The same through a fully decoded image, the road every other picture
// takes (and all of them took before): for comparison.
void BM_GetBytesFromDecodedPng(benchmark::State &state)
{
    const QByteArray png = receiptPng(int(state.range(0)));
    state.SetLabel(state.range(0) == 0 ? "grey PNG" : state.range(0) == 1 ? "ARGB PNG" : "RGB PNG");
    const CapabilityProfile profile = CapabilityProfile::load();
    for (auto _ : state) {
        EscPosGenerator generator(PrinterPaper::mm80, profile);
        QByteArray out = generator.imageRaster(ESCPrinterService::decodeReceipt(png, 576));
        out += generator.feed(2);
        out += generator.cut(PosCutMode::full);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_GetBytesFromDecodedPng)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The first PNG of a fresh process (as the browser captures it) to
    // bytes: after the start-up the program makes (the printer profiles
    // loaded), and with nothing loaded at all.
    const QString mode = first_call::mode(argc, argv);
    if (!mode.isEmpty()) {
        if (mode == QLatin1String("png"))
            CapabilityProfile::loadProfiles();
        const QByteArray png = receiptPng(2);
        return first_call::timeAndPrint([&] { benchmark::DoNotOptimize(ESCPrinterService(png).bytes(PrinterPaper::mm80)); });
    }
    first_call::report(argv[0], QStringLiteral("png"), "576 x 3000 RGB PNG to bytes, after the program's start-up");
    first_call::report(argv[0], QStringLiteral("png-bare"), "576 x 3000 RGB PNG to bytes, printer profiles not yet loaded");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
