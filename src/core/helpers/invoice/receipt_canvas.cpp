#include "core/helpers/invoice/receipt_canvas.h"

#include <atomic>
#include <memory>

namespace {

// A receipt of about 10,000 dots on 80 mm paper in 32-bit colour; a longer
// one is drawn in memory of its own, so no thread keeps more than this per
// format.
constexpr qsizetype kMaxKept = qsizetype(24) << 20;

struct Kept
{
    std::unique_ptr<uchar[]> bytes;
    qsizetype size = 0;
    std::atomic<bool> lent{false};
};

thread_local bool keeps = false;

std::shared_ptr<Kept> &keptFor(QImage::Format format)
{
    thread_local std::shared_ptr<Kept> colour;
    thread_local std::shared_ptr<Kept> grey;
    thread_local std::shared_ptr<Kept> other;
    switch (format) {
    case QImage::Format_RGB32: return colour;
    case QImage::Format_Grayscale8: return grey;
    default: return other;
    }
}

void giveBack(void *info)
{
    // The image may end on another thread than the one that keeps the memory.
    auto *kept = static_cast<std::shared_ptr<Kept> *>(info);
    (*kept)->lent.store(false, std::memory_order_release);
    delete kept;
}

} // namespace

void ReceiptCanvas::keepOnThisThread() { keeps = true; }

QImage ReceiptCanvas::image(int width, int height, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const qsizetype bytesPerLine = ((qsizetype(width) * depth + 31) / 32) * 4; // as QImage aligns its lines
    const qsizetype size = bytesPerLine * height;
    if (!keeps || width <= 0 || height <= 0 || size > kMaxKept)
        return QImage(width, height, format);
    std::shared_ptr<Kept> &kept = keptFor(format);
    if (!kept)
        kept = std::make_shared<Kept>();
    if (kept->lent.load(std::memory_order_acquire))
        return QImage(width, height, format);
    if (kept->size < size) {
        kept->bytes.reset(new uchar[size_t(size)]);
        kept->size = size;
    }
    kept->lent.store(true, std::memory_order_relaxed);
    return QImage(kept->bytes.get(), width, height, bytesPerLine, format, giveBack, new std::shared_ptr<Kept>(kept));
}
