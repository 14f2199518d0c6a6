#pragma once

#include <QFuture>
#include <QList>
#include <QString>
#include <optional>

#include "core/enums/paper_size.h"
#include "core/model/invoice.h"
#include "core/model/invoice/pending_invoice.h"
#include "core/repository/coupon_check.h"
#include "core/repository/invoice_feedback.h"
#include "core/repository/invoice_lists.h"
#include "core/repository/invoice_numbers.h"
#include "core/repository/invoice_sync.h"
#include "core/repository/offline_queue.h"
#include "core/repository/parked_carts.h"
#include "core/repository/print_settings.h"
#include "core/repository/storage_keys.h"
#include "core/session/session.h"

// The invoices' side of the local store and of the back office under the
// one name the rest of the program knows. The work is done by the parts,
// each documented in its own header:
//   OfflineQueue        a checkout's sale journaled then posted; card sales being charged
//   InvoiceSync         the upload of the offline queue; the refused sales
//   InvoiceNumberStore  the invoice and order numbers given out
//   ParkedCarts         the suspended carts
//   PrintSettings       the invoice switches, the paper, the copies
//   InvoiceLists        the shift's and the credit invoice lists, credit payments
//   CouponCheck         coupon codes
// The members here only forward; new code may use a part directly.
//
// Made where needed on the session it works for: everything it knows is in
// the session's store, its user and its clock.
class InvoiceRepository
{
public:
    static inline const QString &invoicePath = OfflineQueue::invoicePath;
    static inline const QString &syncPath = InvoiceSync::syncPath;
    static constexpr int batchSize = InvoiceSync::batchSize;

    // Message keys of the notices.
    static inline const QString &thereAreNoOfflineInvoices = InvoiceSync::thereAreNoOfflineInvoices;
    static inline const QString &syncFailed = InvoiceSync::syncFailed;
    static inline const QString &synced = InvoiceSync::synced;
    static inline const QString &tryAgainLater = InvoiceSync::tryAgainLater;
    static inline const QString &invoicesUploaded = InvoiceSync::invoicesUploaded;
    static inline const QString &tryAgain = OfflineQueue::tryAgain;
    static inline const QString &offlineInvoicesKept = InvoiceSync::offlineInvoicesKept;
    static inline const QString &invoicesRefused = InvoiceSync::invoicesRefused;
    static inline const QString &errorDialogDefault = InvoiceSync::errorDialogDefault;
    static inline const QString &thereWasAnError = OfflineQueue::thereWasAnError;
    static inline const QString &queueWriteFailed = OfflineQueue::queueWriteFailed;
    static inline const QString &queueWriteUnconfirmed = OfflineQueue::queueWriteUnconfirmed;
    static inline const QString &invoiceNumberNotStored = InvoiceNumberStore::invoiceNumberNotStored;
    static inline const QString &orderNumberNotStored = InvoiceNumberStore::orderNumberNotStored;
    static inline const QString &cardAnswerUnknown = OfflineQueue::cardAnswerUnknown;
    static inline const QString &cardChargedCartChanged = OfflineQueue::cardChargedCartChanged;
    static inline const QString &approvalCodeUnreadable = InvoiceSync::approvalCodeUnreadable;
    static inline const QString &syncOrdersPath = ParkedCarts::syncOrdersPath;
    static inline const QString &firstInvoiceBase = InvoiceNumberStore::firstInvoiceBase;
    static inline const QString &invoiceListPath = InvoiceLists::invoiceListPath;
    static inline const QString &payCreditPath = InvoiceLists::payCreditPath;
    static inline const QString &checkCodePath = CouponCheck::checkCodePath;
    static inline const QString &couponNeedsConnection = CouponCheck::couponNeedsConnection;

    explicit InvoiceRepository(Session &session, InvoiceFeedback feedback = {})
        : _session(&session), _feedback(std::move(feedback)), _parkedCarts(session)
    {
    }

    // ---- The offline queue (OfflineQueue) ----
    QFuture<SentInvoice> sendInvoice(const Invoice &sale, const std::optional<JournaledSale> &journaled = std::nullopt)
    {
        return OfflineQueue(*_session, _feedback).sendInvoice(sale, journaled);
    }
    bool isBeingSent(const QString &invoiceNo) const { return OfflineQueue::isBeingSent(*_session, invoiceNo); }
    JournaledSale journalCharging(const Invoice &sale) { return OfflineQueue(*_session).journalCharging(sale); }
    bool dropCharging(qint64 id) { return OfflineQueue(*_session).dropCharging(id); }
    bool setAsideCharged(const Invoice &sale, const JournaledSale &journaled, const QString &message)
    {
        return OfflineQueue(*_session).setAsideCharged(sale, journaled, message);
    }
    qsizetype recoverCharging() { return OfflineQueue(*_session).recoverCharging(); }
    JournalCheck checkJournal() { return OfflineQueue(*_session).checkJournal(); }
    bool attachLateApproval(const QString &invoiceNo, const QString &authCode, const QString &terminalId,
                            const QString &retrievalReference)
    {
        return OfflineQueue(*_session).attachLateApproval(invoiceNo, authCode, terminalId, retrievalReference);
    }
    bool saveInvoices(const Invoice &sale, const QString &key = StorageKeys::invoice)
    {
        return OfflineQueue(*_session, _feedback).saveInvoices(sale, key);
    }
    QList<Invoice> getCachedInvoices(const QString &key = StorageKeys::invoice) const
    {
        return OfflineQueue(*_session).getCachedInvoices(key);
    }
    qsizetype queuedForSignedInStore() const { return OfflineQueue(*_session).queuedForSignedInStore(); }
    std::optional<qint64> signedInStore() const { return OfflineQueue(*_session).signedInStore(); }

    // ---- Its upload and the refused sales (InvoiceSync) ----
    QFuture<void> syncInvoices() { return InvoiceSync(*_session, _feedback).syncInvoices(); }
    bool isSyncing() const { return InvoiceSync(*_session).isSyncing(); }
    QList<RefusedInvoice> getRefusedInvoices() const { return InvoiceSync(*_session).getRefusedInvoices(); }
    QFuture<bool> retryRefusedInvoice(qint64 id) { return InvoiceSync(*_session, _feedback).retryRefusedInvoice(id); }
    QFuture<bool> retryRefusedInvoices() { return InvoiceSync(*_session, _feedback).retryRefusedInvoices(); }
    QFuture<bool> settleCardCharged(qint64 id, const QString &typedApprovalCode)
    {
        return InvoiceSync(*_session, _feedback).settleCardCharged(id, typedApprovalCode);
    }
    bool discardRefusedInvoice(qint64 id) { return InvoiceSync(*_session).discardRefusedInvoice(id); }

    // ---- Numbers (InvoiceNumberStore) ----
    std::optional<QString> getInvoiceNo() { return numbers().getInvoiceNo(); }
    void saveInvoiceNo(const QString &number) { numbers().saveInvoiceNo(number); }
    QString takeNextInvoiceNo(const std::optional<QString> &serverLast = std::nullopt)
    {
        return numbers().takeNextInvoiceNo(serverLast);
    }
    QString nextInvoiceNo(const std::optional<QString> &serverLast = std::nullopt)
    {
        return numbers().nextInvoiceNo(serverLast);
    }
    bool noteGivenOut(const QString &number, std::optional<qint64> orderNo = std::nullopt)
    {
        return numbers().noteGivenOut(number, orderNo);
    }
    void noteJournaledNumbers() { numbers().noteJournaledNumbers(); }
    std::optional<QString> highestUsedInvoiceNo(const QString &number) const
    {
        return numbers().highestUsedInvoiceNo(number);
    }
    qint64 getOrderNo() const { return numbers().getOrderNo(); }
    void incrementOrderNo() { numbers().incrementOrderNo(); }
    void resetOrderNo() { numbers().resetOrderNo(); }

    // ---- Suspended carts (ParkedCarts) ----
    QList<PendingInvoice> getPendingInvoices() { return _parkedCarts.getPendingInvoices(); }
    qsizetype unreadablePendingInvoices() const { return _parkedCarts.unreadablePendingInvoices(); }
    bool savePendingInvoices(const PendingInvoice &cart) { return _parkedCarts.savePendingInvoices(cart); }
    QList<PendingInvoice> removePendingInvoice(const PendingInvoice &cart) { return _parkedCarts.removePendingInvoice(cart); }
    void removeParkedOrder(qint64 orderId) { _parkedCarts.removeParkedOrder(orderId); }
    void syncOrders(const PendingInvoice &cart) { _parkedCarts.syncOrders(cart); }

    // ---- Print settings (PrintSettings) ----
    QList<bool> getInvoiceSettings() { return PrintSettings(_session->store()).getInvoiceSettings(); }
    bool saveInvoiceSettings(const QList<bool> &switches) { return PrintSettings(_session->store()).saveInvoiceSettings(switches); }
    PaperSize getPaperSize() const { return PrintSettings(_session->store()).getPaperSize(); }
    bool savePaperSize(PaperSize size) { return PrintSettings(_session->store()).savePaperSize(size); }
    static qint64 storedPaperSize(PaperSize size) { return PrintSettings::storedPaperSize(size); }
    qint64 getPrintCount() const { return PrintSettings(_session->store()).getPrintCount(); }
    bool savePrintCount(qint64 copies) { return PrintSettings(_session->store()).savePrintCount(copies); }

    // ---- Invoice lists, credit payments (InvoiceLists) and coupons (CouponCheck) ----
    QFuture<QList<CreditInvoice>> getInvoices(bool credit, const std::optional<Init> &initData) const;
    QFuture<std::optional<ApiReply>> payCredit(const Json &payment) const;
    QFuture<std::optional<ApiReply>> payCredit(const CreditPaymentDTO &payment, const CreditInvoice &invoice) const;
    QFuture<std::optional<Coupon>> applyCoupon(const QString &code) const;

    // Sign-out: removes the invoice number, the suspended carts and today's
    // sales; the highest numbers given out stay. The offline queue "invoice"
    // is removed only when it is certainly empty; sales waiting in it are
    // never discarded. Returns how many sales stay queued (none when the
    // queue cannot be read: it is then kept as it is).
    std::optional<qsizetype> clearInvoicesData();

private:
    InvoiceNumberStore numbers() const { return InvoiceNumberStore(_session->store()); }

    Session *_session;
    InvoiceFeedback _feedback;
    ParkedCarts _parkedCarts;
};
