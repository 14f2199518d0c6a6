#include "core/cubit/home/invoice/pay_checkout.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/invoice/pay_support.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <algorithm>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/print_request.h"
#include "core/pricing/money.h"
#include "core/pricing/sale_figures.h"
#include "core/model/coupon.h"
#include "core/network/api_exception.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/settings_repository.h"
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
    QString invoiceNo;
    qint64 orderNo = 0;
    double creditSum = 0;
    int creditCount = 0;
    double cardSum = 0;
    // The cart as it was priced, checked and posted: one snapshot, taken
    // when the run starts, whatever happens to the cart afterwards.
    QList<Product> products;
    QList<LinePricing> lines;
    Customer customer;
    qint64 total = 0; // halalas
    Invoice sale;
    std::optional<SentInvoice> sent;
};

namespace {

// Qt 6.4 aborts (a debug build) or drops the step (a release build) when a
// continuation's context object is gone before its future finishes. A
// checkout can outlive its holder (the window closed while a sale was on its
// way), so its steps wait on the application and stop when the holder is
// gone. The sale is safe by then: the repository posts or queues it alone.
bool abandoned(const QPointer<PayCubit> &alive, const std::shared_ptr<QPromise<void>> &promise)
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
    QTimer::singleShot(50, &_pay, [this, run] {
        if (!_pay.cart() || _pay.cart()->selectedProducts().isEmpty()) {
            checkoutFailed(run, QStringLiteral("thereAreNoSelectedProducts"), true);
            return;
        }
        run->products = _pay.cart()->selectedProducts();
        run->customer = _pay.cart()->selectedCustomer();
        run->lines = _pay.pricedLines();
        for (const LinePricing &line : std::as_const(run->lines))
            run->total += Money::halalas(line.total);
        const qint64 total = run->total;
        if (total != Money::halalas(_rows.totalAfterDiscount)) {
            // The dialog shows another total than the cart's: it is brought
            // up to date and the cashier pays again, nothing is recorded.
            _host.refreshTotal();
            checkoutFailed(run, QStringLiteral("cartChangedPayAgain"), true);
            return;
        }
        // Every amount field holds an amount or nothing: text or a negative
        // amount is refused, never read as 0.
        for (qsizetype i = 0; i < _rows.amounts.size(); ++i) {
            if (!_rows.amounts[i].trimmed().isEmpty() && !_pay.amountOf(_rows.amounts[i])) {
                checkoutFailed(run, QStringLiteral("invalidAmount"), true);
                return;
            }
        }
        if (_rows.isQuickPay && _rows.amounts.size() < 3) {
            checkoutFailed(run, QStringLiteral("paidLessThanTotal"), true);
            return;
        }
        // What pays the sale (quick pay: cash and card; the amount received
        // only gives the change) against the snapshot's total.
        const auto halalasOf = [this](qsizetype i) { return Money::halalas(_pay.amountOf(_rows.amounts.value(i)).value_or(0)); };
        qint64 paid = 0;
        for (qsizetype i = 0; i < (_rows.isQuickPay ? 2 : _rows.amounts.size()); ++i)
            paid += halalasOf(i);
        const qint64 change = _rows.isQuickPay ? halalasOf(2) - paid : 0;
        if (paid < total || change < 0) {
            checkoutFailed(run, QStringLiteral("paidLessThanTotal"), true);
            return;
        }
        if (!_pay.donationText().trimmed().isEmpty()) {
            const auto donation = _pay.amountOf(_pay.donationText());
            if (!_pay.charity()) {
                checkoutFailed(run, QStringLiteral("please_select_charity"), true);
                return;
            }
            // The donation comes out of the change.
            if (!donation || (_rows.isQuickPay && Money::halalas(*donation) > change)) {
                checkoutFailed(run, QStringLiteral("donation_limit_exceed"), true);
                return;
            }
        }
        if (paid > total) {
            checkoutFailed(run, QStringLiteral("paidMoreThanTotal"), true);
            return;
        }
        if (_rows.isQuickPay) {
            if (auto invalid = _pay.approvalCodeError()) {
                checkoutFailed(run, *invalid, false);
                return;
            }
        }

        // Payment lines.
        _rows.payments.clear();
        const auto accounts = _pay.offeredAccounts();
        const auto accountText = [](const PaymentAccounts &a) { return a.id ? QString::number(*a.id) : QString(); };
        if (_rows.isQuickPay) {
            // Booked by the same rule as the pay dialog's method tiles.
            const PaymentMethods cash = _pay.methodOrSecond(PayCubit::cashMethodId);
            const PaymentMethods card = _pay.methodOrSecond(PayCubit::madaMethodId);
            const QString cashAccount = accounts.isEmpty() ? QString() : accountText(_pay.accountFor(cash));
            const QString cardAccount = accounts.isEmpty() ? QString() : accountText(_pay.accountFor(card));
            const double cashAmount = Money::round2(_pay.amountOf(_rows.amounts[0]).value_or(0));
            const double cardAmount = Money::round2(_pay.amountOf(_rows.amounts[1]).value_or(0));
            _rows.payments.append(Payments{cashAmount, QString::number(cash.id.value_or(PayCubit::cashMethodId)), cashAccount});
            _rows.payments.append(Payments{cardAmount, QString::number(card.id.value_or(PayCubit::madaMethodId)), cardAccount});
            run->cardSum = cardAmount;
        } else {
            qint64 credit = 0;
            qint64 card = 0;
            for (qsizetype i = 0; i < _rows.amounts.size(); ++i) {
                const double amount = Money::round2(_pay.amountOf(_rows.amounts[i]).value_or(0));
                const PaymentMethods method = _rows.paymentMethods.value(i);
                const PaymentAccounts account = _rows.paymentAccounts.value(i);
                _rows.payments.append(Payments{amount, method.id ? QString::number(*method.id) : QString(), accountText(account)});
                if (method.id == PayCubit::creditMethodId) {
                    credit += Money::halalas(amount);
                    ++run->creditCount;
                } else if (method.id == PayCubit::madaMethodId) {
                    card += Money::halalas(amount);
                }
            }
            run->creditSum = PaySupport::fromHalalas(credit);
            run->cardSum = PaySupport::fromHalalas(card);
        }

        // Credit limit (none or 0: no ceiling).
        const Customer &customer = run->customer;
        if (Money::greater(run->creditSum, 0)) {
            if (!customer.id) {
                checkoutFailed(run, QStringLiteral("selectCustomerFirst"), true);
                return;
            }
            const double limit = customer.creditLimit ? customer.creditLimit->value() : 0;
            const double wanted = customer.wantedAmount ? customer.wantedAmount->value() : 0;
            if (!Money::isZero(limit) && Money::halalas(wanted) + Money::halalas(run->creditSum) > Money::halalas(limit)) {
                checkoutFailed(run, QStringLiteral("customerExceededCreditLimit"), true);
                return;
            }
        }
        // The balance paid cannot be more than the customer holds.
        qint64 fromBalance = 0;
        for (const Payments &p : std::as_const(_rows.payments))
            if (p.methodId == QString::number(PayCubit::balanceMethodId))
                fromBalance += Money::halalas(p.amount.value_or(0));
        if (fromBalance > Money::halalas(_pay.balanceWorth())) {
            checkoutFailed(run, QStringLiteral("loyaltyPointsExceed"), true);
            return;
        }

        // The sale as this cart makes it, then its numbers: the same cart
        // tried again keeps them (and its card approval), another cart never
        // gets a number or an approval that is spent.
        run->sale = saleOfCart(run);
        if (!holdFor(run, cartKey(run->sale, _session.language)))
            return;
        run->sale.invoiceNo = run->invoiceNo;
        run->sale.orderNo = run->orderNo;

        if (Money::greater(run->cardSum, 0) && SettingsRepository(_session.store()).geideaOption()) {
            const qint64 cardHalalas = Money::halalas(run->cardSum);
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
            // On disk under its number before the terminal is asked: a
            // crash from here on leaves it for the cashier to see.
            try {
                _held->record = InvoiceRepository(_session).journalCharging(run->sale);
            } catch (const std::exception &e) {
                _host.errorDialog(run->context, QString::fromUtf8(e.what()));
                checkoutFailed(run, std::nullopt, false);
                return;
            }
            const qint64 charging = _held->record->id;
            const auto notCharged = [this, run, charging] {
                // Nothing was charged: the record goes, the numbers wait for the next try.
                const bool dropped = InvoiceRepository(_session).dropCharging(charging);
                if (_held && _held->record && _held->record->id == charging) {
                    _held->record.reset();
                    // A record left on disk holds the number: no other cart takes it.
                    _held->spent = _held->spent || !dropped;
                }
                checkoutFailed(run, std::nullopt, true);
            };
            const auto answerUnknown = [this, run, charging](const std::shared_ptr<QFuture<CardTerminalReply>> &late) {
                // The card may be charged: the sale leaves the till at once
                // and waits on record, under its number, for the cashier to
                // settle; the terminal is never asked again for this cart.
                const JournaledSale record{StorageKeys::chargingInvoices, charging};
                if (!InvoiceRepository(_session).setAsideCharged(run->sale, record, InvoiceRepository::cardAnswerUnknown))
                    qCWarning(lcState) << "a card sale whose answer is unknown stays journaled until the next start";
                if (_held && _held->record && _held->record->id == charging)
                    _held.reset();
                if (late) {
                    // An approval after the time-out joins the waiting sale.
                    QFuture<CardTerminalReply> answer = *late;
                    answer.then(futureAnchor(), [session = &_session, number = run->sale.invoiceNo.value_or(QString()),
                                                alive = QPointer<PayCubit>(&_pay)](QFuture<CardTerminalReply> answer) {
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
                _pay.setPaymentOpen(false);
                _saving = false;
                if (_pay.cart() && !_pay.cart()->selectedProducts().isEmpty())
                    _pay.cart()->deleteData();
                checkoutFailed(run, std::nullopt, true);
            };
            _cardPurchase(run->cardSum)
                .then(futureAnchor(),
                      [this, run, cardHalalas, notCharged, answerUnknown,
                       alive = QPointer<PayCubit>(&_pay)](const CardTerminalReply &reply) {
                          if (abandoned(alive, run->promise))
                              return;
                          // The terminal has told the cashier its answer already.
                          if (reply.answerUnknown)
                              return answerUnknown(reply.lateAnswer);
                          if (!reply.approved)
                              return notCharged();
                          _held->approval = reply;
                          _held->cardHalalas = cardHalalas;
                          _held->spent = true;
                          withApproval(run->sale, reply);
                          _held->sale = run->sale;
                          checkoutSend(run);
                      })
                .onFailed(futureAnchor(), [run, notCharged, alive = QPointer<PayCubit>(&_pay)] {
                    if (abandoned(alive, run->promise))
                        return;
                    qCWarning(lcState) << "the card terminal gave no reply"; // and said why
                    notCharged();
                });
            return;
        }
        checkoutSend(run);
    });
    return run->promise->future();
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
            taken.invoiceNo = repository.nextInvoiceNo(_pay.initData() ? _pay.initData()->lastInvoiceNo : std::nullopt);
            taken.orderNo = repository.getOrderNo() + 1;
            _held = taken;
        } catch (const std::exception &e) {
            _host.errorDialog(run->context, QString::fromUtf8(e.what()));
            checkoutFailed(run, std::nullopt, false);
            return false;
        }
    }
    _held->cart = cart;
    run->invoiceNo = _held->invoiceNo;
    run->orderNo = _held->orderNo;
    qCInfo(lcState) << "checkout: invoice" << run->invoiceNo;
    return true;
}

Invoice PayCheckout::saleOfCart(const std::shared_ptr<Run> &run) const
{
    const Customer &customer = run->customer;
    Invoice sale;
    sale.comingFrom = QStringLiteral("Desktop");
    if (customer.id)
        sale.customerId = customer.id;
    else
        sale.customer = customer;
    // The lines as priced when the run started.
    applyLines(sale, run->products, run->lines, customer.customPrice);
    sale.invoiceDate = PaySupport::nowText(_session.clock());
    sale.payments = _rows.payments;
    if (_neighbours.tableId)
        sale.tableId = _neighbours.tableId();
    if (_neighbours.orderId)
        sale.orderId = _neighbours.orderId();
    sale.wantedAmount = run->creditSum;
    sale.couponId = _rows.adj.appliedCoupon;
    sale.shiftId = PaySupport::signedInShiftId(_session);
    if (_rows.isQuickPay || run->creditCount == 0)
        sale.paymentStatus = 1;
    else if (run->creditCount == _rows.payments.size())
        sale.paymentStatus = 0;
    else
        sale.paymentStatus = 3;
    sale.employeeNote = _pay.notesText();
    sale.type = _pay.invoiceType();
    if (_rows.isQuickPay && !_pay.approvalCode().trimmed().isEmpty())
        sale.approvalCode = _pay.approvalCode().trimmed();
    sale.orderType = _pay.orderType();
    if (_pay.charity() && _pay.charity()->accountId)
        sale.charityAccountId = JsonRead::textForm(_pay.charity()->accountId->toJson());
    if (auto donation = _pay.amountOf(_pay.donationText()))
        sale.donationValue = JsonNumber(*donation);
    sale.points = _pay.pointsPaid();
    return sale;
}

void PayCheckout::checkoutSend(const std::shared_ptr<Run> &run)
{
    const QPointer<PayCubit> alive(&_pay);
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
    deductFromBalance();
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
    const QPointer<PayCubit> alive(&_pay);
    table.then(futureAnchor(), [this, run, alive] {
             if (!alive || !run->printing)
                 return QtFuture::makeReadyFuture();
             const bool taxInvoice = run->sale.type == QStringLiteral("true") || run->sale.type == QStringLiteral("1");
             if (run->sent->accepted() && taxInvoice) {
                 // The back office's page of a tax invoice is opened instead of a print.
                 const QUrl url(run->sale.url.value_or(QString()));
                 if (url.isValid() && url.scheme() == QStringLiteral("https") && _host.feedback())
                     _host.feedback()->openUrl(url.toString());
                 return QtFuture::makeReadyFuture();
             }
             PrintRequest request;
             request.invData = run->sale;
             return _pay.selectPrinter(run->window, request);
         })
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

void PayCheckout::checkoutDone(const std::shared_ptr<Run> &run)
{
    // The sale is recorded and its dialog closed: the cart is free again.
    _pay.setPaymentOpen(false);
    _saving = false;
    if (_pay.cart() && !_pay.cart()->selectedProducts().isEmpty())
        _pay.cart()->deleteData();
    // The sending step booked the sale (shift totals, points, order).
    _host.announce(QStringLiteral("SaveInvoiceSuccess"));
    run->promise->finish();
}

void PayCheckout::deductFromBalance()
{
    if (!_pay.cart())
        return;
    // The sending step took the points off the stored customer; the cart's
    // copy follows for this session.
    const double spent = _pay.pointsPaid();
    if (!(spent > 0))
        return;
    const std::optional<qint64> id = _pay.cart()->selectedCustomer().id;
    if (!id)
        return;
    for (const Customer &c : _pay.cart()->customers()) {
        if (c.id == id) {
            _pay.cart()->setCustomerPoints(*id, std::max(0.0, c.points.value() - spent));
            return;
        }
    }
}
