#pragma once

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <functional>

#include "printing/printer_paper.h"
#include "core/enums/receipt_text_size.h"

// Lays out a thermal printout as a column of blocks (texts, left/right
// lines, table rows, rules, pictures) across the paper's dot width and draws
// it black on white, one pixel per printer dot. The receipt reads right to
// left: in a left/right line the right text stands at the right edge, and
// the first cell of a row is the rightmost. Long texts wrap; nothing is cut.
class ReceiptBuilder
{
public:
    struct Cell
    {
        QString text;
        int flex = 1;
        QFont::Weight weight = QFont::Medium;
        Qt::Alignment alignment = Qt::AlignHCenter;
    };

    explicit ReceiptBuilder(PrinterPaper paper);

    PrinterPaper paper() const { return _paper; }
    // 384, 512 or 576 dots.
    int width() const { return paperWidthDots(_paper); }
    // The width inside the receipt's side margins.
    int innerWidth() const { return width() - 2 * sidePadding; }

    void addText(const QString &text, Qt::Alignment alignment = Qt::AlignHCenter,
                 ReceiptTextSize size = ReceiptTextSize::medium, QFont::Weight weight = QFont::Medium);
    // The right text is always bold; the left text is drawn in the riyal face
    // when it holds the riyal sign.
    void addLeftRightText(const QString &left, const QString &right, ReceiptTextSize leftSize = ReceiptTextSize::medium,
                          QFont::Weight leftStyle = QFont::Medium, ReceiptTextSize rightSize = ReceiptTextSize::medium);
    void addRow(const QList<Cell> &cells);
    // A 1-dot rule centred in a band 2 × count high.
    void addSpacer(int count = 1);
    // The picture at that width (height by its aspect ratio), centred.
    void addImage(const QImage &image, int width);
    // The product logo at that width, centred.
    void addSvg(int width);

    qsizetype blockCount() const { return _blocks.size(); }

    // The laid-out receipt: exactly width() wide, as tall as its content.
    QImage image() const;
    // The same as a grey PNG.
    QByteArray receipt() const;

    // The font made smaller, when needed, until the text's longest word fits
    // the width: a table cell never breaks a word inside (a narrow column's
    // "المجموع").
    static QFont fitting(QFont font, const QString &text, qreal width);

    static constexpr int sidePadding = 10;
    static constexpr int topPadding = 20;
    // Grey PNG bytes of an image (printouts decode fastest that way).
    static QByteArray greyPng(const QImage &image);
    // The image in 8-bit grey, exactly as QImage's own conversion gives it;
    // an opaque image whose pixels are all grey (every drawn receipt) is
    // copied straight from its scan lines instead of colour-converted.
    static QImage greyImage(const QImage &image);

private:
    // A block laid out at the inner width: its height, and how it paints at
    // the top-left given. The text layouts made to measure are the ones painted.
    struct Placed
    {
        int height = 0;
        std::function<void(QPainter &painter, int top, int left)> paint;
    };
    using Block = std::function<Placed(int width)>;

    PrinterPaper _paper;
    QList<Block> _blocks;
};
