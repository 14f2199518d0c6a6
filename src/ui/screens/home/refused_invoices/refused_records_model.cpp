/*
 * Shows refused records of whichever kind the caller's loader returns: the base class runs the
 * loader and keeps the rows, while `cell` picks the text for each column.
 */
#include "ui/screens/home/refused_invoices/refused_records_model.h"

RefusedRecordsModel::RefusedRecordsModel(Loader load, QObject *parent)
    : StoredRowsModel(std::move(load), columnCount_, parent)
{
}

QVariant RefusedRecordsModel::cell(const RefusedRecord &entry, int column) const
{
    switch (column) {
    case nameColumn: {
        QStringList names;
        for (const QString &name : {entry.enName, entry.arName})
            if (!name.isEmpty())
                names << name;
        // Empty names were skipped, so a single name shows without a slash.
        return names.join(QStringLiteral(" / "));
    }
    case codeColumn:
        return entry.code;
    case refusedAtColumn:
        return shownTime(entry.refusedAt);
    case messageColumn:
        return entry.message;
    default:
        return {};
    }
}
