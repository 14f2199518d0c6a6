#include "core/helpers/invoice_search.h"

#include <algorithm>

#include "core/helpers/product_search.h"

QList<qsizetype> InvoiceSearch::rank(const QList<CreditInvoice> &rows, const QString &query)
{
    const QString q = query.toLower();
    struct Hit
    {
        qsizetype at;
        double score;
    };
    QList<Hit> hits;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const CreditInvoice &row = rows[i];
        const QString ar = row.arCustomerName.value_or(QString()).toLower();
        const QString en = row.enCustomerName.value_or(QString()).toLower();
        const QString no = row.invoiceNo.value_or(QString()).toLower();
        if (!q.isEmpty() && !ar.contains(q) && !en.contains(q) && !no.contains(q))
            continue;
        hits.append({i, ProductSearch::similarity(ar, query) + ProductSearch::similarity(en, query)
                            + ProductSearch::similarity(no, query)});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) { return a.score > b.score; });
    QList<qsizetype> out;
    out.reserve(hits.size());
    for (const Hit &h : hits)
        out.append(h.at);
    return out;
}
