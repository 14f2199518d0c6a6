#include "core/helpers/invoice/receipt_builder.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextLayout>
#include <memory>

#include "core/helpers/invoice/receipt_fonts.h"
#include "core/utils/app_settings.h"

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

int textHeight(const QFont &font, const QString &text, qreal width, int flags)
{
    return int(std::ceil(std::max(layOut(font, text, width, Qt::Alignment(flags)).height, QFontMetricsF(font).height())));
}

qreal naturalWidth(const QFont &font, const QString &text)
{
    qreal widest = 0;
    const QFontMetricsF metrics(font);
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return std::ceil(widest) + 1;
}

void drawText(QPainter &painter, const QFont &font, const QRectF &box, int flags, const QString &text)
{
    const Laid laid = layOut(font, text, box.width(), Qt::Alignment(flags));
    painter.setFont(font);
    for (const auto &layout : laid.paragraphs)
        layout->draw(&painter, box.topLeft());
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

ReceiptBuilder::ReceiptBuilder(PrinterPaper paper) : _paper(paper) { ReceiptFonts::ensureLoaded(); }

void ReceiptBuilder::addText(const QString &text, Qt::Alignment alignment, ReceiptTextSize size, QFont::Weight weight)
{
    const QFont font = ReceiptFonts::font(size, weight);
    const int flags = int(alignment | Qt::AlignTop);
    _blocks.append({[=](int width) { return 3 + textHeight(font, text, width, flags) + 3; },
                    [=](QPainter &p, int top, int left, int width) {
                        drawText(p, font, QRectF(left, top + 3, width, 1e5), flags, text);
                    }});
}

void ReceiptBuilder::addLeftRightText(const QString &left, const QString &right, ReceiptTextSize leftSize,
                                      QFont::Weight leftStyle, ReceiptTextSize rightSize)
{
    const QFont leftFont = ReceiptFonts::font(leftSize, leftStyle, ReceiptFonts::holdsRiyal(left));
    const QFont rightFont = ReceiptFonts::font(rightSize, QFont::Bold);
    const int leftFlags = Qt::AlignLeft | Qt::AlignTop;
    const int rightFlags = Qt::AlignRight | Qt::AlignTop;
    _blocks.append({[=](int width) {
                        const auto [lw, rw] = shareLine(leftFont, left, rightFont, right, width);
                        return 4 + std::max(textHeight(leftFont, left, lw, leftFlags),
                                            textHeight(rightFont, right, rw, rightFlags)) + 4;
                    },
                    [=](QPainter &p, int top, int x, int width) {
                        const auto [lw, rw] = shareLine(leftFont, left, rightFont, right, width);
                        drawText(p, rightFont, QRectF(x + width - rw, top + 4, rw, 1e5), rightFlags, right);
                        drawText(p, leftFont, QRectF(x, top + 4, lw, 1e5), leftFlags, left);
                    }});
}

void ReceiptBuilder::addRow(const QList<Cell> &cells)
{
    int flexSum = 0;
    for (const Cell &c : cells)
        flexSum += std::max(1, c.flex);
    if (flexSum == 0)
        return;
    // Cells from the right edge leftwards, each its share of the width.
    auto layout = [cells, flexSum](int width) {
        QList<QRectF> boxes;
        qreal right = width;
        for (const Cell &c : cells) {
            const qreal w = qreal(width) * std::max(1, c.flex) / flexSum;
            boxes.append(QRectF(right - w, 0, w, 0));
            right -= w;
        }
        return boxes;
    };
    _blocks.append({[=](int width) {
                        const QList<QRectF> boxes = layout(width);
                        int h = 0;
                        for (qsizetype i = 0; i < cells.size(); ++i)
                            h = std::max(h, textHeight(ReceiptFonts::font(20, cells[i].weight), cells[i].text,
                                                       boxes[i].width() - 2, int(cells[i].alignment)));
                        return 4 + h + 4;
                    },
                    [=](QPainter &p, int top, int left, int width) {
                        const QList<QRectF> boxes = layout(width);
                        for (qsizetype i = 0; i < cells.size(); ++i)
                            drawText(p, ReceiptFonts::font(20, cells[i].weight),
                                     QRectF(left + boxes[i].x() + 1, top + 4, boxes[i].width() - 2, 1e5),
                                     int(cells[i].alignment | Qt::AlignTop), cells[i].text);
                    }});
}

void ReceiptBuilder::addSpacer(int count)
{
    const int band = 2 * std::max(0, count);
    _blocks.append({[=](int) { return 3 + std::max(1, band) + 3; },
                    [=](QPainter &p, int top, int left, int width) {
                        p.fillRect(QRect(left, top + 3 + (std::max(1, band) - 1) / 2, width, 1), Qt::black);
                    }});
}

void ReceiptBuilder::addImage(const QImage &image, int width)
{
    if (image.isNull() || image.width() <= 0)
        return;
    _blocks.append({[=](int inner) {
                        const int w = std::min(width, inner);
                        return 4 + int(std::lround(qreal(image.height()) * w / image.width())) + 4;
                    },
                    [=](QPainter &p, int top, int left, int inner) {
                        const int w = std::min(width, inner);
                        const int h = int(std::lround(qreal(image.height()) * w / image.width()));
                        const QImage scaled = image.size() == QSize(w, h)
                            ? image
                            : image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                        p.drawImage(QPoint(left + (inner - w) / 2, top + 4), scaled);
                    }});
}

void ReceiptBuilder::addSvg(int width)
{
    auto renderer = std::make_shared<QSvgRenderer>(AppSettings::assetPath(QStringLiteral("assets/images/from_zorvi_black.svg")));
    if (!renderer->isValid())
        return;
    const QSizeF natural = renderer->defaultSize();
    _blocks.append({[=](int inner) {
                        const int w = std::min(width, inner);
                        return 4 + int(std::lround(natural.height() * w / natural.width())) + 4;
                    },
                    [=](QPainter &p, int top, int left, int inner) {
                        const int w = std::min(width, inner);
                        const qreal h = natural.height() * w / natural.width();
                        renderer->render(&p, QRectF(left + (inner - w) / 2.0, top + 4, w, h));
                    }});
}

QImage ReceiptBuilder::image() const
{
    const int inner = innerWidth();
    QList<int> heights;
    int total = 2 * topPadding;
    for (const Block &b : _blocks) {
        heights.append(b.height(inner));
        total += heights.back();
    }
    QImage out(width(), total, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(Qt::black);
    int top = topPadding;
    for (qsizetype i = 0; i < _blocks.size(); ++i) {
        _blocks[i].paint(painter, top, sidePadding, inner);
        top += heights[i];
    }
    painter.end();
    return out;
}

QByteArray ReceiptBuilder::greyPng(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setCompression(1); // fast; printouts are short-lived
    writer.write(image.format() == QImage::Format_Grayscale8 ? image : image.convertToFormat(QImage::Format_Grayscale8));
    return png;
}

QByteArray ReceiptBuilder::receipt() const { return greyPng(image()); }
