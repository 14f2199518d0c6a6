#pragma once

#include <QList>
#include <QString>
#include <optional>

class LocalStore;

// The invoice and order numbers this machine gives out, kept in the local
// store it is given. Every read goes to the store afresh. The rules of a number itself
// (its series, what comes next) are InvoiceNumbering's.
class InvoiceNumberStore
{
public:
    // The counter a first number is derived from when nothing else is known.
    static inline const QString firstInvoiceBase = QStringLiteral("inv-0");
    // What a refused write of the numbers says (also the keys of their translations).
    static inline const QString invoiceNumberNotStored = QStringLiteral("the invoice number could not be stored");
    static inline const QString orderNumberNotStored = QStringLiteral("the order number could not be stored");

    explicit InvoiceNumberStore(LocalStore &store) : _store(store) {}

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
    void noteJournaledNumbers();
    // Numbers given out on this machine whose sales its store no longer
    // holds (a damaged or cut log lost them): the highest of each series is
    // marked beside the store at each sale and compared with what the store
    // holds. They are noted in the store, so never given out again.
    struct Gap
    {
        std::optional<QString> from; // none: the store knows nothing of the series
        QString to;
    };
    QList<Gap> numbersMissingFromStore();
    // The highest number of that number's series given out on this machine
    // (kept through sign-out, and beside the store); none when none.
    std::optional<QString> highestUsedInvoiceNo(const QString &number) const;

    // "order_number": the shift's last order number, 0 when absent.
    qint64 getOrderNo() const;
    // Stores the order number plus 1; throws StorageError when it did not land.
    void incrementOrderNo();
    // Forgets the order counter (a new shift starts at 1).
    void resetOrderNo();

    // Sign-out: the number given out last is noted among the highest given
    // out, so that forgetting "invoice_number" cannot hand it out again.
    // False when that could not be noted (the stored number must stay then).
    bool keepLastAsUsed();

private:
    LocalStore &_store;
};
