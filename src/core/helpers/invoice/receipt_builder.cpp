#include "core/helpers/invoice/receipt_builder.h"
#include "core/helpers/invoice/receipt_canvas.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextLayout>
#include <memory>

#include "core/helpers/invoice/receipt_fonts.h"
#include "base/app_settings.h"

namespace {

constexpr qreal kGap = 8; // between the two texts of a left/right line

// Lays the text out in the width: breaks at word boundaries, and inside a
// word only when the word alone is wider than the line (an Arabic word
// broken in the middle loses its joined forms). Line breaks in the text start
// new lines. Every text runs left to right inside its block.
struct Laid
{
    QList<std::shared_ptr<QTextLayout>> paragraphs;
    qreal height = 0;
};

Laid layOut(const QFont &font, const QString &text, qreal width, Qt::Alignment alignment)
{
    Laid laid;
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    const qreal lineHeight = QFontMetricsF(font).height();
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        auto layout = std::make_shared<QTextLayout>(paragraph, font);
        layout->setTextOption(option);
        layout->beginLayout();
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            line.setPosition(QPointF(0, laid.height));
            laid.height += std::max(line.height(), lineHeight);
        }
        layout->endLayout();
        if (paragraph.isEmpty() && layout->lineCount() == 0)
            laid.height += lineHeight;
        laid.paragraphs.append(layout);
    }
    return laid;
}

// The height a laid-out text takes: never less than one line of its font.
int heightOf(const QFont &font, const Laid &laid)
{
    return int(std::ceil(std::max(laid.height, QFontMetricsF(font).height())));
}

qreal naturalWidth(const QFont &font, const QString &text)
{
    qreal widest = 0;
    const QFontMetricsF metrics(font);
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return std::ceil(widest) + 1;
}

void draw(QPainter &painter, const QFont &font, const Laid &laid, const QPointF &topLeft)
{
    painter.setFont(font);
    for (const auto &layout : laid.paragraphs)
        layout->draw(&painter, topLeft);
}

// How a left/right line shares the width: each text keeps its natural width
// when both fit; otherwise the right (label) text keeps up to half.
std::pair<qreal, qreal> shareLine(const QFont &leftFont, const QString &left, const QFont &rightFont,
                                  const QString &right, qreal width)
{
    const qreal l = naturalWidth(leftFont, left);
    const qreal r = naturalWidth(rightFont, right);
    if (l + r + kGap <= width)
        return {l, width - l - kGap};
    const qreal rightWidth = std::min(r, std::max(width / 2, width - l - kGap));
    return {width - rightWidth - kGap, rightWidth};
}

} // namespace

QFont ReceiptBuilder::fitting(QFont font, const QString &text, qreal width)
{
    // Runs of white space are one space after simplified(): no pattern to
    // compile for every cell of every receipt.
    const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const auto widest = [&words](const QFont &f) {
        const QFontMetricsF metrics(f);
        qreal w = 0;
        for (const QString &word : words)
            w = std::max(w, metrics.horizontalAdvance(word));
        return w;
    };
    for (int step = 0; step < 12 && widest(font) > width; ++step) {
        if (font.pixelSize() > 0)
            font.setPixelSize(std::max(8, font.pixelSize() - 1));
        else
            font.setPointSizeF(std::max(6.0, font.pointSizeF() - 1));
    }
    return font;
}

ReceiptBuilder::ReceiptBuilder(PrinterPaper paper) : _paper(paper) { ReceiptFonts::ensureLoaded(); }

void ReceiptBuilder::addText(const QString &text, Qt::Alignment alignment, ReceiptTextSize size, QFont::Weight weight)
{
    const QFont font = ReceiptFonts::font(size, weight);
    _blocks.append([=](int width) {
        const Laid laid = layOut(font, text, width, alignment);
        return Placed{3 + heightOf(font, laid) + 3,
                      [=](QPainter &p, int top, int left) { draw(p, font, laid, QPointF(left, top + 3)); }};
    });
}

void ReceiptBuilder::addLeftRightText(const QString &left, const QString &right, ReceiptTextSize leftSize,
                                      QFont::Weight leftStyle, ReceiptTextSize rightSize)
{
    const QFont leftFont = ReceiptFonts::font(leftSize, leftStyle, ReceiptFonts::holdsRiyal(left));
    const QFont rightFont = ReceiptFonts::font(rightSize, QFont::Bold);
    _blocks.append([=](int width) {
        const std::pair<qreal, qreal> share = shareLine(leftFont, left, rightFont, right, width);
        const qreal lw = share.first;
        const qreal rw = share.second;
        const Laid l = layOut(leftFont, left, lw, Qt::AlignLeft);
        const Laid r = layOut(rightFont, right, rw, Qt::AlignRight);
        return Placed{4 + std::max(heightOf(leftFont, l), heightOf(rightFont, r)) + 4,
                      [=](QPainter &p, int top, int x) {
                          draw(p, rightFont, r, QPointF(x + width - rw, top + 4));
                          draw(p, leftFont, l, QPointF(x, top + 4));
                      }};
    });
}

void ReceiptBuilder::addRow(const QList<Cell> &cells)
{
    int flexSum = 0;
    for (const Cell &c : cells)
        flexSum += std::max(1, c.flex);
    if (flexSum == 0)
        return;
    _blocks.append([cells, flexSum](int width) {
        // Cells from the right edge leftwards, each its share of the width.
        QList<qreal> xs;
        QList<QFont> fonts;
        QList<Laid> laid;
        int h = 0;
        qreal right = width;
        for (const Cell &c : cells) {
            const qreal w = qreal(width) * std::max(1, c.flex) / flexSum;
            right -= w;
            xs.append(right);
            fonts.append(fitting(ReceiptFonts::font(20, c.weight), c.text, w - 2));
            laid.append(layOut(fonts.back(), c.text, w - 2, c.alignment));
            h = std::max(h, heightOf(fonts.back(), laid.back()));
        }
        return Placed{4 + h + 4, [=](QPainter &p, int top, int left) {
                          for (qsizetype i = 0; i < laid.size(); ++i)
                              draw(p, fonts[i], laid[i], QPointF(left + xs[i] + 1, top + 4));
                      }};
    });
}

void ReceiptBuilder::addSpacer(int count)
{
    const int band = std::max(1, 2 * std::max(0, count));
    _blocks.append([band](int width) {
        return Placed{3 + band + 3, [=](QPainter &p, int top, int left) {
                          p.fillRect(QRect(left, top + 3 + (band - 1) / 2, width, 1), Qt::black);
                      }};
    });
}

void ReceiptBuilder::addImage(const QImage &image, int width)
{
    if (image.isNull() || image.width() <= 0)
        return;
    _blocks.append([image, width](int inner) {
        const int w = std::min(width, inner);
        const int h = int(std::lround(qreal(image.height()) * w / image.width()));
        const QImage scaled = image.size() == QSize(w, h) ? image : image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return Placed{4 + h + 4, [=](QPainter &p, int top, int left) { p.drawImage(QPoint(left + (inner - w) / 2, top + 4), scaled); }};
    });
}

void ReceiptBuilder::addSvg(int width)
{
    auto renderer = std::make_shared<QSvgRenderer>(AppSettings::assetPath(QStringLiteral("assets/images/from_zorvi_black.svg")));
    if (!renderer->isValid())
        return;
    const QSizeF natural = renderer->defaultSize();
    _blocks.append([renderer, natural, width](int inner) {
        const int w = std::min(width, inner);
        const qreal h = natural.height() * w / natural.width();
        return Placed{4 + int(std::lround(h)) + 4, [=](QPainter &p, int top, int left) {
                          renderer->render(&p, QRectF(left + (inner - w) / 2.0, top + 4, w, h));
                      }};
    });
}

QImage ReceiptBuilder::image() const
{
    // Each block is laid out once; its height places it and its layout paints it.
    const int inner = innerWidth();
    QList<Placed> placed;
    placed.reserve(_blocks.size());
    int total = 2 * topPadding;
    for (const Block &b : _blocks) {
        placed.append(b(inner));
        total += placed.back().height;
    }
    QImage out = ReceiptCanvas::image(width(), total, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(Qt::black);
    int top = topPadding;
    for (const Placed &p : std::as_const(placed)) {
        p.paint(painter, top, sidePadding);
        top += p.height;
    }
    painter.end();
    return out;
}

QImage ReceiptBuilder::greyImage(const QImage &image)
{
    if (image.format() == QImage::Format_Grayscale8)
        return image;
    // Qt's conversion goes through a colour transform; from sRGB, for a pixel
    // with equal red, green and blue (and full alpha) it gives that value
    // back, which is what the copy below takes. One coloured or transparent pixel and the
    // whole image takes Qt's way.
    const bool sRgb = !image.colorSpace().isValid() || image.colorSpace() == QColorSpace(QColorSpace::SRgb);
    if (!sRgb || (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32))
        return image.convertToFormat(QImage::Format_Grayscale8);
    // An opaque image's alpha byte is not looked at.
    const QRgb alpha = image.format() == QImage::Format_RGB32 ? 0xFF000000u : 0u;
    const int width = image.width(), height = image.height();
    QImage out = ReceiptCanvas::image(width, height, QImage::Format_Grayscale8);
    out.setColorSpace(image.colorSpace());
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        uchar *grey = out.scanLine(y);
        // Branch-free, so the compiler does a row many pixels at a time: a
        // receipt has about two million.
        QRgb differs = 0;
        for (int x = 0; x < width; ++x) {
            const QRgb px = line[x];
            const QRgb b = px & 0xFF;
            differs |= (px | alpha) ^ (0xFF000000u | b << 16 | b << 8 | b);
            grey[x] = uchar(b);
        }
        if (differs)
            return image.convertToFormat(QImage::Format_Grayscale8);
    }
    return out;
}

QByteArray ReceiptBuilder::greyPng(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setCompression(1); // fast; printouts are short-lived
    writer.write(greyImage(image));
    return png;
}

QByteArray ReceiptBuilder::receipt() const { return greyPng(image()); }
