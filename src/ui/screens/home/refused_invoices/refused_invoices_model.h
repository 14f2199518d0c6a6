#pragma once

#include "core/repository/invoice_sync.h"
#include "ui/screens/home/refused_invoices/stored_rows_model.h"

// The sales the back office refused at synchronisation, and card sales
// charged but not saved, one row each: the invoice number, when it was set
// aside, its total, the message and its card payment (amount, approval code
// and retrieval reference, for a refund or to send it again). The rows are
// the queue holder's last reading; one that could not be read keeps the rows
// shown.
class OfflineQueueCubit;

class RefusedInvoicesModel : public StoredRowsModel<RefusedInvoice>
{
    Q_OBJECT
public:
    enum Column { numberColumn, refusedAtColumn, totalColumn, messageColumn, cardColumn, columnCount_ };

    explicit RefusedInvoicesModel(const OfflineQueueCubit &queue, QObject *parent = nullptr);

protected:
    QVariant cell(const RefusedInvoice &entry, int column) const override;
};
