/*
 * Turns the queue holder's refused sales into the text of a table. On reload the base class runs
 * the loader given here and swaps its rows only if that returns; afterwards it asks `cell` for one
 * column at a time, for display and for tooltips alike. The loader holds a pointer to the queue,
 * not a copy, so the queue must outlive every reload.
 */
#include "ui/screens/home/refused_invoices/refused_invoices_model.h"

#include <stdexcept>

#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/queue/offline_queue_cubit.h"
#include "core/pricing/money.h"
#include "core/utils/app_localizations.h"

RefusedInvoicesModel::RefusedInvoicesModel(const OfflineQueueCubit &queue, QObject *parent)
    : StoredRowsModel(
          [q = &queue] {
              // Throwing is what makes the base `reload` return false and keep the old rows;
              // returning a list here would replace them.
              if (!q->refusedReadable())
                  throw std::runtime_error("the refused sales cannot be read");
              return q->refused();
          },
          columnCount_, parent)
{
}

QVariant RefusedInvoicesModel::cell(const RefusedInvoice &entry, int column) const
{
    switch (column) {
    case numberColumn:
        return entry.sale.invoiceNo.value_or(QString());
    case refusedAtColumn:
        return shownTime(entry.refusedAt);
    case totalColumn:
        return entry.sale.total.value_or(Money()).text();
    case cardColumn: {
        const Invoice &sale = entry.sale;
        const QString approval = sale.approvalCode.value_or(QString());
        const QString reference = sale.transactionNo.value_or(QString());
        if (approval.isEmpty() && reference.isEmpty())
            return {};
        Money card;
        // Amounts paid by other methods are left out: 30 and 15 by card plus 20 by another method
        // show 45.
        for (const Payments &p : sale.payments.value_or(QList<Payments>{}))
            if (p.methodId == QString::number(PayCubit::madaMethodId)) // the card terminal's method
                card += p.amount.value_or(Money());
        // One item a line: the column stays narrow enough to be read whole.
        QStringList lines{card.text()};
        for (const QString &item : {approval, reference})
            if (!item.isEmpty())
                lines << item;
        return lines.join(QLatin1Char('\n'));
    }
    case messageColumn:
        // The program's own messages are keys; the back office's show as written.
        return LocaleEx::tr(entry.message);
    default:
        return {};
    }
}
