#pragma once

#include <QFuture>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "core/model/invoice.h"
#include "core/enums/paper_size.h"
#include "core/model/invoice/invoice_model.h"
#include "core/model/invoice/pending_invoice.h"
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

// The queue write's commit failed and the store could not be read back to
// learn whether it reached the disk: the sale may be stored and upload
// later. The checkout keeps the cart with its number (a second try under
// the same number can never make a second sale) and says so.
class QueueWriteUnconfirmed : public QueueWriteError
{
public:
    using QueueWriteError::QueueWriteError;
};

struct CreditInvoice;
struct CreditPaymentDTO;
struct Coupon;
struct Init;

// Where a sale was journaled before its send: an element of one of the
// lists (the card sales being charged, or the refused sales), which the send
// moves into the offline queue in one write instead of adding a new one.
struct JournaledSale
{
    QString list;
    qint64 id = 0;
};

// What became of a sale handed to InvoiceRepository::sendInvoice.
struct SentInvoice
{
    enum class Outcome {
        Accepted, // the back office holds it (2xx with a JSON object)
        Kept,     // in the offline queue under its number; the next sync sends it
        Refused,  // a 4xx with a message: the back office did not keep it
    };

    // The sale, with the server's QR text when an accepted reply carried one.
    Invoice sale;
    Outcome outcome = Outcome::Kept;
    // The back office's reply, when one came (a kept sale may have one: a
    // 5xx, an unreadable 2xx).
    std::optional<ApiReply> reply;
    // An accepted reply read as the server's invoice; none when the sale was
    // kept or refused, or when a 2xx body cannot be read (the sale is
    // posted all the same, without the server's QR text).
    std::optional<invoice_model::InvoiceModel> model;
    // A refused sale that carries a card approval: its entry in the list of
    // refused sales, where it waits with its approval (none for a refused
    // sale without one: it is nowhere, the cart is given back).
    std::optional<qint64> refusedEntry;

    bool queued() const { return outcome == Outcome::Kept; }
    bool accepted() const { return outcome == Outcome::Accepted; }
    bool refused() const { return outcome == Outcome::Refused; }
    // For a refused sale: the body's "message".
    QString refusalMessage() const;
};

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
    // Followed by the count of sales the back office refused at this
    // synchronisation and each one's number and message; they wait in the
    // list of refused sales.
    static inline const QString invoicesRefused = QStringLiteral("invoicesRefused");
    static inline const QString errorDialogDefault = QStringLiteral("thereWasAnError");
    static inline const QString thereWasAnError = QStringLiteral("There was an error");
    // Whether a sale with this number is being sent by a checkout right now
    // (a sync leaves it to that send).
    static bool isBeingSent(const QString &invoiceNo);
    static inline const QString queueWriteFailed =
        QStringLiteral("The sale could not be saved on this machine. The cart is kept; try again.");
    // The message key of QueueWriteUnconfirmed.
    static inline const QString queueWriteUnconfirmed = QStringLiteral("saleMayBeSaved");
    // What a refused write of the numbers says (also the keys of their translations).
    static inline const QString invoiceNumberNotStored = QStringLiteral("the invoice number could not be stored");
    static inline const QString orderNumberNotStored = QStringLiteral("the order number could not be stored");

    explicit InvoiceRepository(InvoiceFeedback feedback = {});

    // Journals the sale, then posts it. The sale is first written to the
    // offline queue (and today's list) under its number; only then does the
    // post leave, so a crash at any later moment leaves it on the back
    // office or in the queue, and the next sync repeats it safely (the back
    // office takes a repeated number as the same sale).
    //   Accepted: a 2xx with a JSON object; the sale leaves the queue in one write.
    //   Refused: a 4xx with a message (not 401/403/408/429); the sale leaves
    //            the queue and today's list, the caller gives the cart back.
    //   Kept: offline, no reply, a time-out, a dropped connection, a 5xx, any
    //         other reply; the sale stays queued under its number.
    // The queue row and today's row are one write. A write whose commit
    // failed is read back from the file before anything is said: found, the
    // sale goes on as journaled. Fails with QueueWriteError when the journal
    // write did not land (nothing was posted; the caller must not report the
    // sale as saved), QueueWriteUnconfirmed when the store could not be read
    // back (the sale may be stored: never "not saved").
    // The same sale (invoice number) handed over again before its send is
    // answered is not sent twice: the second call completes with the first
    // one's outcome.
    // With `journaled`, the sale's record there moves to the queue (now
    // holding `sale`, its card approval with it) in that same one write.
    // A refused sale that carries a card approval moves from the queue to
    // the list of refused sales in one write (SentInvoice::refusedEntry),
    // so a charged card always stays on record.
    QFuture<SentInvoice> sendInvoice(const Invoice &sale, const std::optional<JournaledSale> &journaled = std::nullopt);

    // A card sale, journaled under its number before the terminal is asked
    // (a restart finds it there). Throws QueueWriteError when the write did
    // not land: then the terminal must not be asked.
    static JournaledSale journalCharging(const Invoice &sale);
    // The terminal charged nothing (declined, no exchange): the record goes.
    static bool dropCharging(qint64 id);
    // A charged sale whose cart was changed or cleared before the sale was
    // saved: its record (with `sale`, the approval in it) moves to the list
    // of refused sales with `message`, for the cashier to refund or re-attach.
    // False when the write did not land.
    static bool setAsideCharged(const Invoice &sale, const JournaledSale &journaled, const QString &message);
    // At start: the journaled numbers are noted (noteJournaledNumbers), and
    // every card sale still being charged when the program stopped (the
    // terminal's answer never arrived) moves to the list of refused sales
    // with the message of cardAnswerUnknown, for the cashier to check.
    // Returns how many moved.
    static qsizetype recoverCharging();
    // The messages of those entries (locale keys, shown translated).
    static inline const QString cardAnswerUnknown = QStringLiteral("cardAnswerUnknown");
    static inline const QString cardChargedCartChanged = QStringLiteral("cardChargedCartChanged");

    // Appends one sale to the list under key ("invoice" or "today_invoices").
    // On a failed write: the notice "tryAgain" and false.
    bool saveInvoices(const Invoice &sale, const QString &key = StorageKeys::invoice);

    // The sales under key, oldest first; for "today_invoices" only those
    // dated today (the full local date) or later (made before the clock was
    // moved back across midnight). Throws StorageError or
    // DataFormatError when the list or one of its sales cannot be read.
    QList<Invoice> getCachedInvoices(const QString &key = StorageKeys::invoice) const;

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
    // "Every one" leaves out the card sales whose terminal answer is unknown:
    // one goes up only when the cashier says its card was charged.
    QFuture<bool> retryRefusedInvoice(qint64 id);
    QFuture<bool> retryRefusedInvoices();
    // A person's decision to drop a refused sale for good.
    bool discardRefusedInvoice(qint64 id);

    static bool isSyncing();
    // How many queued sales this session would upload: the signed-in store's
    // and those queued with no store. Throws StorageError when the queue
    // cannot be read.
    static qsizetype queuedForSignedInStore();

    // The store of the stored session ("store_id" of the "user" record).
    static std::optional<qint64> signedInStore();

    // ---- Bookkeeping: numbers, suspended carts and print settings --------
    // Every read goes to the store afresh; the members below are only the
    // last values read or saved.

    static inline const QString syncOrdersPath = QStringLiteral("/app/sync-orders");
    // The counter a first number is derived from when nothing else is known.
    static inline const QString firstInvoiceBase = QStringLiteral("inv-0");

    // "invoice_number": the last number given out; none when none yet.
    std::optional<QString> getInvoiceNo();
    // Stores the number once on disk; throws StorageError when the write did
    // not land (the number must not be given out then).
    void saveInvoiceNo(const QString &number);
    // Takes the next invoice number: after the stored one, else after
    // `serverLast` (the start-up data's "last_invoice_no"), else after
    // "inv-0", and in any case above the highest number of its series this
    // machine has given out and above `serverLast`. Stores it with that
    // highest number in one write and returns it. Throws StorageError like
    // saveInvoiceNo.
    QString takeNextInvoiceNo(const std::optional<QString> &serverLast = std::nullopt);
    // The number takeNextInvoiceNo would take, nothing stored. Checkout
    // takes it with the journal write of its sale (noteGivenOut), so a
    // crash between the two neither skips it nor gives it out twice.
    QString nextInvoiceNo(const std::optional<QString> &serverLast = std::nullopt);
    // Notes a number (and order number) as given out: the stored last
    // number, the highest of its series, the order counter. False when the
    // write did not land.
    bool noteGivenOut(const QString &number, std::optional<qint64> orderNo = std::nullopt);
    // At start: the numbers of every journaled sale (queued, being charged,
    // of today, refused) count as given out, whatever was noted before a crash.
    static void noteJournaledNumbers();
    // The highest number of that number's series given out on this machine
    // (kept through sign-out); none when none.
    static std::optional<QString> highestUsedInvoiceNo(const QString &number);

    // "order_number": the shift's last order number, 0 when absent.
    qint64 getOrderNo() const;
    // Stores the order number plus 1; throws StorageError when it did not land.
    void incrementOrderNo();
    // Forgets the order counter (a new shift starts at 1).
    void resetOrderNo();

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
    // Posts the cart in its sale form to "/app/sync-orders" when online; the
    // reply is only logged, failures are logged and dropped.
    void syncOrders(const PendingInvoice &cart);

    // The 14 invoice switches; "[]" or an absent key gives 14 false. A list
    // of another length is padded with false or cut to 14. Throws
    // DataFormatError when the text is not a JSON list of booleans.
    QList<bool> getInvoiceSettings();
    // Stores the switches as "[true, false, ...]"; returns whether stored.
    bool saveInvoiceSettings(const QList<bool> &switches);

    // "paper_size": 0 = A4, 3 = 80 mm, anything else (absent too) = 58 mm.
    PaperSize getPaperSize() const;
    bool savePaperSize(PaperSize size);
    static qint64 storedPaperSize(PaperSize size);

    // "print_count": copies of each receipt, 1 when absent.
    qint64 getPrintCount() const;
    bool savePrintCount(qint64 copies);

    // Sign-out: removes the invoice number, the suspended carts and today's
    // sales and forgets them here; the highest numbers given out stay. The offline queue "invoice" is removed
    // only when it is certainly empty; sales waiting in it are never
    // discarded. Returns how many sales stay queued (none when the queue
    // cannot be read: it is then kept as it is).
    std::optional<qsizetype> clearInvoicesData();

private:
    InvoiceFeedback _feedback;
    QList<bool> _invoiceSettings;
    QList<PendingInvoice> _pendingInvoices;
    qsizetype _unreadablePendingInvoices = 0;
    std::optional<QString> _invoiceNo;

    // ---- Invoice lists, credit payments and coupon check ----
public:
    static inline const QString invoiceListPath = QStringLiteral("/app/invoices-v2");
    static inline const QString payCreditPath = QStringLiteral("/api/pay-invoice");
    static inline const QString checkCodePath = QStringLiteral("/api/check-code");
    static inline const QString couponNeedsConnection = QStringLiteral("couponNeedsConnection");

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
    // reads the reply as a Coupon whatever its status. None with the notice
    // couponNeedsConnection when offline or when the back office gave no
    // reply (the sale goes on without the coupon), and none after the error
    // dialog when the reply cannot be read.
    QFuture<std::optional<Coupon>> applyCoupon(const QString &code) const;
};

// An invoice list that cannot be asked for: the credit list needs the
// store's start-up data.
class InvoiceListError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
