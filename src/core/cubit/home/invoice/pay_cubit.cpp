/*
 * Keeps what the cashier enters while a cart is being paid: the payment rows, discount, coupon,
 * points, donation and order type. A payment begins with prepareCheckout, which rebuilds the rows
 * from the cart and the start-up data. The edits that follow change _rows, recompute what is left
 * and emit a state for the dialog. The total comes from pricing the cart's lines with the invoice
 * discount, so a changed discount has to be priced again before amounts are copied from it.
 * finishPayment passes to _checkout, which reads this state back through snapshot; start-up
 * loading and credit invoices go to _startup and _credit in the same way.
 */
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/invoice/pay_support.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/pricing/cart_pricing.h"
#include "core/pricing/money.h"
#include "core/helpers/payment_accounts_rule.h"
#include "core/model/coupon.h"
#include "core/model/credit_invoice.h"
#include "core/model/invoice/pending_invoice.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/settings_repository.h"
#include "base/log.h"
#include "base/future_anchor.h"

PayCubit::PayCubit(Session &session, QObject *parent)
    : Cubit(QStringLiteral("PayCubit"), QStringLiteral("PayInitial"), parent), _session(session)
{
}

PayCubit::~PayCubit() = default;

void PayCubit::setCart(InvoiceCubit *cart)
{
    _cart = cart;
    // The cart stands still while it is being paid: what the dialog shows
    // and what checkout posts are the same lines.
    if (_cart)
        _cart->setPaymentHold([alive = QPointer<PayCubit>(this)] { return alive && (alive->_paymentOpen || alive->isSaving()); });
    // A cleared cart is done with: the sale held for it is let go, so that
    // the same goods rung up next are a new sale, charged on their own.
    QObject::disconnect(_cartCleared);
    // The connection is kept in _cartCleared so that the next setCart can drop it; otherwise
    // clearing a former cart would still let go the sale held for the present one.
    if (_cart)
        _cartCleared = connect(_cart, &Cubit::stateChanged, this, [this](const QString &state) {
            // A clear that arrives during a run is passed over, because the run is still working
            // with the held sale.
            if (!_checkout.isSaving() && (state == QStringLiteral("DeleteData") || state == QStringLiteral("ClearProducts")))
                _checkout.letGoHeld();
        });
}

void PayCubit::setPaymentOpen(bool open)
{
    // This flag is one half of the hold given to the cart in setCart, the other being a running
    // checkout; takeBackUncharged also refuses while it is set.
    _paymentOpen = open;
}

void PayCubit::refreshTotal()
{
    // The total is priced first because both branches measure the typed amounts against it. The
    // amounts themselves stay as typed, except that nothing here rebalances them to a new total.
    setTotalFromLines();
    if (_rows.isQuickPay)
        getQuickRemaining();
    else
        getRemaining();
}

void PayCubit::setFeedback(PayFeedback *feedback)
{
    _feedback = feedback;
}

void PayCubit::takeStartupData(std::optional<Init> init)
{
    // The own copy is taken before the argument is moved on to the session; in the other order
    // _init would receive a moved-from value.
    _init = init;
    _session.setInit(std::move(init));
}

// ---- Start-up data (PayStartup) -------------------------------------------

QFuture<void> PayCubit::getInitData()
{
    return _startup.getInitData();
}

QFuture<void> PayCubit::loadInitData(bool same)
{
    return _startup.loadInitData(same);
}

QFuture<void> PayCubit::init(const QWidget *context, bool loadInitData, bool same)
{
    return _startup.init(context, loadInitData, same);
}

QFuture<void> PayCubit::applyStartupData(bool storedCharities)
{
    return _startup.applyStartupData(storedCharities);
}

QFuture<void> PayCubit::getCharities()
{
    return _startup.getCharities();
}

// ---- Rows ------------------------------------------------------------------

const Customer *PayCubit::selectedCustomer() const
{
    // Null means that no cart is set. Otherwise this points at the cart's own customer, so it
    // should be read at once and not kept while the cart changes.
    return _cart ? &_cart->selectedCustomer() : nullptr;
}

QList<PaymentMethods> PayCubit::offeredMethods() const
{
    // Returns a list by value, empty before the start-up data is there. Changing the result
    // changes nothing here unless it is written back to _init, as prepareCheckout does.
    return _init && _init->paymentMethods ? *_init->paymentMethods : QList<PaymentMethods>{};
}

QList<PaymentAccounts> PayCubit::offeredAccounts() const
{
    return _init && _init->paymentAccounts ? *_init->paymentAccounts : QList<PaymentAccounts>{};
}

QList<PaymentAccounts> PayCubit::accountsFor(const PaymentMethods &method) const
{
    return PaymentAccountsRule::accountsFor(offeredAccounts(), method);
}

PaymentAccounts PayCubit::accountFor(const PaymentMethods &method) const
{
    return PaymentAccountsRule::accountFor(offeredAccounts(), method);
}

std::optional<PaymentMethods> PayCubit::offeredMethod(qint64 id) const
{
    for (const PaymentMethods &m : offeredMethods())
        if (m.id == id)
            return m;
    return std::nullopt;
}

PaymentMethods PayCubit::methodOrSecond(qint64 id) const
{
    // Falls back step by step: the method asked for, then the second one offered, then the only
    // one, then an empty method without an id. With cash and one other method offered, asking for
    // an id that is not in the list gives that other method.
    if (auto m = offeredMethod(id))
        return *m;
    const auto methods = offeredMethods();
    if (methods.size() > 1)
        return methods[1];
    return methods.isEmpty() ? PaymentMethods{} : methods.first();
}

Money PayCubit::balanceWorth() const
{
    const Customer *customer = selectedCustomer();
    const double pointValue = _init ? _init->pointValue.value_or(0) : 0;
    // Points and their value are counts, not money: their product is the money.
    const Money worth = customer ? Money::of(customer->points.value() * pointValue) : Money();
    // A point value that amounts to zero as money makes the balance worthless, even if the product
    // with many points would not be zero. Otherwise 120 points at 0.05 are worth 6.00.
    return Money::of(pointValue).isZero() ? Money() : worth;
}

double PayCubit::requiredPoints() const
{
    const Customer *customer = selectedCustomer();
    const double pointValue = _init ? _init->pointValue.value_or(0) : 0;
    // Also keeps the division below from a zero point value.
    if (!customer || pointValue <= 0)
        return 0;
    // The points that would cover the sale, limited to those the customer has. A total of 30.00 at
    // 0.05 a point needs 600 points; a customer with 400 gets 400.
    return std::min(customer->points.value(), _rows.totalAfterDiscount.toDouble() / pointValue);
}

QList<LinePricing> PayCubit::pricedLines() const
{
    if (!_cart)
        return {};
    // The invoice discount goes into the pricing itself, so a change to adj.invoiceDiscount
    // reaches totalAfterDiscount only once setTotalFromLines has run again.
    return _cart->pricingRules().price(_cart->selectedProducts(), _cart->counters(), _rows.adj.invoiceDiscount);
}

void PayCubit::setTotalFromLines()
{
    Money total;
    for (const LinePricing &line : pricedLines())
        total += line.total;
    _rows.totalAfterDiscount = total;
}

void PayCubit::resetAmounts(Money first)
{
    // Keeps the number of rows and puts the whole sum on the first one, so the rows still line up
    // with their methods and accounts.
    for (QString &a : _rows.amounts)
        a = QStringLiteral("0.00");
    if (!_rows.amounts.isEmpty())
        _rows.amounts[0] = first.text();
}

void PayCubit::prepareCheckout()
{
    // The balance method is offered only to a named customer with points.
    if (_init && _cart) {
        // The edited copy is written back to _init, so that the offeredMethods call further down
        // and the later choices of a method see the same list.
        QList<PaymentMethods> methods = offeredMethods();
        const Customer &customer = _cart->selectedCustomer();
        const bool hasBalance = offeredMethod(balanceMethodId).has_value();
        if (hasBalance && customer.id == 1) {
            methods.removeIf([](const PaymentMethods &m) { return m.id == balanceMethodId; });
            _init->paymentMethods = methods;
        } else if (!hasBalance && customer.points.value() > 0) {
            PaymentMethods balance;
            balance.id = balanceMethodId;
            balance.type = 0;
            balance.arName = QStringLiteral("دفع من الرصيد");
            balance.enName = QStringLiteral("Pay from Balance");
            methods.append(balance);
            _init->paymentMethods = methods;
        }
    }
    _rows.payments.clear();
    const auto methods = offeredMethods();
    const auto accounts = offeredAccounts();
    // The method is set before the account, because accountFor looks the account up for the row's
    // method. Empty lists still give one row with empty entries, which keeps the calls to first()
    // valid.
    _rows.paymentMethods = {methods.isEmpty() ? PaymentMethods{} : methods.first()};
    _rows.paymentAccounts = {accounts.isEmpty() ? PaymentAccounts{} : accountFor(_rows.paymentMethods.first())};

    // Discounts of the former payment are cleared before the total is priced; a leftover invoice
    // discount would lower the new sale.
    _rows.adj.invoiceDiscount = Money();
    _rows.adj.loyaltyValue = Money();
    _rows.adj.discountType = DiscountType::rate;
    _rows.adj.discountTexts[0].clear();
    _rows.adj.discountTexts[1].clear();
    if (_cart)
        _cart->getTotal();
    setTotalFromLines();
    _rows.remaining = Money();

    const QString t = _rows.totalAfterDiscount.text();
    // Quick pay has three amounts: snapshot books slot 0 as cash and slot 1 as mada, and slot 2 is
    // the sum getQuickRemaining compares them with. For a 50.00 sale with cash first they are
    // 50.00, empty and 50.00, which leaves no change. Otherwise there is one row with the full
    // total.
    if (_rows.isQuickPay)
        _rows.amounts = _rows.cashFirst ? QList<QString>{t, QString(), t} : QList<QString>{QString(), t, t};
    else
        _rows.amounts = {t};

    const Customer *customer = selectedCustomer();
    const bool storeTax = _init && _init->store && _init->store->hasTaxNumber();
    // The type is kept as the text true or false, as in setInvoiceType. It starts as true only
    // when both the customer and the store have a tax number.
    _invoiceType = customer && customer->taxNumber && storeTax ? QStringLiteral("true") : QStringLiteral("false");

    _rows.paymentMethod = PaymentMethod::cash;
    _rows.adj.points.clear();
    _coupon.clear();
    _rows.adj.appliedCoupon.clear();
    _approvalCode.clear();
    _donation.clear();
    // A sale served at a table is eaten in unless the cashier says otherwise.
    _orderType = _checkout.neighbours().tableId && _checkout.neighbours().tableId() ? OrderType::localOrder : OrderType::pickUpOrder;
    emitState(QStringLiteral("Init"));
}

void PayCubit::setQuickPay(bool quick, bool cashFirst)
{
    // Sets the flags only. The amounts keep their former shape until prepareCheckout builds them,
    // so the mode has to be chosen before that call.
    _rows.isQuickPay = quick;
    _rows.cashFirst = cashFirst;
}

void PayCubit::addPayment()
{
    if (_rows.amounts.size() >= 2) {
        sound(PaySounds::failed);
        toast(QStringLiteral("cantAddPayments"));
        return;
    }
    const auto methods = offeredMethods();
    const auto accounts = offeredAccounts();
    // The new row proposes what is still unpaid: with 50.00 entered on an 80.00 sale it starts at
    // 30.00. When the first row already overpays, it starts at zero rather than below it. This
    // relies on remaining being up to date.
    _rows.amounts.append(std::max(Money(), _rows.remaining).text());
    _rows.paymentMethods.append(methods.isEmpty() ? PaymentMethods{} : methods.first());
    _rows.paymentAccounts.append(accounts.isEmpty() ? PaymentAccounts{} : accountFor(_rows.paymentMethods.last()));
    getRemaining();
    emitState(QStringLiteral("AddPayment"));
}

void PayCubit::removePayment(qsizetype index)
{
    // The last row cannot be removed, so a payment keeps at least one amount.
    if (index < 0 || index >= _rows.amounts.size() || _rows.amounts.size() <= 1)
        return;
    _rows.amounts.removeAt(index);
    // The lists can differ in length, since quick pay has three amounts but may have a single
    // method, so each is checked on its own.
    if (index < _rows.paymentMethods.size())
        _rows.paymentMethods.removeAt(index);
    if (index < _rows.paymentAccounts.size())
        _rows.paymentAccounts.removeAt(index);
    dropPointsWithoutBalanceRow();
    getRemaining();
    emitState(QStringLiteral("RemovePayment"));
}

void PayCubit::setPaymentMethod(const PaymentMethods &method, qsizetype index)
{
    if (index < 0 || index >= _rows.paymentMethods.size())
        return;
    _rows.paymentMethods[index] = method;
    // The row's account follows its method: it never keeps an account the
    // new method does not offer (and the row would not show).
    if (index < _rows.paymentAccounts.size())
        _rows.paymentAccounts[index] = PaymentAccountsRule::keptOrFor(offeredAccounts(), method, _rows.paymentAccounts[index]);
    // If the row changed was the balance row, the points it paid with go too; while a balance row
    // remains, they stay.
    dropPointsWithoutBalanceRow();
    emitState(QStringLiteral("SetPaymentMethod"));
}

void PayCubit::setPaymentAccounts(const PaymentAccounts &account, qsizetype index)
{
    if (index < 0 || index >= _rows.paymentAccounts.size())
        return;
    _rows.paymentAccounts[index] = account;
    emitState(QStringLiteral("SetPaymentAccounts"));
}

void PayCubit::selectPaymentMethod(PaymentMethod kind)
{
    _rows.paymentMethod = kind;
    // Another way to pay replaces the balance row: the points go with it.
    if (kind != PaymentMethod::balance)
        _rows.adj.dropPoints();
    const Money worth = balanceWorth();
    const auto balance = offeredMethod(balanceMethodId);
    // A balance worth 20.00 on a 50.00 sale gives a balance row of 20.00 and a second row of
    // 30.00. When the balance covers the sale, or is not offered, the other branch makes one row
    // for the whole total.
    if (kind == PaymentMethod::balance && balance && worth < _rows.totalAfterDiscount) {
        // The balance does not cover the sale: the rest goes on a second row.
        _rows.paymentMethod = PaymentMethod::multipayment;
        const auto methods = offeredMethods();
        // The list cannot be empty here, because the balance method was just found in it.
        PaymentMethods second = methods.size() > 1 ? methods[1] : methods.first();
        // The second row must be another way to pay: if the balance itself stands second in the
        // list, the first method is taken.
        if (second.id == balanceMethodId)
            second = methods.first();
        _rows.paymentMethods = {*balance, second};
        _rows.paymentAccounts = {accountFor(*balance), accountFor(second)};
        _rows.amounts = {worth.text(), (_rows.totalAfterDiscount - worth).text()};
    } else {
        const int id = PaymentMethodsEx::id(kind);
        _rows.paymentMethods = {methodOrSecond(id)};
        _rows.paymentAccounts = {accountFor(_rows.paymentMethods.first())};
        _rows.amounts = {_rows.totalAfterDiscount.text()};
    }
    getRemaining();
    emitState(QStringLiteral("SetPaymentMethod"));
}

void PayCubit::getRemaining()
{
    Money left = _rows.totalAfterDiscount;
    // Text that cannot be read as money counts as zero. A positive result is still to be paid and
    // a negative one is overpaid: 50.00 and 40.00 on an 80.00 sale leave -10.00.
    for (const QString &a : std::as_const(_rows.amounts))
        left -= Money::parse(a).value_or(Money());
    _rows.remaining = left;
    emitState(QStringLiteral("GetRemaining"));
}

void PayCubit::getQuickRemaining(std::optional<bool> first)
{
    if (_rows.amounts.size() < 3)
        return;
    const Money total = _rows.totalAfterDiscount;
    // The argument tells which of the two slots was typed, and the other is filled up to the
    // total. On a 50.00 sale, 20.00 typed in slot 0 puts 30.00 in slot 1; typing more than the
    // total puts zero there. Without an argument both stay as they are.
    if (first.has_value()) {
        const int from = *first ? 0 : 1;
        const int to = *first ? 1 : 0;
        const Money typed = Money::parse(_rows.amounts[from]).value_or(Money());
        _rows.amounts[to] = std::max(Money(), total - typed).text();
    }
    // The sign is the reverse of getRemaining: a positive result is change to give back. With
    // 100.00 in slot 2 and 20.00 and 30.00 in the others, it is 50.00.
    Money change = Money::parse(_rows.amounts[2]).value_or(Money());
    for (int i = 0; i < 2; ++i)
        change -= Money::parse(_rows.amounts[i]).value_or(Money());
    _rows.remaining = change;
    emitState(QStringLiteral("GetRemaining"));
}

void PayCubit::setInvoiceType(const QString &choice)
{
    _invoiceType = choice == QStringLiteral("taxInvoice") ? QStringLiteral("true") : QStringLiteral("false");
    qCDebug(lcState) << "invoice type" << _invoiceType;
    emitState(QStringLiteral("SetInvoiceType"));
}

void PayCubit::chooseOrderType(std::optional<OrderType> kind)
{
    // No kind leaves the order type as it was and emits nothing.
    if (!kind)
        return;
    _orderType = *kind;
    emitState(QStringLiteral("ChangeOrderType"));
}

void PayCubit::setAmountText(qsizetype index, const QString &text)
{
    // Stores the text as typed and recomputes nothing; the caller follows with getRemaining or
    // getQuickRemaining. An index outside the rows is ignored.
    if (index >= 0 && index < _rows.amounts.size())
        _rows.amounts[index] = text;
}

void PayCubit::setDiscountText(qsizetype index, const QString &text)
{
    if (index == 0 || index == 1)
        _rows.adj.discountTexts[index] = text;
}

void PayCubit::setPointsText(const QString &text)
{
    _rows.adj.points = text;
}

void PayCubit::setCouponText(const QString &text)
{
    // Upper case is applied here, while blanks at the ends are cut only in applyCoupon, when the
    // code is sent.
    _coupon = text.toUpper();
}

std::optional<QString> PayCubit::approvalCodeError() const
{
    // Slot 1 is taken as the card part; with a single amount, or text that is not money, it counts
    // as zero. The terminal counts only when it is switched on in the settings and a purchase
    // function has been set.
    const Money card = _rows.amounts.size() > 1 ? Money::parse(_rows.amounts[1]).value_or(Money()) : Money();
    return CheckoutRules::approvalCodeError(_approvalCode, card,
                                            SettingsRepository(_session.store()).geideaOption() && _checkout.hasCardTerminal());
}

PaySnapshot PayCubit::snapshot() const
{
    PaySnapshot pay;
    if (_cart) {
        pay.products = _cart->selectedProducts();
        pay.customer = _cart->selectedCustomer();
    }
    pay.lines = pricedLines();
    // Two totals go along: this one is summed from lines priced just now, while totalShown is the
    // one last computed for the dialog. If the cart changed in between, the two differ.
    for (const LinePricing &line : std::as_const(pay.lines))
        pay.total += line.total;
    pay.totalShown = _rows.totalAfterDiscount;
    pay.quickPay = _rows.isQuickPay;
    const bool accountsOffered = !offeredAccounts().isEmpty();
    const auto accountText = [](const PaymentAccounts &a) { return a.id ? QString::number(*a.id) : QString(); };
    for (qsizetype i = 0; i < _rows.amounts.size(); ++i) {
        PaySnapshotRow row;
        // Tells an empty field from one whose text cannot be read: both keep the default amount,
        // but only the second counts as typed.
        row.typed = !_rows.amounts[i].trimmed().isEmpty();
        if (const auto amount = Money::parse(_rows.amounts[i]))
            row.amount = *amount;
        // The third quick amount is the sum handed over, not a payment, so its row gets neither a
        // method nor an account.
        if (_rows.isQuickPay && i < 2) {
            // Booked by the same rule as the pay dialog's method tiles.
            const qint64 id = i == 0 ? cashMethodId : madaMethodId;
            const PaymentMethods method = methodOrSecond(id);
            // When the wanted method is not offered, the row is booked under the one
            // methodOrSecond fell back to. The wanted id is used only if that method has no id.
            row.methodId = method.id.value_or(id);
            row.accountId = accountsOffered ? accountText(accountFor(method)) : QString();
        } else if (!_rows.isQuickPay) {
            // value() gives an empty entry when a list is shorter than the amounts, so such a row
            // goes out without a method or account instead of reading past the end.
            row.methodId = _rows.paymentMethods.value(i).id;
            row.accountId = accountText(_rows.paymentAccounts.value(i));
        }
        pay.rows.append(row);
    }
    const Customer &customer = pay.customer;
    // A customer without a credit limit leaves the field unset, which stays distinct from a limit
    // of zero; an absent debt simply counts as zero.
    if (customer.creditLimit)
        pay.creditLimit = Money::of(customer.creditLimit->value());
    pay.creditOwed = Money::of(customer.wantedAmount ? customer.wantedAmount->value() : 0);
    pay.balanceWorth = balanceWorth();
    pay.donationText = _donation;
    // The typed text travels beside the amount, so unreadable text can still be told from no
    // donation.
    if (const auto donation = Money::parse(_donation))
        pay.donation = *donation;
    pay.hasCharity = _charity.has_value();
    if (_charity && _charity->accountId)
        pay.charityAccountId = JsonRead::textForm(_charity->accountId->toJson());
    pay.approvalCode = _approvalCode;
    pay.cardTerminalOn = SettingsRepository(_session.store()).geideaOption();
    pay.hasCardTerminal = _checkout.hasCardTerminal();
    pay.adj = _rows.adj;
    pay.pointValue = _init ? _init->pointValue.value_or(0) : 0;
    pay.notes = _notes;
    pay.invoiceType = _invoiceType;
    pay.orderType = _orderType;
    pay.lastInvoiceNo = _init ? _init->lastInvoiceNo : std::nullopt;
    return pay;
}

// ---- Invoice discount, coupon, loyalty, donation ---------------------------

void PayCubit::setDiscountType(DiscountType type)
{
    _rows.adj.discountType = type;
    emitState(QStringLiteral("SetDiscountType"));
}

void PayCubit::changeDiscount()
{
    if (!_cart)
        return;
    // A typed discount replaces a coupon's and the points.
    _rows.adj.applyTypedDiscount(_cart->grossTotal());
    // Has to come before the rows are rebuilt, since selectPaymentMethod and resetAmounts copy the
    // total into them.
    setTotalFromLines();
    // The invoice discount replaces the loyalty split: one cash row.
    selectPaymentMethod(PaymentMethod::cash);
    resetAmounts(_rows.totalAfterDiscount);
    getRemaining();
    emitState(QStringLiteral("ChangeDiscount"));
}

bool PayCubit::allowedCouponDiscount(const Coupon &coupon) const
{
    // One barred product, category or customer class refuses the coupon for the whole sale. A
    // coupon without a code record has no such limits and passes, and without a cart there is
    // nothing to check.
    if (!coupon.code)
        return true;
    const Code &code = *coupon.code;
    if (_cart) {
        for (const Product &p : _cart->selectedProducts()) {
            if (p.id && code.notAllowProducts.contains(*p.id))
                return false;
            for (const Category &c : p.categories)
                if (c.id && code.notAllowCats.contains(*c.id))
                    return false;
        }
        const Customer &customer = _cart->selectedCustomer();
        if (customer.classId && code.notAllowClass.contains(*customer.classId))
            return false;
    }
    return true;
}

QFuture<void> PayCubit::applyCoupon()
{
    InvoiceFeedback feedback;
    // The request may be answered after this object is gone, so the feedback checks a guarded
    // pointer before using it.
    feedback.toast = [this, alive = QPointer<PayCubit>(this)](const QString &m) {
        if (alive)
            toast(m);
    };
    feedback.errorDialog = [this, alive = QPointer<PayCubit>(this)](const QString &m) {
        if (alive)
            errorDialog(nullptr, m);
    };
    // The code is fixed when it is sent; text typed while the answer is awaited does not become
    // the applied coupon.
    const QString code = _coupon.trimmed();
    return InvoiceRepository(_session, feedback)
        .applyCoupon(code)
        .then(futureAnchor(), whileAlive(this, [this, code](const std::optional<Coupon> &coupon) {
            // The cart is checked again because it may have been taken away since the request was
            // sent.
            if (!coupon || !_cart)
                return;
            // A code the back office answers as not valid (expired, another
            // store's, unknown) gives no discount.
            const bool refusedByServer = coupon->status && coupon->status->value() == 0;
            // The back office's own message is shown only when it refused the code; a coupon
            // barred by its product, category or class limits gets the general text.
            if (refusedByServer || !allowedCouponDiscount(*coupon)) {
                sound(PaySounds::failed);
                toast(refusedByServer && coupon->message ? *coupon->message : QStringLiteral("cannot_apply_coupon"));
                return;
            }
            toast(coupon->message.value_or(QString()));
            // Loyalty is a payment, not a discount: the coupon's base is the sale's value.
            // The coupon record prices its discount on a double.
            const double base = _cart->grossTotal().toDouble();
            _rows.adj.applyCoupon(code, coupon->code ? Money::of(coupon->code->discountOn(base)) : Money());
            setTotalFromLines();
            selectPaymentMethod(PaymentMethod::cash);
            resetAmounts(_rows.totalAfterDiscount);
            getRemaining();
            emitState(QStringLiteral("LoyaltyDiscount"));
        }));
}

void PayCubit::loyaltyDiscount(std::optional<qsizetype> index)
{
    _rows.adj.valuePoints(_init ? _init->pointValue.value_or(0) : 0, balanceWorth());
    // Points are paid by a balance row; the rows are made for it unless one is there.
    if (!hasBalanceRow())
        selectPaymentMethod(PaymentMethod::balance);
    // What the points do not cover has to be paid on the second row.
    const Money rest = _rows.totalAfterDiscount - _rows.adj.loyaltyValue;
    if (rest > Money() && _rows.paymentMethod == PaymentMethod::multipayment && _rows.amounts.size() >= 2) {
        // The index names the row to leave as it is, and without one both are written. With points
        // worth 20.00 on a 50.00 sale the rows become 20.00 and 30.00; for index 0 only the 30.00
        // is written.
        if (index != 0)
            _rows.amounts[0] = _rows.adj.loyaltyValue.text();
        if (index != 1)
            _rows.amounts[1] = rest.text();
    } else {
        resetAmounts(_rows.adj.loyaltyValue);
    }
    getRemaining();
    emitState(QStringLiteral("LoyaltyDiscount"));
}

void PayCubit::selectCharity(const std::optional<Charity> &charity)
{
    // Without a charity the earlier choice stays; this cannot be used to clear it.
    if (charity)
        _charity = charity;
    emitState(QStringLiteral("CharitySelected"));
}

void PayCubit::changeDonationAmount(const QString &text)
{
    _donation = text;
    emitState(QStringLiteral("Donate"));
}

QFuture<void> PayCubit::donate(const QWidget *context, bool whole)
{
    // Checked before the donation is touched, so a run in progress does not find it changed.
    if (_checkout.isSaving()) {
        toast(QStringLiteral("paying"));
        return QtFuture::makeReadyFuture();
    }
    const qint64 change = _rows.remaining.inHalalas();
    // Gives either all the change or only the part below one whole unit: of 7.35 that is 735 or
    // 735 % 100 = 35 halalas, so 7.35 or 0.35. A negative remainder becomes a donation of zero.
    const qint64 amount = whole ? change : change % 100;
    _donation = Money::fromHalalas(std::max<qint64>(0, amount)).text();
    emitState(QStringLiteral("Donate"));
    return finishPayment(context, true);
}

// ---- Checkout (PayCheckout) --------------------------------------------------

QFuture<void> PayCubit::finishPayment(const QWidget *context, bool printing)
{
    return _checkout.finishPayment(context, printing);
}

std::optional<QString> PayCubit::takeBackUncharged(qint64 refusedId)
{
    // Returns nothing on success and otherwise a message for the cashier. Up to the discard below
    // nothing has been changed, so a refusal leaves both the cart and the list as they were.
    if (!_cart)
        return QStringLiteral("There was an error");
    if (_checkout.isSaving() || _paymentOpen || _cart->heldForPayment())
        return QStringLiteral("paying");
    // The cart on the till is the cashier's work: it is finished or parked first.
    if (!_cart->selectedProducts().isEmpty())
        return QStringLiteral("cardTakeBackEmptyCartFirst");
    std::optional<RefusedInvoice> entry;
    try {
        // Only an entry refused because the card's answer was unknown may be taken back; the same
        // id with another reason is not accepted. If reading fails, the entry stays empty and the
        // check below refuses.
        for (const RefusedInvoice &r : InvoiceRepository(_session).getRefusedInvoices())
            if (r.id == refusedId && r.message == InvoiceRepository::cardAnswerUnknown)
                entry = r;
    } catch (const std::exception &e) {
        qCWarning(lcState) << "the refused sales cannot be read:" << e.what();
    }
    if (!entry || !entry->sale.invoiceNo || entry->sale.invoiceNo->isEmpty() || !entry->sale.products
        || entry->sale.products->isEmpty())
        return QStringLiteral("There was an error");
    const Invoice &sale = entry->sale;
    PendingInvoice cart;
    if (sale.customer) {
        cart.customer = sale.customer;
    } else {
        // A sale stored without its customer record still keeps the id, so a customer holding only
        // that id stands in for it.
        Customer customer;
        customer.id = sale.customerId;
        cart.customer = customer;
    }
    cart.tableId = sale.tableId;
    cart.orderId = sale.orderId;
    cart.total = sale.total ? Json(sale.total->toDouble()) : Json(nullptr);
    // Products and counters are filled in step: the count at an index belongs to the product at
    // the same index.
    for (const Product &line : *sale.products) {
        cart.products.append(line);
        cart.counters.append(line.count);
    }
    // Out of the list before it is in the cart: never both at once.
    if (!InvoiceRepository(_session).discardRefusedInvoice(refusedId))
        return QStringLiteral("tryAgain");
    _cart->selectPending(cart);
    qint64 orderNo = sale.orderNo.value_or(0);
    // A sale stored without an order number gets one past the number reported: 41 gives 42. If
    // that cannot be read, the zero is passed on.
    if (orderNo <= 0) {
        try {
            orderNo = InvoiceRepository(_session).getOrderNo() + 1;
        } catch (const std::exception &e) {
            qCWarning(lcState) << "the order number cannot be read:" << e.what();
        }
    }
    // The goods are already in the cart by now, so a failure here is only logged and the call
    // still reports success.
    if (!_checkout.resumeNumbers(*sale.invoiceNo, orderNo))
        qCWarning(lcState) << "the sale taken back goes under new numbers";
    return std::nullopt;
}

void PayCubit::deductFromBalance()
{
    if (!_cart)
        return;
    // The sending step took the points off the stored customer; the cart's
    // copy follows for this session.
    const double spent = pointsPaid();
    // Written as a negation so that a result that is not a number also stops here.
    if (!(spent > 0))
        return;
    const std::optional<qint64> id = _cart->selectedCustomer().id;
    if (!id)
        return;
    // The points are read from the cart's customer list under the selected customer's id, so this
    // has to run while the sale's customer is still selected.
    for (const Customer &c : _cart->customers()) {
        if (c.id == id) {
            // Stops at zero when more was spent than this copy shows: 400 points less 600 leaves
            // 0. Returning at once keeps the loop from going on over a list this call may have
            // changed.
            _cart->setCustomerPoints(*id, std::max(0.0, c.points.value() - spent));
            return;
        }
    }
}

void PayCubit::releaseCart()
{
    // The flag goes down before the cart is emptied, because the hold set in setCart depends on
    // it.
    setPaymentOpen(false);
    if (_cart && !_cart->selectedProducts().isEmpty())
        _cart->deleteData();
}

ReceiptData PayCubit::receiptData() const
{
    ReceiptData data = ReceiptData::ofSession(_session);
    data.init = _init;
    // With several payment lines the receipt is given the method of the first; without any, the
    // field keeps its default.
    if (!_rows.payments.isEmpty())
        data.payRowMethodId = _rows.payments.first().methodId;
    data.payOrderType = _orderType;
    if (_cart) {
        data.customers = _cart->customers();
        data.selectedCustomer = _cart->selectedCustomer();
    }
    return data;
}

bool PayCubit::hasBalanceRow() const
{
    return std::any_of(_rows.paymentMethods.cbegin(), _rows.paymentMethods.cend(),
                       [](const PaymentMethods &m) { return m.id == balanceMethodId; });
}

void PayCubit::dropPointsWithoutBalanceRow()
{
    // Keeps the rule that points are spent only through a balance row; every edit that can remove
    // that row calls this.
    if (!hasBalanceRow())
        _rows.adj.dropPoints();
}

double PayCubit::pointsPaid() const
{
    // Counts the payment lines, not the typed amounts, so it yields nothing once prepareCheckout
    // has cleared them. The sum is kept in whole halalas and turned into points only at the end.
    qint64 paid = 0;
    for (const Payments &p : std::as_const(_rows.payments))
        if (p.methodId == QString::number(balanceMethodId))
            paid += p.amount.value_or(Money()).inHalalas();
    return _rows.adj.pointsPaid(paid, _init ? _init->pointValue.value_or(0) : 0);
}

// ---- Credit invoices (CreditInvoicePayment) ---------------------------------------------

void PayCubit::prepareCreditPayment(const CreditInvoice &invoice)
{
    _credit.prepareCreditPayment(invoice);
}

void PayCubit::changeCreditDiscount()
{
    _credit.changeCreditDiscount();
}

QFuture<void> PayCubit::payCredit(const QWidget *context, const CreditInvoice &invoice)
{
    return _credit.payCredit(context, invoice);
}
