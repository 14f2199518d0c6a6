#pragma once

#include <QFuture>
#include <QString>
#include <memory>
#include <optional>

#include "core/cubit/home/invoice/pay_cubit_hooks.h"
#include "core/model/invoice.h"
#include "core/repository/offline_queue.h"

class PayCubit;
class PayHost;
class QWidget;
class Session;
struct PayRows;
struct PrintRequest;

// The checkout of the pay dialog: one run at a time prices a snapshot of
// the cart, checks the payments against it, charges a card, takes the
// numbers, journals and posts the sale, then prints it and clears the cart.
// It holds the sale of the cart being paid from its numbers until it is
// recorded, so a retry of the same cart never takes new numbers or charges
// the card twice. Part of PayCubit, whose finishPayment and deductFromBalance
// say what each promises; printing after the sale goes through the holder's
// selectPrinter.
class PayCheckout
{
public:
    // `pay` is read through its public face and bounds the replies' lifetime.
    PayCheckout(PayCubit &pay, PayHost &host, PayRows &rows, Session &session)
        : _pay(pay), _host(host), _rows(rows), _session(session)
    {
    }

    QFuture<void> finishPayment(const QWidget *context, bool printing);
    void deductFromBalance();
    bool isSaving() const { return _saving; }
    const Invoice *lastSale() const { return _lastSale.get(); }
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
    Invoice saleOfCart(const std::shared_ptr<Run> &run) const;
    // Gives the run its numbers: the held ones for the same cart; for another
    // cart the held sale is let go (a charged card set aside on record first)
    // and new numbers are taken, unless the held ones were never spent.
    bool holdFor(const std::shared_ptr<Run> &run, const QString &cart);
    void checkoutSend(const std::shared_ptr<Run> &run);
    void checkoutSent(const std::shared_ptr<Run> &run);
    void checkoutDone(const std::shared_ptr<Run> &run);

    PayCubit &_pay;
    PayHost &_host;
    PayRows &_rows;
    Session &_session;
    CardPurchase _cardPurchase;
    PayNeighbours _neighbours;
    bool _saving = false;
    std::shared_ptr<const Invoice> _lastSale;
    // The sale of the cart being paid, from its numbers until it is
    // recorded; a retry of the same cart uses its numbers and approval.
    std::optional<Held> _held;
};
