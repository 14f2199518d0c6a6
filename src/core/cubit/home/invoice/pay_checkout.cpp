#include "core/cubit/home/invoice/pay_checkout.h"
#include "core/cubit/home/invoice/pay_support.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "core/pricing/money.h"
#include "core/pricing/sale_figures.h"
#include "core/network/api_exception.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/storage_keys.h"
#include "core/utils/app_localizations.h"
#include "core/session/session.h"
#include "base/log.h"
#include "base/future_anchor.h"

// One run of finishPayment, from its first check to its last state.
struct PayCheckout::Run
{
    QPointer<const QWidget> context;
    QPointer<QWidget> window;
    bool printing = true;
    std::shared_ptr<QPromise<void>> promise;
    // The pay state as it was priced, checked and posted: one snapshot,
    // taken when the run starts, whatever happens to the cart afterwards.
    PaySnapshot pay;
    CheckoutPayments payments;
    Invoice sale;
    std::optional<SentInvoice> sent;
};

namespace {

// Qt 6.4 aborts (a debug build) or drops the step (a release build) when a
// continuation's context object is gone before its future finishes. A
// checkout can outlive its holder (the window closed while a sale was on its
// way), so its steps wait on the application and stop when the holder is
// gone. The sale is safe by then: the repository posts or queues it alone.
bool abandoned(const QPointer<QObject> &alive, const std::shared_ptr<QPromise<void>> &promise)
{
    if (alive)
        return false;
    qCWarning(lcState) << "checkout abandoned: its window has closed";
    promise->finish();
    return true;
}

} // namespace

QFuture<void> PayCheckout::finishPayment(const QWidget *context, bool printing)
{
    // One sale is charged once: a second press, a held key or F10 while a
    // run is on its way starts nothing.
    if (_saving) {
        _host.toast(QStringLiteral("paying"));
        return QtFuture::makeReadyFuture();
    }
    _saving = true;
    auto run = std::make_shared<Run>();
    run->context = context;
    run->window = context ? context->window() : nullptr;
    run->printing = printing;
    run->promise = std::make_shared<QPromise<void>>();
    run->promise->start();
    _host.announce(QStringLiteral("SaveInvoiceLoading"));

    // The spinner gets its frame before the work starts.
    QTimer::singleShot(50, _holder.lifetime(), [this, run] { checkoutStart(run); });
    return run->promise->future();
}

void PayCheckout::checkoutStart(const std::shared_ptr<Run> &run)
{
    run->pay = _holder.snapshot();
    run->payments = CheckoutRules::paymentsOf(run->pay);
    if (const std::optional<CheckoutRefused> refused = CheckoutRules::firstRefusal(run->pay)) {
        // The dialog is brought up to date and the cashier pays again,
        // nothing is recorded.
        if (refused->reason == CheckoutRefusal::cartChanged)
            _host.refreshTotal();
        // The checks of the customer read the payment lines, which the
        // dialog keeps.
        if (refused->reason >= CheckoutRefusal::creditWithoutCustomer)
            _holder.takePayments(run->payments.lines);
        checkoutFailed(run, refused->message, refused->failSound);
        return;
    }
    _holder.takePayments(run->payments.lines);

    // The sale as this cart makes it, then its numbers: the same cart
    // tried again keeps them (and its card approval), another cart never
    // gets a number or an approval that is spent.
    run->sale = saleOfCart(*run);
    if (!holdFor(run, cartKey(run->sale, _session.language)))
        return;
    if (run->payments.card > Money() && run->pay.cardTerminalOn) {
        checkoutCharge(run);
        return;
    }
    checkoutSend(run);
}

void PayCheckout::checkoutCharge(const std::shared_ptr<Run> &run)
{
    const qint64 cardHalalas = run->payments.card.inHalalas();
    if (_held->approval && _held->cardHalalas == cardHalalas) {
        // Approved before and not recorded yet: not charged again.
        withApproval(run->sale, *_held->approval);
        checkoutSend(run);
        return;
    }
    if (!_cardPurchase) {
        _host.toast(QStringLiteral("An Error Occurred"));
        checkoutFailed(run, std::nullopt, true);
        return;
    }
    // On disk under its number before the terminal is asked: a crash from
    // here on leaves it for the cashier to see.
    try {
        _held->record = InvoiceRepository(_session).journalCharging(run->sale);
    } catch (const std::exception &e) {
        _host.errorDialog(run->context, QString::fromUtf8(e.what()));
        checkoutFailed(run, std::nullopt, false);
        return;
    }
    const qint64 charging = _held->record->id;
    const QPointer<QObject> alive(_holder.lifetime());
    _cardPurchase(run->payments.card)
        .then(futureAnchor(),
              [this, run, charging, alive](const CardTerminalReply &reply) {
                  if (!abandoned(alive, run->promise))
                      cardReplied(run, charging, reply);
              })
        .onFailed(futureAnchor(), [this, run, charging, alive] {
            if (abandoned(alive, run->promise))
                return;
            qCWarning(lcState) << "the card terminal gave no reply"; // and said why
            cardNotCharged(run, charging);
        });
}

void PayCheckout::cardReplied(const std::shared_ptr<Run> &run, qint64 charging, const CardTerminalReply &reply)
{
    // The terminal has told the cashier its answer already.
    if (reply.answerUnknown)
        return cardAnswerUnknown(run, charging, reply.lateAnswer);
    if (!reply.approved)
        return cardNotCharged(run, charging);
    _held->approval = reply;
    _held->cardHalalas = run->payments.card.inHalalas();
    _held->spent = true;
    withApproval(run->sale, reply);
    _held->sale = run->sale;
    checkoutSend(run);
}

void PayCheckout::cardNotCharged(const std::shared_ptr<Run> &run, qint64 charging)
{
    // Nothing was charged: the record goes, the numbers wait for the next try.
    const bool dropped = InvoiceRepository(_session).dropCharging(charging);
    if (_held && _held->record && _held->record->id == charging) {
        _held->record.reset();
        // A record left on disk holds the number: no other cart takes it.
        _held->spent = _held->spent || !dropped;
    }
    checkoutFailed(run, std::nullopt, true);
}

void PayCheckout::cardAnswerUnknown(const std::shared_ptr<Run> &run, qint64 charging,
                                    const std::shared_ptr<QFuture<CardTerminalReply>> &late)
{
    // The card may be charged: the sale leaves the till at once and waits on
    // record, under its number, for the cashier to settle; the terminal is
    // never asked again for this cart.
    const JournaledSale record{StorageKeys::chargingInvoices, charging};
    if (!InvoiceRepository(_session).setAsideCharged(run->sale, record, InvoiceRepository::cardAnswerUnknown))
        qCWarning(lcState) << "a card sale whose answer is unknown stays journaled until the next start";
    if (_held && _held->record && _held->record->id == charging)
        _held.reset();
    if (late) {
        // An approval after the time-out joins the waiting sale.
        QFuture<CardTerminalReply> answer = *late;
        answer.then(futureAnchor(), [session = &_session, number = run->sale.invoiceNo.value_or(QString()),
                                    alive = QPointer<QObject>(_holder.lifetime())](QFuture<CardTerminalReply> answer) {
            if (!alive || answer.resultCount() == 0 || !answer.result().approved)
                return;
            const CardTerminalReply approval = answer.result();
            if (!InvoiceRepository(*session).attachLateApproval(number, approval.authCode, approval.terminalId,
                                                                approval.retrievalReference))
                qCWarning(lcState) << "a late card approval is not on record";
        });
    }
    _host.noticeDialog(run->context, QStringLiteral("cardAnswerUnknownNow"));
    if (_host.feedback())
        _host.feedback()->closePayDialog(run->context);
    _saving = false;
    _holder.releaseCart();
    checkoutFailed(run, std::nullopt, true);
}

void PayCheckout::checkoutFailed(const std::shared_ptr<Run> &run, const std::optional<QString> &toastText, bool failSound)
{
    if (toastText)
        _host.toast(*toastText);
    if (failSound)
        _host.sound(PaySounds::failed);
    _saving = false;
    _host.announce(QStringLiteral("SaveInvoiceError"));
    run->promise->finish();
}

QString PayCheckout::cartKey(const Invoice &sale, const QString &language)
{
    Json json = sale.toJson(language);
    for (const char *key : {"invoice_no", "order_no", "invoice_date", "approve_code", "terminal_reference_number", "trans_no"})
        json.erase(key);
    return QString::fromStdString(json.dump());
}

void PayCheckout::withApproval(Invoice &sale, const CardTerminalReply &approval)
{
    sale.approvalCode = approval.authCode;
    sale.referenceNo = approval.terminalId;
    sale.transactionNo = approval.retrievalReference;
}
bool PayCheckout::letGoHeld()
{
    if (!_held)
        return true;
    // Its charged card stays on record for the cashier (a record already
    // among the refused sales is there).
    if (_held->approval && _held->record && _held->record->list == StorageKeys::chargingInvoices
        && !InvoiceRepository(_session).setAsideCharged(_held->sale, *_held->record,
                                               InvoiceRepository::cardChargedCartChanged)) {
        _held->cart.clear(); // held for no cart until it is on record
        return false;
    }
    // Numbers never posted nor charged are free: the next cart takes them, no gap.
    std::optional<Held> carried;
    if (!_held->spent && !_held->record) {
        carried = Held{};
        carried->invoiceNo = _held->invoiceNo;
        carried->orderNo = _held->orderNo;
    }
    _held = carried;
    return true;
}

bool PayCheckout::resumeNumbers(const QString &invoiceNo, qint64 orderNo)
{
    if (_saving || !letGoHeld())
        return false;
    Held resumed;
    resumed.invoiceNo = invoiceNo;
    resumed.orderNo = orderNo;
    _held = resumed;
    return true;
}

bool PayCheckout::holdFor(const std::shared_ptr<Run> &run, const QString &cart)
{
    if (_held && _held->cart != cart && !letGoHeld()) {
        _host.errorDialog(run->context, InvoiceRepository::queueWriteFailed);
        checkoutFailed(run, std::nullopt, false);
        return false;
    }
    if (!_held) {
        try {
            InvoiceRepository repository(_session);
            Held taken;
            // Taken for good with the sale's journal write (nothing is
            // stored before): a sale that is never journaled leaves no gap.
            taken.invoiceNo = repository.nextInvoiceNo(run->pay.lastInvoiceNo);
            taken.orderNo = repository.getOrderNo() + 1;
            _held = taken;
        } catch (const std::exception &e) {
            _host.errorDialog(run->context, QString::fromUtf8(e.what()));
            checkoutFailed(run, std::nullopt, false);
            return false;
        }
    }
    _held->cart = cart;
    run->sale.invoiceNo = _held->invoiceNo;
    run->sale.orderNo = _held->orderNo;
    qCInfo(lcState) << "checkout: invoice" << _held->invoiceNo;
    return true;
}

Invoice PayCheckout::saleOfCart(const Run &run) const
{
    const PaySnapshot &pay = run.pay;
    const CheckoutPayments &payments = run.payments;
    Invoice sale;
    sale.comingFrom = QStringLiteral("Desktop");
    if (pay.customer.id)
        sale.customerId = pay.customer.id;
    else
        sale.customer = pay.customer;
    // The lines as priced when the run started.
    applyLines(sale, pay.products, pay.lines, pay.customer.customPrice);
    sale.invoiceDate = PaySupport::nowText(_session.clock());
    sale.payments = payments.lines;
    if (_neighbours.tableId)
        sale.tableId = _neighbours.tableId();
    if (_neighbours.orderId)
        sale.orderId = _neighbours.orderId();
    sale.wantedAmount = payments.credit;
    sale.couponId = pay.adj.appliedCoupon;
    sale.shiftId = PaySupport::signedInShiftId(_session);
    if (pay.quickPay || payments.creditLines == 0)
        sale.paymentStatus = 1;
    else if (payments.creditLines == payments.lines.size())
        sale.paymentStatus = 0;
    else
        sale.paymentStatus = 3;
    sale.employeeNote = pay.notes;
    sale.type = pay.invoiceType;
    if (pay.quickPay && !pay.approvalCode.trimmed().isEmpty())
        sale.approvalCode = pay.approvalCode.trimmed();
    sale.orderType = pay.orderType;
    sale.charityAccountId = pay.charityAccountId;
    if (pay.donation)
        sale.donationValue = KeptAmount(*pay.donation);
    sale.points = pay.adj.pointsPaid(payments.fromBalance.inHalalas(), pay.pointValue);
    return sale;
}

void PayCheckout::checkoutSend(const std::shared_ptr<Run> &run)
{
    const QPointer<QObject> alive(_holder.lifetime());
    InvoiceRepository(_session).sendInvoice(run->sale, _held ? _held->record : std::nullopt).then(futureAnchor(), [this, run, alive](const SentInvoice &sent) {
        if (abandoned(alive, run->promise))
            return;
        run->sent = sent;
        checkoutSent(run);
    }).onFailed(futureAnchor(), [this, run, alive] {
        if (abandoned(alive, run->promise))
            return;
        // Neither posted nor queued (the local store refused the queue
        // write): nothing is recorded, the cart stays. A charged card's
        // record waits where it was, its approval held for this cart.
        try {
            std::rethrow_exception(std::current_exception());
        } catch (const QueueWriteUnconfirmed &) {
            // The sale may be in the queue under its number: no other cart takes it.
            if (_held)
                _held->spent = true;
        } catch (...) {
        }
        const QString why = errorText(std::current_exception());
        qCWarning(lcState) << "checkout failed:" << why;
        _host.errorDialog(run->context, why);
        checkoutFailed(run, std::nullopt, false);
    });
}

void PayCheckout::checkoutSent(const std::shared_ptr<Run> &run)
{
    const SentInvoice &sent = *run->sent;
    if (sent.refused()) {
        // The back office did not keep it: the cart goes back with its
        // numbers and card approval for the retry of the same cart; the
        // posted number is this cart's, a charged card waits on record
        // among the refused sales whatever becomes of the cart.
        if (_held) {
            _held->spent = true;
            _held->record.reset();
            if (sent.refusedEntry)
                _held->record = JournaledSale{StorageKeys::refusedInvoices, *sent.refusedEntry};
        }
        checkoutFailed(run, LocaleEx::tr(QStringLiteral("invoiceRefused")) + sent.refusalMessage(), true);
        return;
    }
    // Saved or kept: this cart's numbers and approval are spent.
    _held.reset();
    _host.sound(PaySounds::done);
    _holder.deductFromBalance();
    run->sale = sent.sale;
    if (sent.accepted()) {
        const std::optional<invoice_model::Invoice> replyInvoice = sent.model ? sent.model->invoice() : std::nullopt;
        if (replyInvoice && replyInvoice->url())
            run->sale.url = replyInvoice->url();
        _host.toast(QStringLiteral("invoiceSaved"));
    } else {
        _host.toast(QStringLiteral("invoiceKeptWillUpload"));
    }
    _lastSale = std::make_shared<const Invoice>(run->sale);
    if (_host.feedback())
        _host.feedback()->closePayDialog(run->context);

    QFuture<void> table = _neighbours.updateTable ? _neighbours.updateTable(run->sale) : QtFuture::makeReadyFuture();
    const QPointer<QObject> alive(_holder.lifetime());
    table.then(futureAnchor(), [this, run, alive] { return alive ? afterSale(run) : QtFuture::makeReadyFuture(); })
        .unwrap()
        .then(futureAnchor(), [this, run, alive] {
            if (!abandoned(alive, run->promise))
                checkoutDone(run);
        })
        .onFailed(futureAnchor(), [this, run, alive] {
            if (abandoned(alive, run->promise))
                return;
            qCWarning(lcState) << "after the sale:" << errorText(std::current_exception());
            checkoutDone(run);
        });
}

QFuture<void> PayCheckout::afterSale(const std::shared_ptr<Run> &run)
{
    if (!run->printing)
        return QtFuture::makeReadyFuture();
    const bool taxInvoice = run->sale.type == QStringLiteral("true") || run->sale.type == QStringLiteral("1");
    if (run->sent->accepted() && taxInvoice) {
        // The back office's page of a tax invoice is opened instead of a print.
        const QUrl url(run->sale.url.value_or(QString()));
        if (url.isValid() && url.scheme() == QStringLiteral("https") && _host.feedback())
            _host.feedback()->openUrl(url.toString());
        return QtFuture::makeReadyFuture();
    }
    // The printing listener takes the sale, with what its receipt reads of
    // the cart before the cart is cleared, and says when its printing ends.
    _completed.emplace(run->sale, _holder.receiptData(), run->window.data());
    _host.announce(QStringLiteral("SaleCompleted"));
    const std::optional<QFuture<void>> printing = _completed->printing();
    _completed.reset();
    if (!printing) {
        qCInfo(lcPrinting) << "printing is not available yet; the sale is recorded";
        return QtFuture::makeReadyFuture();
    }
    return *printing;
}

void PayCheckout::checkoutDone(const std::shared_ptr<Run> &run)
{
    // The sale is recorded and its dialog closed: the cart is free again.
    _saving = false;
    _holder.releaseCart();
    // The sending step booked the sale (shift totals, points, order).
    _host.announce(QStringLiteral("SaveInvoiceSuccess"));
    run->promise->finish();
}
