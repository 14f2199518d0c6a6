#pragma once

#include <QAbstractTableModel>

#include "core/repository/invoice_repository.h"

// The sales the back office refused at synchronisation, and card sales
// charged but not saved, one row each: the invoice number, when it was set
// aside, its total, the message and its card payment (amount, approval code
// and retrieval reference, for a refund or to send it again).
class RefusedInvoicesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { numberColumn, refusedAtColumn, totalColumn, messageColumn, cardColumn, columnCount_ };

    explicit RefusedInvoicesModel(QObject *parent = nullptr);

    // Reads the stored list again. False (and the old rows kept) when it
    // cannot be read.
    bool reload();
    const RefusedInvoice *at(int row) const;
    // The column titles, in the screen's language.
    void setTitles(const QStringList &titles);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<RefusedInvoice> _rows;
    QStringList _titles;
};
