#pragma once

#include <QList>
#include <QString>

#include "core/model/credit_invoice.h"

// The search of the invoice lists: a row is a hit when its lower-cased
// Arabic customer name, English customer name or invoice number contains
// the lower-cased query; hits are ranked by the sum of the three texts'
// similarity to the query as typed, best first (equal scores keep the
// list's order). An empty query keeps every row.
namespace InvoiceSearch {

QList<qsizetype> rank(const QList<CreditInvoice> &rows, const QString &query);

} // namespace InvoiceSearch
