/*
 * Supplies the building blocks of the A4 pages and the three ways to output them. The small
 * functions return pieces of HTML, which a caller's Content function joins into a page. html(),
 * image() and pdf() each make a fresh QTextDocument, run that function through fill() and read or
 * draw the result. The two that draw first tie the layout to a device with the target resolution,
 * so text measured in points gets the right size in pixels.
 */
#include "core/helpers/invoice/a4_page.h"
#include "core/helpers/invoice/receipt_logo.h"

#include <QAbstractTextDocumentLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <cmath>

#include "core/helpers/invoice/convert_image_to_pdf.h"
#include "core/helpers/invoice/invoice_helper.h"
#include "core/helpers/invoice/receipt_fonts.h"
#include "core/pricing/money.h"

namespace A4Page {

QString escape(const QString &text) { return text.toHtmlEscaped(); }
QString escape(const std::optional<QString> &text) { return text ? text->toHtmlEscaped() : QString(); }

QString quantity(double count)
{
    // 3.0 prints as "3", while 2.5 goes to Money::text2().
    return count == std::floor(count) ? QString::number(qint64(count)) : Money::text2(count);
}

QString infoSegment(const QString &arabic, const QString &english, const QString &value, bool hideEmpty)
{
    if (hideEmpty && value.isEmpty())
        return {};
    // One arg() call takes all three texts, so a value that contains "%1" is not mistaken for a
    // place marker.
    return QStringLiteral("<tr><td width=\"33%\"><b>%1</b></td><td width=\"34%\">%2</td><td width=\"33%\" align=\"right\"><b>%3</b></td></tr>")
        .arg(escape(english), escape(value), escape(arabic));
}

QString partyLine(const QString &englishLabel, const QString &englishName, const QString &arabicName, const QString &arabicLabel)
{
    return QStringLiteral("<tr><td><b>%1</b> %2</td><td></td><td align=\"right\">%3 <b>%4</b></td></tr>")
        .arg(escape(englishLabel), escape(englishName), escape(arabicName), escape(arabicLabel));
}

QString imageTag(QTextDocument &doc, const QImage &image, const QString &name, int height)
{
    if (image.isNull())
        return {};
    // The document finds the picture by the name in the tag, so two pictures on a page need
    // different names. Only the height is given; the width follows in proportion.
    doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    return QStringLiteral("<img src=\"%1\" height=\"%2\">").arg(name).arg(height);
}

QImage logo(const ReceiptData &data)
{
    return ReceiptLogo::image(data.logoBase64);
}

QImage barcode(const QString &text)
{
    try {
        return InvoiceHelper::getBarcode(text.isEmpty() ? QStringLiteral("Inv") : text, 250, 100);
    } catch (const std::exception &) {
        return {}; // the page goes without it
    }
}

QString table(const QList<Column> &columns, const QList<QList<Cell>> &rows, int widthPercent)
{
    QString h = QStringLiteral("<table width=\"%1%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" style=\"border-collapse:collapse\">")
                    .arg(widthPercent);
    // One head text in any column is enough for a head row, and the head cells then carry the
    // widths.
    const bool head = std::any_of(columns.cbegin(), columns.cend(),
                                  [](const Column &c) { return !c.arabicHead.isEmpty() || !c.englishHead.isEmpty(); });
    if (head) {
        h += QStringLiteral("<tr>");
        for (const Column &c : columns)
            h += QStringLiteral("<th width=\"%1%\">%2<br>%3</th>").arg(c.widthPercent).arg(escape(c.arabicHead), escape(c.englishHead));
        h += QStringLiteral("</tr>");
    }
    auto align = [](Qt::Alignment a) {
        return a & Qt::AlignRight ? QStringLiteral("right") : a & Qt::AlignLeft ? QStringLiteral("left") : QStringLiteral("center");
    };
    for (const QList<Cell> &row : rows) {
        h += QStringLiteral("<tr>");
        for (qsizetype i = 0; i < row.size(); ++i) {
            // Widths go on the cells only when there is no head row. The index test allows a row
            // with more cells than columns; the extra ones get no width.
            const QString width = head || i >= columns.size() ? QString() : QStringLiteral(" width=\"%1%\"").arg(columns[i].widthPercent);
            h += QStringLiteral("<td%1 align=\"%2\">%3</td>").arg(width, align(row[i].alignment), row[i].html);
        }
        h += QStringLiteral("</tr>");
    }
    return h + QStringLiteral("</table>");
}

namespace {

// The page's text size on paper, whatever the device's resolution.
constexpr qreal textPoints = 10;

void fill(QTextDocument &doc, const Content &content)
{
    ReceiptFonts::ensureLoaded();
    QFont font = ReceiptFonts::font(11);
    // Points make the size follow the device: 10 points are about 21 pixels at 150 dpi and about
    // 42 at 300.
    font.setPointSizeF(textPoints);
    doc.setDefaultFont(font);
    // content(doc) runs before setHtml() gets its argument, so the pictures are in the document by
    // the time the HTML that names them is read.
    doc.setHtml(content(doc));
}

// Black ink on paper: the document would otherwise take its text colour
// from the application's palette (pale in the dark theme).
void drawInk(QTextDocument &doc, QPainter &painter)
{
    QAbstractTextDocumentLayout::PaintContext ink;
    ink.palette.setColor(QPalette::Text, Qt::black);
    ink.palette.setColor(QPalette::WindowText, Qt::black);
    doc.documentLayout()->draw(&painter, ink);
}

} // namespace

QString html(const Content &content)
{
    QTextDocument doc;
    fill(doc, content);
    // toHtml() writes the HTML anew, so the result is not the string that `content` returned.
    return doc.toHtml();
}

QImage image(const Content &content, int width)
{
    // Drawn at the resolution that makes `width` an A4 page's width, so the
    // picture looks as the page prints.
    const int dotsPerMeter = int(std::lround(width / QPageSize(QPageSize::A4).size(QPageSize::Millimeter).width() * 1000));
    // For 1240 pixels over 210 mm this is 5905 dots per metre, about 150 dpi. The single pixel
    // only carries the resolution: the real image cannot be made until the text is laid out and
    // its height known.
    QImage measure(1, 1, QImage::Format_RGB32);
    measure.setDotsPerMeterX(dotsPerMeter);
    measure.setDotsPerMeterY(dotsPerMeter);
    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&measure);
    fill(doc, content);
    // The 40 here, the 40 added to the height and the shift by 20 belong together: they leave a
    // border of 20 pixels on each side. The width has to be well above 40.
    doc.setTextWidth(width - 40);
    QImage out(width, int(std::ceil(doc.size().height())) + 40, QImage::Format_RGB32);
    out.setDotsPerMeterX(dotsPerMeter);
    out.setDotsPerMeterY(dotsPerMeter);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.translate(20, 20);
    drawInk(doc, painter);
    return out;
}

QString pdf(const Content &content, const QString &fileName)
{
    const QString path = newPrivatePdfPath(fileName);
    {
        // The inner block destroys the writer before finishPrivatePdf() is given the path, so the
        // file is no longer open for writing by then.
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
        writer.setResolution(300);
        QTextDocument doc;
        doc.documentLayout()->setPaintDevice(&writer); // else the text comes out a third of its size
        fill(doc, content);
        const QRectF page = writer.pageLayout().paintRectPixels(writer.resolution());
        // A4 less the margins is 170 x 257 mm, about 2008 x 3035 pixels at 300 dpi; lines wrap at
        // that width.
        doc.setPageSize(page.size());
        QPainter painter;
        if (!painter.begin(&writer))
            throw ReceiptError("the PDF file cannot be written");
        // One page: a long page is scaled down to fit.
        const qreal scale = std::min(1.0, page.height() / doc.size().height());
        // Content 1.25 times as high as the page is drawn at 0.8, narrower as well as lower.
        // Shorter content stays at 1 and is not enlarged.
        painter.scale(scale, scale);
        drawInk(doc, painter);
        painter.end();
    }
    finishPrivatePdf(path);
    return path;
}

} // namespace A4Page
