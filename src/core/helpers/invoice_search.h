#pragma once

#include <QList>
#include <QString>

#include "core/model/credit_invoice.h"

// The search of the invoice lists: the catalogue's ranking (ProductSearch)
// over each row's Arabic customer name, English customer name and invoice
// number. A row is a hit when one of them contains the query (letter case
// aside); hits are ranked best first, equal scores keep the list's order, and
// an empty query keeps every row.
namespace InvoiceSearch {

QList<qsizetype> rank(const QList<CreditInvoice> &rows, const QString &query);

} // namespace InvoiceSearch
