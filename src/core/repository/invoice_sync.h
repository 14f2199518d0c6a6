#pragma once

#include <QFuture>
#include <QList>
#include <QString>

#include "core/model/invoice.h"
#include "core/repository/invoice_feedback.h"

class Session;

// A queued sale the back office refused at synchronisation (a 4xx with a
// message). It waits in the list of refused sales until a person retries or
// discards it; nothing removes it on its own.
struct RefusedInvoice
{
    qint64 id = 0;      // the entry in the stored list (for retry and discard)
    Invoice sale;       // with its card approval, when the card was charged
    QString message;    // the back office's "message"
    int status = 0;     // the refusal's status (422, ...)
    QString refusedAt;  // local time, ISO 8601
};

// The upload of the offline queue and the list of sales the back office
// refused at it. One run at a time for a session; each run reports
// through the feedback it was made with.
class InvoiceSync
{
public:
    static inline const QString syncPath = QStringLiteral("/app/sync-invoices");
    // Sales per synchronisation request while the queue is long.
    static constexpr int batchSize = 10;

    // Message keys of the notices.
    static inline const QString thereAreNoOfflineInvoices = QStringLiteral("thereAreNoOfflineInvoices");
    static inline const QString syncFailed = QStringLiteral("syncFailed");
    static inline const QString synced = QStringLiteral("synced");
    static inline const QString tryAgainLater = QStringLiteral("tryAgainLater");
    static inline const QString invoicesUploaded = QStringLiteral("invoicesUploaded");
    // Followed by the count of queued sales that this session does not upload
    // (another store's); they stay queued.
    static inline const QString offlineInvoicesKept = QStringLiteral("offlineInvoicesKept");
    // Followed by the count of queued sales that cannot be read as sales
    // (damaged on the disk) and their numbers where readable; they stay.
    static inline const QString offlineInvoicesDamaged = QStringLiteral("offlineInvoicesDamaged");
    // Followed by the count of sales the back office refused at this
    // synchronisation and each one's number and message; they wait in the
    // list of refused sales.
    static inline const QString invoicesRefused = QStringLiteral("invoicesRefused");
    static inline const QString errorDialogDefault = QStringLiteral("thereWasAnError");

    explicit InvoiceSync(Session &session, InvoiceFeedback feedback = {});

    // Uploads the signed-in store's queued sales, and those queued while no
    // store was known (the back office judges them by their shift): while
    // the number of accepted requests is below a tenth of the sales still
    // waiting, the next 10 go; then the rest in one request (35 = 10 + 10 +
    // 15). A request counts as accepted only on 200 with a JSON object; its
    // sales are removed from the stored queue at once, so a crash never
    // re-posts what was accepted, and sales queued meanwhile stay. A batch
    // refused with a 4xx and a message is split in halves until the refused
    // sale is found: the others go, and that sale moves to the list of
    // refused sales (the cashier is told). Any other answer stops the run
    // with everything left queued. Reports through the feedback. Completes
    // when done; a second call while one runs completes at once without
    // sending anything.
    QFuture<void> syncInvoices();

    // The sales the back office refused at synchronisation, oldest first.
    // Throws StorageError or DataFormatError when the list cannot be read.
    QList<RefusedInvoice> getRefusedInvoices() const;
    // A person's retry: the refused sale (or every one) goes back to the
    // offline queue and a synchronisation runs (when one is already running
    // the sale waits in the queue for the next). Completes when the
    // synchronisation has; a sale refused again is back in the list.
    // False (and nothing sent) when the entry is gone or the move failed.
    QFuture<bool> retryRefusedInvoice(qint64 id);
    // "Every one" leaves out the card sales whose terminal answer is unknown:
    // one goes up only when the cashier says its card was charged.
    QFuture<bool> retryRefusedInvoices();
    // "Card charged" on a card sale set aside at its checkout: it goes up as
    // retryRefusedInvoice does, with the approval code the cashier read off
    // the terminal when the sale holds none of its own (empty: none typed).
    // A typed code that cannot be kept (keepableCardReference) sends nothing
    // and completes with false.
    QFuture<bool> settleCardCharged(qint64 id, const QString &typedApprovalCode);
    // The message key for a typed approval code that cannot be kept.
    static inline const QString approvalCodeUnreadable = QStringLiteral("approvalCodeUnreadable");
    // A person's decision to drop a refused sale for good.
    bool discardRefusedInvoice(qint64 id);

    bool isSyncing() const;

private:
    Session &_session;
    InvoiceFeedback _feedback;
};
