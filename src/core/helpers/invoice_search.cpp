/*
 * Gives the ranking one key per row, added in list order, so a key's position is also its row's
 * position.
 */
#include "core/helpers/invoice_search.h"

#include "core/model/product_search.h"

QList<qsizetype> InvoiceSearch::rank(const QList<CreditInvoice> &rows, const QString &query)
{
    // The catalogue's ranking, over each sale's three texts.
    ProductSearch::KeyList keys;
    // An absent text goes in as an empty one.
    for (const CreditInvoice &row : rows)
        keys.append(row.arCustomerName.value_or(QString()).toLower(), row.enCustomerName.value_or(QString()).toLower(),
                    row.invoiceNo.value_or(QString()).toLower());
    return ProductSearch::rank(keys, query, keys.size());
}
