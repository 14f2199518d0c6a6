#pragma once

#include <QAbstractListModel>
#include <QList>

#include "core/model/invoice/pending_invoice.h"

class Session;

// The parked carts as the pending-invoices pop-up lists them, oldest first:
// the customer's name in the current language, the total as it was shown
// when the cart was parked and the date of parking.
class PendingInvoicesModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { CustomerRole = Qt::DisplayRole, TotalRole = Qt::UserRole + 1, DateRole };

    // The customer names follow the language of `session` when drawn.
    PendingInvoicesModel(const Session &session, QList<PendingInvoice> carts, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const PendingInvoice &cart(int row) const { return _carts.at(row); }

private:
    const Session &_session;
    QList<PendingInvoice> _carts;
};
