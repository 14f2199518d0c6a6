#pragma once

#include <QAbstractTableModel>
#include <functional>

#include "core/repository/refused_records.h"

// Records made offline that the back office refused (customers or
// products), one row each: the names, the code (barcode or phone), when it
// was refused and the back office's reason.
class RefusedRecordsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { nameColumn, codeColumn, refusedAtColumn, messageColumn, columnCount_ };
    // Reads the stored list; throws when it cannot be read.
    using Loader = std::function<QList<RefusedRecord>()>;

    explicit RefusedRecordsModel(Loader load, QObject *parent = nullptr);

    // Reads the stored list again. False (and the old rows kept) when it
    // cannot be read.
    bool reload();
    const RefusedRecord *at(int row) const;
    // The column titles, in the screen's language.
    void setTitles(const QStringList &titles);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Loader _load;
    QList<RefusedRecord> _rows;
    QStringList _titles;
};
