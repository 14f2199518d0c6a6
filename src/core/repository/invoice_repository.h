#pragma once

#include <QFuture>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "core/model/invoice.h"
#include "core/model/invoice/invoice_model.h"
#include "core/network/api_reply.h"
#include "core/repository/app_local_storage.h"
#include "core/repository/storage_keys.h"

// A paid sale that is neither accepted by the back office nor in the offline
// queue, because the local store refused the write. The checkout fails with
// it: the cart stays and the cashier sees its message.
class QueueWriteError : public StorageError
{
public:
    using StorageError::StorageError;
};

struct CreditInvoice;
struct CreditPaymentDTO;
struct Coupon;
struct Init;

// What became of a sale handed to InvoiceRepository::sendInvoice.
struct SentInvoice
{
    // The sale, with the server's QR text when an accepted reply carried one.
    Invoice sale;
    // The back office's reply; none when the sale was queued offline.
    std::optional<ApiReply> reply;
    // An accepted reply read as the server's invoice; none when the sale was
    // queued or refused, or when a 2xx body cannot be read (the sale is
    // posted all the same, without the server's QR text).
    std::optional<invoice_model::InvoiceModel> model;

    bool queued() const { return !reply.has_value(); }
    bool accepted() const { return reply && reply->status < 300; }
    bool refused() const { return reply && reply->status >= 300; }
    // For a refused sale: the body's "message", else "There was an error".
    QString refusalMessage() const;
};

// Where the repository's feedback goes. The screens pass the program's
// notice (AppToast.toast), error dialog (AppDialogs.showErrorDialog) and
// translation; the home screen passes the cart holder's refresh. Unset
// members: notices and dialogs are only logged, texts are translated with
// the main window's locale (LocaleEx::tr), nothing is refreshed.
struct InvoiceFeedback
{
    std::function<void(const QString &message)> toast;       // a message key or a composed text
    std::function<void(const QString &message)> errorDialog; // called with the dialog's default key
    std::function<QString(const QString &key)> translate;
    // After every queued sale of the signed-in store has been uploaded
    // (the InvoiceCubit emits GetCustomersSuccess so the queue counter redraws).
    std::function<void()> queueUploaded;
};

// The sending side of the invoices: posts a finished sale, keeps it in the
// offline queue ("invoice") when it cannot be posted, keeps the day's sales
// ("today_invoices") and uploads the queue on the cashier's request.
//
// Both lists read as JSON arrays of sales (Invoice::toJson), oldest first;
// they are stored one sale per row so that queuing costs the same with 10 or
// 10,000 sales waiting. Each queued sale notes the store that was signed in
// when it was queued; only that store's session uploads it.
//
// Created where needed; everything it knows is in the local store.
class InvoiceRepository
{
public:
    static inline const QString invoicePath = QStringLiteral("/app/invoice");
    static inline const QString syncPath = QStringLiteral("/app/sync-invoices");
    // Sales per synchronisation request while the queue is long.
    static constexpr int batchSize = 10;

    // Message keys of the notices.
    static inline const QString thereAreNoOfflineInvoices = QStringLiteral("thereAreNoOfflineInvoices");
    static inline const QString syncFailed = QStringLiteral("syncFailed");
    static inline const QString synced = QStringLiteral("synced");
    static inline const QString tryAgainLater = QStringLiteral("tryAgainLater");
    static inline const QString invoicesUploaded = QStringLiteral("invoicesUploaded");
    static inline const QString tryAgain = QStringLiteral("tryAgain");
    // Followed by the count of queued sales that this session does not upload
    // (another store's, or unreadable); they stay queued.
    static inline const QString offlineInvoicesKept = QStringLiteral("offlineInvoicesKept");
    static inline const QString errorDialogDefault = QStringLiteral("thereWasAnError");
    static inline const QString thereWasAnError = QStringLiteral("There was an error");
    static inline const QString queueWriteFailed =
        QStringLiteral("The sale could not be saved on this machine. The cart is kept; try again.");

    explicit InvoiceRepository(InvoiceFeedback feedback = {});

    // Posts the sale when the machine is online and returns the reply:
    // 2xx = accepted (even when the body cannot be read), any other status =
    // refused (not queued; the caller keeps the cart). When offline, or when
    // the post got no reply at all (no connection, time-out, dropped
    // connection, 401), the sale is queued and the result has no reply.
    // Accepted and queued sales join today's list; refused ones do not.
    // Fails with QueueWriteError when the sale had to be queued and the
    // local store refused the write: then it is nowhere, and the caller
    // must not report it as saved. The same sale (invoice number) handed
    // over again before its send is answered is not sent twice: the second
    // call completes with the first one's outcome.
    QFuture<SentInvoice> sendInvoice(const Invoice &sale);

    // Appends one sale to the list under key ("invoice" or "today_invoices").
    // On a failed write: the notice "tryAgain" and false.
    bool saveInvoices(const Invoice &sale, const QString &key = StorageKeys::invoice);

    // The sales under key, oldest first; for "today_invoices" only those
    // dated today (the full local date). Throws StorageError or
    // DataFormatError when the list or one of its sales cannot be read.
    QList<Invoice> getCachedInvoices(const QString &key = StorageKeys::invoice) const;

    // Uploads the signed-in store's queued sales: while the number of
    // accepted requests is below a tenth of the sales still waiting, the
    // next 10 go; then the rest in one request (35 = 10 + 10 + 15). Each accepted request (status
    // 200) is removed from the stored queue at once, so a crash never
    // re-posts what was accepted, and sales queued meanwhile stay. Reports
    // through the feedback. Completes when done; a second call while one
    // runs completes at once without sending anything.
    QFuture<void> syncInvoices();

    static bool isSyncing();

    // The store of the stored session ("store_id" of the "user" record).
    static std::optional<qint64> signedInStore();

private:
    InvoiceFeedback _feedback;

    // ---- Invoice lists, credit payments and coupon check ----
public:
    static inline const QString invoiceListPath = QStringLiteral("/app/invoices-v2");
    static inline const QString payCreditPath = QStringLiteral("/api/pay-invoice");
    static inline const QString checkCodePath = QStringLiteral("/api/check-code");

    // The rows of an invoice list: with `credit` the unpaid and partly paid
    // credit invoices of the store in `initData` ("payment_status" "0,3",
    // "stores"), otherwise the invoices of the signed-in cashier's open
    // shift ("shift_id"). Any failure of the request or of the reply gives
    // an empty list. Neither list is asked for too widely: the credit list
    // without start-up data fails with InvoiceListError, and the shift list
    // without an open shift is empty without a request.
    static QFuture<QList<CreditInvoice>> getInvoices(bool credit, const std::optional<Init> &initData);

    // POSTs a credit payment (CreditPaymentDTO::toJson) once and gives the
    // reply, whatever its status; none when offline (no request) or when
    // the post got no reply (no connection, time-out, 401).
    static QFuture<std::optional<ApiReply>> payCredit(const Json &payment);
    // The same for a payment of the dialog, checked first against what is
    // left on the invoice (CreditPaymentDTO::refusal): a refused payment
    // fails with CreditPaymentRefused and nothing is sent.
    static QFuture<std::optional<ApiReply>> payCredit(const CreditPaymentDTO &payment, const CreditInvoice &invoice);

    // Asks the back office about a coupon code for the signed-in store and
    // reads the reply as a Coupon whatever its status. None when offline
    // (no notice), and none after the error dialog when the request or the
    // reading fails.
    QFuture<std::optional<Coupon>> applyCoupon(const QString &code) const;
};

// An invoice list that cannot be asked for: the credit list needs the
// store's start-up data.
class InvoiceListError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
