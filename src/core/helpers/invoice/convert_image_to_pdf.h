#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

// Puts a receipt image on one A4 page (2 cm margins) and writes the PDF into
// a fresh private folder (0700) of the system's temporary directory under
// the given file name; returns the file's path. Two calls never share a
// file. Throws ReceiptError when the image cannot be read or the file
// cannot be written.
QString convertImageToPdf(const QByteArray &png, const QString &fileName = QStringLiteral("image.pdf"));

// The same page, of an image already drawn, written to a path made by
// newPrivatePdfPath (its folder goes when the write fails). Touches no object
// of the UI thread, so it may run on the print thread.
void writeImagePdf(const QImage &image, const QString &path);

// Where an image of that size lands on the page, in points from the page's
// top-left corner: centred in a box of the printable width and 688.5 points
// high, aspect ratio kept.
QRectF receiptPlacementOnA4(const QSize &imageSize);

// A file name that stays inside our folder: path separators become "_",
// control characters and leading dots go; "Invoice.pdf" when nothing is left.
QString safePdfName(const QString &name);

// A path for a new PDF under that (made safe) file name, in a fresh private
// folder (0700) of the system's temporary directory that stays after the
// call, until the viewer is done with it (PrivatePdfFolders). Throws ReceiptError when no folder can be made.
QString newPrivatePdfPath(const QString &fileName);

// After a PDF was written to the path: throws ReceiptError unless the file
// is there and not empty, and makes it readable by its owner only.
void finishPrivatePdf(const QString &path);
