#pragma once

#include <QFuture>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "core/cubit/home/invoice/checkout_refusals.h"
#include "core/cubit/home/invoice/completed_sale.h"
#include "core/cubit/home/invoice/pay_cubit_hooks.h"
#include "core/cubit/home/invoice/pay_snapshot.h"
#include "core/model/invoice.h"
#include "core/repository/offline_queue.h"

class PayHost;
class QObject;
class QWidget;
class Session;

// What the checkout asks of the holder that owns it, besides PayHost.
class CheckoutHost
{
public:
    // Lives as long as the holder: a run's later steps stop once it is gone.
    virtual QObject *lifetime() = 0;
    // The pay state as it stands now.
    virtual PaySnapshot snapshot() const = 0;
    // The payment lines a run posts (the dialog and the receipt read them).
    virtual void takePayments(const QList<Payments> &lines) = 0;
    // The sale has left the till: the dialog lets the cart go and the cart
    // is emptied.
    virtual void releaseCart() = 0;
    // The balance the recorded sale spent leaves the cart's customer.
    virtual void deductFromBalance() = 0;
    // What a receipt reads of the till besides the sale, taken now.
    virtual ReceiptData receiptData() const = 0;

protected:
    ~CheckoutHost() = default;
};

// The checkout of the pay dialog: one run at a time takes a snapshot of the
// pay state, checks it (checkout_refusals.h), charges a card, takes the
// numbers, journals and posts the sale, then announces it completed
// ("SaleCompleted": its printing is the listener's) and clears the cart.
// It holds the sale of the cart being paid from its numbers until it is
// recorded, so a retry of the same cart never takes new numbers or charges
// the card twice. Owned by PayCubit, whose finishPayment says what it
// promises; it reads the holder only through CheckoutHost and PayHost.
class PayCheckout
{
public:
    PayCheckout(CheckoutHost &holder, PayHost &host, Session &session) : _holder(holder), _host(host), _session(session) {}

    QFuture<void> finishPayment(const QWidget *context, bool printing);
    bool isSaving() const { return _saving; }
    const Invoice *lastSale() const { return _lastSale.get(); }
    // The sale being announced as completed; null outside that moment.
    const CompletedSale *completedSale() const { return _completed ? &*_completed : nullptr; }
    void setCardTerminal(CardPurchase purchase) { _cardPurchase = std::move(purchase); }
    bool hasCardTerminal() const { return bool(_cardPurchase); }
    void setNeighbours(PayNeighbours neighbours) { _neighbours = std::move(neighbours); }
    const PayNeighbours &neighbours() const { return _neighbours; }

    // Lets the held sale go (its cart was cleared, or another cart is paid):
    // a charged card is set aside on record first. False when that write
    // failed; the sale then stays held for no cart.
    bool letGoHeld();
    // A card sale the terminal did not charge is back in the cart: the next
    // checkout takes its numbers, whatever the cart is then (they were never
    // posted). False when the held sale could not be let go first.
    bool resumeNumbers(const QString &invoiceNo, qint64 orderNo);

private:
    // One run of finishPayment.
    struct Run;
    // The sale of a cart taken as far as its numbers (and perhaps its card
    // charge) and not recorded yet.
    struct Held
    {
        QString cart;                            // cartKey of the sale it is for
        QString invoiceNo;
        qint64 orderNo = 0;
        bool spent = false;                      // posted or charged: the numbers are this cart's alone
        std::optional<CardTerminalReply> approval;
        qint64 cardHalalas = 0;
        Invoice sale;                            // as charged, the approval in it
        std::optional<JournaledSale> record;     // where its record waits (being charged, refused)
    };

    void checkoutFailed(const std::shared_ptr<Run> &run, const std::optional<QString> &toastText, bool failSound);
    // What the sale is, without its numbers, date and card approval: a
    // retry of the same cart has the same key.
    static QString cartKey(const Invoice &sale, const QString &language);
    static void withApproval(Invoice &sale, const CardTerminalReply &approval);
    Invoice saleOfCart(const Run &run) const;
    // Gives the run its numbers: the held ones for the same cart; for another
    // cart the held sale is let go (a charged card set aside on record first)
    // and new numbers are taken, unless the held ones were never spent.
    bool holdFor(const std::shared_ptr<Run> &run, const QString &cart);
    // The run's steps, in order.
    void checkoutStart(const std::shared_ptr<Run> &run);
    void checkoutCharge(const std::shared_ptr<Run> &run);
    void cardReplied(const std::shared_ptr<Run> &run, qint64 charging, const CardTerminalReply &reply);
    void cardNotCharged(const std::shared_ptr<Run> &run, qint64 charging);
    void cardAnswerUnknown(const std::shared_ptr<Run> &run, qint64 charging,
                           const std::shared_ptr<QFuture<CardTerminalReply>> &late);
    void checkoutSend(const std::shared_ptr<Run> &run);
    void checkoutSent(const std::shared_ptr<Run> &run);
    QFuture<void> afterSale(const std::shared_ptr<Run> &run);
    void checkoutDone(const std::shared_ptr<Run> &run);

    CheckoutHost &_holder;
    PayHost &_host;
    Session &_session;
    CardPurchase _cardPurchase;
    PayNeighbours _neighbours;
    bool _saving = false;
    std::shared_ptr<const Invoice> _lastSale;
    std::optional<CompletedSale> _completed;
    // The sale of the cart being paid, from its numbers until it is
    // recorded; a retry of the same cart uses its numbers and approval.
    std::optional<Held> _held;
};
