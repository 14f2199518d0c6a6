#pragma once

#include <QImage>
#include <QString>

#include "core/helpers/invoice/receipt_data.h"
#include "core/model/tables/order.h"

// The quotation page of a menu order ("Quotation عرض سعر"): the A4
// invoice's sibling, bilingual and left to right whatever the language,
// with the order's lines last first and its totals. Every figure is the
// order priced line by line as the cart prices it (Order::toInvoice), so
// the page, the thermal print and the sale the order becomes agree.
class A4Quotation
{
public:
    // Writes the one-page PDF into a private temporary folder as the order's
    // invoice number followed by ".pdf" ("invoice.pdf" without one) and
    // returns its path; throws ReceiptError (or DataFormatError for an
    // order whose keys hold values of another kind). The order is priced
    // with the start-up data in force and written in the cashier's shift.
    static QString pdf(const Order &order, const std::optional<Init> &init, std::optional<qint64> shiftId,
                       const ReceiptData &data);
    // The page drawn as an image, width in pixels.
    static QImage image(const Order &order, const std::optional<Init> &init, std::optional<qint64> shiftId,
                        const ReceiptData &data, int width = 1240);
    // The page's content as rich text (every outside text escaped).
    static QString html(const Order &order, const std::optional<Init> &init, std::optional<qint64> shiftId,
                        const ReceiptData &data);
    // The PDF's file name.
    static QString fileName(const Order &order);
};
