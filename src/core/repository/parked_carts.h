#pragma once

#include <QList>
#include <QString>

#include "core/model/invoice/pending_invoice.h"

class Session;

// The suspended (parked) carts, kept as one JSON list in the session's local
// store; every read goes to the store afresh.
class ParkedCarts
{
public:
    static inline const QString syncOrdersPath = QStringLiteral("/app/sync-orders");

    explicit ParkedCarts(Session &session) : _session(&session) {}

    // The suspended carts, oldest first. An entry that cannot be read is
    // left out, logged, counted (unreadablePendingInvoices) and kept in the
    // store untouched. Throws DataFormatError (or StorageError) when the
    // stored text is not a list at all.
    QList<PendingInvoice> getPendingInvoices();
    // Unreadable entries met by the last getPendingInvoices.
    qsizetype unreadablePendingInvoices() const { return _unreadablePendingInvoices; }
    // Reports the cart to the back office (syncOrders, not awaited) and
    // appends it to the stored list. Returns whether it is stored; a list
    // that cannot be read or written is left as it was (logged, false).
    bool savePendingInvoices(const PendingInvoice &cart);
    // Removes the stored entry of this very cart (the first entry equal in
    // every written field, not merely by invoice number) and returns the
    // readable list as stored afterwards. Another cart, or an unreadable
    // entry, is never removed in its place.
    // Throws like getPendingInvoices, or StorageError when the write failed.
    QList<PendingInvoice> removePendingInvoice(const PendingInvoice &cart);
    // Removes every stored cart of this order (a table's or menu order
    // parked, now back in the cart from wherever it was taken): one order is
    // one cart and one sale. Unreadable entries stay. Throws like
    // removePendingInvoice.
    void removeParkedOrder(qint64 orderId);
    // Posts the cart in its sale form (priced with the session's start-up
    // data, in its language) to "/app/sync-orders" when online; the reply is
    // only logged, failures are logged and dropped.
    void syncOrders(const PendingInvoice &cart);

private:
    Session *_session;
    qsizetype _unreadablePendingInvoices = 0;
};
