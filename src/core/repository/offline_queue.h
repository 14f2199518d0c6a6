#pragma once

#include <QFuture>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "core/model/invoice.h"
#include "core/model/invoice/invoice_model.h"
#include "core/network/api_reply.h"
#include "core/repository/local_store.h"
#include "core/repository/invoice_feedback.h"
#include "core/repository/invoice_numbers.h"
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

class Session;

// What the start-up check of the journal found, for the cashier to hear.
struct JournalCheck
{
    // Numbers given out on this machine whose sales its store no longer holds.
    QList<InvoiceNumberStore::Gap> missing;
    // Queued sales found damaged and set aside: their numbers, an empty text
    // where the number itself cannot be read.
    QStringList damaged;

    bool clean() const { return missing.isEmpty() && damaged.isEmpty(); }
};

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

// The sending side of a checkout: journals a finished sale in the offline
// queue ("invoice") and in today's list ("today_invoices") before posting
// it, and keeps a card sale on record from before the terminal is asked
// until the sale is saved.
//
// Both lists read as JSON arrays of sales (Invoice::toJson), oldest first;
// they are stored one sale per row so that queuing costs the same with 10 or
// 10,000 sales waiting. Each queued sale notes the store that was signed in
// when it was queued; only that store's session uploads it (InvoiceSync).
//
// Made where needed on the session it works for: everything it knows is in
// the session's store; the session's clock dates the day's list.
class OfflineQueue
{
public:
    static inline const QString invoicePath = QStringLiteral("/app/invoice");
    static inline const QString tryAgain = QStringLiteral("tryAgain");
    static inline const QString thereWasAnError = QStringLiteral("There was an error");
    // Whether a sale with this number is being sent by a checkout of this
    // session right now (a sync leaves it to that send).
    static bool isBeingSent(Session &session, const QString &invoiceNo);
    static inline const QString queueWriteFailed =
        QStringLiteral("The sale could not be saved on this machine. The cart is kept; try again.");
    // The message key of QueueWriteUnconfirmed.
    static inline const QString queueWriteUnconfirmed = QStringLiteral("saleMayBeSaved");

    explicit OfflineQueue(Session &session, InvoiceFeedback feedback = {});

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

    // Books a paid sale on this till (its order closed, its points spent, its
    // shift's totals), once: sendInvoice does it for every sale posted or
    // queued, the refused sales' list for a sale it queues that was never
    // booked. A posted sale's shift totals are then reloaded.
    static void bookPaidSale(Session &session, const Invoice &sale, bool posted);

    // A card sale, journaled under its number before the terminal is asked
    // (a restart finds it there). Throws QueueWriteError when the write did
    // not land: then the terminal must not be asked.
    JournaledSale journalCharging(const Invoice &sale);
    // The terminal charged nothing (declined, no exchange): the record goes.
    bool dropCharging(qint64 id);
    // A charged sale whose cart was changed or cleared before the sale was
    // saved: its record (with `sale`, the approval in it) moves to the list
    // of refused sales with `message`, for the cashier to refund or re-attach.
    // False when the write did not land.
    bool setAsideCharged(const Invoice &sale, const JournaledSale &journaled, const QString &message);
    // At start, before anything reads the queue: every queued row is
    // checked; one that is no readable sale, or was changed on the disk, is
    // set aside (StorageKeys::damagedInvoices, kept as read, never removed)
    // so it is never counted or uploaded as a sale; then the numbers the
    // store holds are compared with those marked beside it at each sale.
    JournalCheck checkJournal();
    // The number a damaged sale's text still shows, or an empty text.
    static QString numberIn(const QString &damagedText);
    // What the cashier reads of a check in one language (`translate` gives
    // its texts): the numbers missing and the damaged sales. Empty when clean.
    static QString journalCheckText(const JournalCheck &check, const std::function<QString(const QString &)> &translate);
    // At start: the journaled numbers are noted (noteJournaledNumbers), and
    // every card sale still being charged when the program stopped (the
    // terminal's answer never arrived) moves to the list of refused sales
    // with the message of cardAnswerUnknown, for the cashier to check.
    // Returns how many moved.
    qsizetype recoverCharging();
    // A terminal's approval that came after its time-out joins the sale that
    // waits for it under its number (being charged, or set aside with its
    // answer unknown), in one write; references that cannot be kept
    // (Invoice::keepableCardReference) are not. False when no such sale
    // waits or the write failed.
    bool attachLateApproval(const QString &invoiceNo, const QString &authCode, const QString &terminalId,
                            const QString &retrievalReference);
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

    // How many queued sales this session would upload: the signed-in store's
    // and those queued with no store. Throws StorageError when the queue
    // cannot be read.
    qsizetype queuedForSignedInStore() const;

    // The store of the stored session ("store_id" of the "user" record).
    std::optional<qint64> signedInStore() const;

private:
    Session &_session;
    InvoiceFeedback _feedback;
};
