#pragma once

#include <QByteArray>
#include <QList>

#include "printing/printer_paper.h"
#include "core/enums/order_type.h"
#include "core/helpers/invoice/receipt_data.h"
#include "core/model/category.h"
#include "core/model/invoice.h"
#include "core/model/product.h"

// The kitchen ticket of one product category of a sale: the category's
// products with their quantities and options, no prices or totals.
class MiniInvoiceGenerator
{
public:
    static QByteArray generateMiniInvoice(const Category &category, const Invoice &sale, PrinterPaper paper,
                                          const QList<Product> &products, const QList<bool> &settings,
                                          const ReceiptData &data);
    static QString getOrderType(OrderType type, bool bilingual);
    // Bilingual: English then Arabic (one blank for no Arabic); else the Arabic alone.
    static QString checkEnglish(const QString &english, const QString &arabic, bool bilingual);
};
