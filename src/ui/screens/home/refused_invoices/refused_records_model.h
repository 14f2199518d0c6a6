#pragma once

#include "core/repository/refused_records.h"
#include "ui/screens/home/refused_invoices/stored_rows_model.h"

// Records made offline that the back office refused (customers or
// products), one row each: the names, the code (barcode or phone), when it
// was refused and the back office's reason.
class RefusedRecordsModel : public StoredRowsModel<RefusedRecord>
{
    Q_OBJECT
public:
    enum Column { nameColumn, codeColumn, refusedAtColumn, messageColumn, columnCount_ };

    explicit RefusedRecordsModel(Loader load, QObject *parent = nullptr);

protected:
    QVariant cell(const RefusedRecord &entry, int column) const override;
};
