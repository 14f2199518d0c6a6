#pragma once

#include <QFuture>
#include <QList>
#include <QString>

#include "core/cubit/cubit.h"
#include "core/model/invoice.h"
#include "core/repository/invoice_feedback.h"
#include "core/repository/invoice_sync.h"

class Session;

// The offline queue as every screen shows it: the sales waiting for upload
// (or that the queue cannot be read), the sales the back office refused,
// and what a person does with them: upload, send again, "Card charged",
// drop. The app bar, the drawer, sign-out and the refused sales read it here
// and redraw on its states, so what "waiting" means is decided once.
//
// States: "QueueRead" each time the queue is read, "RefusedRead" each time
// the refused sales are. The work is the repository's; the notices of an
// upload go to the feedback of the screen that asked for it.
class OfflineQueueCubit : public Cubit
{
    Q_OBJECT
public:
    explicit OfflineQueueCubit(Session &session, QObject *parent = nullptr);

    // Reads the queue again.
    void refresh();
    // The sales waiting at the last reading; none when it could not be read.
    const QList<Invoice> &waiting() const { return _waiting; }
    // False when the queue could not be read: sales may wait in what cannot be read.
    bool readable() const { return _readable; }
    // The count as the screens show it: "?" when the queue cannot be read, never 0.
    QString countText() const;

    // Reads the refused sales again.
    void refreshRefused();
    // The refused sales at the last reading, oldest first; none when they
    // could not be read.
    const QList<RefusedInvoice> &refused() const { return _refused; }
    bool refusedReadable() const { return _refusedReadable; }

    // Uploads the queue (one run at a time in the whole program: a second
    // press while one runs sends nothing). The queue is read again as the
    // upload ends. Completes with whether it set sales aside as refused; a
    // failed run ends the future with its failure, the queue read again.
    QFuture<bool> sync(InvoiceFeedback feedback);
    // A person's "send again" of one refused sale, or of every one (card
    // sales whose terminal answer is unknown left out), and "Card charged"
    // with the approval code read off the terminal (empty: none typed). The
    // journaled sale goes up as it was. Completes with false when nothing
    // was sent; the queue and the refused sales are read again either way.
    QFuture<bool> sendAgain(qint64 id, InvoiceFeedback feedback);
    QFuture<bool> sendAllAgain(InvoiceFeedback feedback);
    QFuture<bool> settleCardCharged(qint64 id, const QString &typedApprovalCode, InvoiceFeedback feedback);
    // A person's decision to drop a refused sale for good; false when it
    // could not be removed. The refused sales are read again.
    bool discard(qint64 id);

private:
    QFuture<bool> readAgainAfter(QFuture<bool> sent);

    Session &_session;
    QList<Invoice> _waiting;
    bool _readable = true;
    QList<RefusedInvoice> _refused;
    bool _refusedReadable = true;
};
