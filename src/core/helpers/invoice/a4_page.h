#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "core/helpers/invoice/receipt_data.h"
#include "core/model/json_reader.h"

class QTextDocument;

// What the A4 pages (the tax invoice, the menu order's quotation) share:
// rich text laid out left to right, English labels at the left and Arabic
// at the right, drawn into an image or onto one A4 PDF page. Every text
// from outside goes through escape() before it joins the page.
namespace A4Page {

QString escape(const QString &text);
QString escape(const std::optional<QString> &text);
// A quantity: whole numbers without decimals, others with two.
QString quantity(double count);

// One labelled value as a table row: English label, value, Arabic label
// (at the right end). Empty values give no row when `hideEmpty`.
QString infoSegment(const QString &arabic, const QString &english, const QString &value, bool hideEmpty);
// A party line: the English label and name at the left, the Arabic name
// and label at the right.
QString partyLine(const QString &englishLabel, const QString &englishName, const QString &arabicName,
                  const QString &arabicLabel);
// The picture as a resource of the document; empty for a null picture.
QString imageTag(QTextDocument &doc, const QImage &image, const QString &name, int height);
// The stored store logo; null without one.
QImage logo(const ReceiptData &data);
// Code 128 of the text ("Inv" when empty), 250 x 100; null when it cannot be drawn.
QImage barcode(const QString &text);

struct Cell
{
    QString html; // already escaped
    Qt::Alignment alignment = Qt::AlignHCenter;
};
struct Column
{
    QString arabicHead;
    QString englishHead;
    int widthPercent = 10;
};
// A table bordered in black around and between every cell. Columns with a
// head give a head row (Arabic above English); rows of plain cells follow.
QString table(const QList<Column> &columns, const QList<QList<Cell>> &rows, int widthPercent = 100);

// Fills the document with the page's content (resources added to it).
using Content = std::function<QString(QTextDocument &doc)>;

// The page drawn at that width in pixels, as tall as its content.
QImage image(const Content &content, int width = 1240);
// The page's HTML as the document holds it.
QString html(const Content &content);
// One A4 page (2 cm margins, a long page scaled down to fit) written into a
// fresh private temporary folder under the file name; returns the path.
// Throws ReceiptError when the folder or the file cannot be written.
QString pdf(const Content &content, const QString &fileName);

} // namespace A4Page
