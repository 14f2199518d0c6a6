#include "core/model/safe_json.h"
#include "core/cubit/home/invoice/pay_cubit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/print_request.h"
#include "core/dto/credit_payment_dto.h"
#include "core/helpers/cart_pricing.h"
#include "core/helpers/money.h"
#include "core/helpers/payment_accounts_rule.h"
#include "core/helpers/sale_figures.h"
#include "core/helpers/tax_calculator.h"
#include "core/model/coupon.h"
#include "core/model/credit_invoice.h"
#include "core/model/customer_pov_model.h"
#include "core/network/api_exception.h"
#include "core/network/failure_message.h"
#include "core/network/my_connectivity.h"
#include "core/repository/app_local_storage.h"
#include "core/repository/charities_repo.h"
#include "core/repository/customers_repository.h"
#include "core/repository/init_data_repository.h"
#include "core/repository/invoice_numbering.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/settings_repository.h"
#include "core/repository/shifts_repository.h"
#include "core/repository/storage_keys.h"
#include "core/repository/user_repository.h"
#include "core/utils/app_globals.h"
#include "core/utils/app_localizations.h"
#include "base/log.h"
#include "core/utils/multi_window_service.h"
#include "base/future_anchor.h"

namespace {

std::optional<qint64> signedInUserId()
{
    const auto &session = AppGlobals::currentUser;
    return session && session->user ? session->user->id : std::nullopt;
}

std::optional<qint64> signedInShiftId()
{
    const auto &session = AppGlobals::currentUser;
    return session && session->user ? session->user->shiftId : std::nullopt;
}

// Whether sales wait in the offline queue. A queue that cannot be read is
// taken as holding sales: the invoice number then keeps its value.
bool offlineQueueHasSales()
{
    const QVariant stored = AppLocalStorage::getData(PayCubit::offlineQueueKey);
    if (!stored.isValid())
        return false;
    const Json queue = SafeJson::parse(stored.toString());
    return !(queue.is_array() && queue.empty());
}

double fromHalalas(qint64 h)
{
    return double(h) / 100.0;
}

QString nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// "0.00"-style amount text; a sign is never shown for nothing.
QString money2(double amount)
{
    return Money::text2(amount);
}

} // namespace

// One run of finishPayment, from its first check to its last state.
struct PayCubit::Checkout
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

PayCubit::PayCubit(QObject *parent) : Cubit(QStringLiteral("PayCubit"), QStringLiteral("PayInitial"), parent) {}

PayCubit::~PayCubit() = default;

void PayCubit::setCart(InvoiceCubit *cart)
{
    _cart = cart;
    // The cart stands still while it is being paid: what the dialog shows
    // and what checkout posts are the same lines.
    if (_cart)
        _cart->setPaymentHold([alive = QPointer<PayCubit>(this)] { return alive && (alive->_paymentOpen || alive->_saving); });
    // A cleared cart is done with: the sale held for it is let go, so that
    // the same goods rung up next are a new sale, charged on their own.
    QObject::disconnect(_cartCleared);
    if (_cart)
        _cartCleared = connect(_cart, &Cubit::stateChanged, this, [this](const QString &state) {
            if (!_saving && (state == QStringLiteral("DeleteData") || state == QStringLiteral("ClearProducts")))
                letGoHeld();
        });
}

void PayCubit::setPaymentOpen(bool open)
{
    _paymentOpen = open;
}

void PayCubit::refreshTotal()
{
    setTotalFromLines();
    if (_isQuickPay)
        getQuickRemaining();
    else
        getRemaining();
}

void PayCubit::setFeedback(PayFeedback *feedback)
{
    _feedback = feedback;
}

void PayCubit::sound(const QString &asset)
{
    if (_feedback)
        _feedback->sound(asset);
}

void PayCubit::toast(const QString &message)
{
    if (_feedback)
        _feedback->toast(message);
}

void PayCubit::errorDialog(const QWidget *context, const QString &error)
{
    if (_feedback)
        _feedback->errorDialog(context, error);
}

std::optional<double> PayCubit::amountOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value) || Money::less(value, 0))
        return std::nullopt;
    return value;
}

// ---- Start-up data ---------------------------------------------------------

QFuture<void> PayCubit::getInitData()
{
    return fetchInitData(std::nullopt);
}

QFuture<void> PayCubit::fetchInitData(std::optional<Init> fallback)
{
    emitState(QStringLiteral("GetInitLoading"));
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto finish = [this, promise](const std::optional<QString> &failure) {
        if (failure) {
            // The cashier is told; the start-up data held before stays.
            _errorMessage = *failure;
            addError(*failure);
            if (*failure != FailureMessage::key(FailureMessage::Kind::SessionEnded) && _feedback)
                _feedback->retryDialog(nullptr, *failure, [alive = QPointer<PayCubit>(this)] {
                    if (alive)
                        alive->getInitData();
                });
            emitState(QStringLiteral("GetInitFailed"));
        } else {
            emitState(QStringLiteral("GetInitSuccess"));
        }
        promise->finish();
    };

    // Continued on the application with a guard: the holder may close before the reply.
    InitDataRepository().getInit().then(qApp, [this, alive = QPointer<PayCubit>(this), finish, promise,
                                               fallback = std::move(fallback)](QFuture<ApiReply> reply) {
        if (!alive) {
            promise->finish();
            return;
        }
        std::optional<QString> logoAddress;
        try {
            const Init init = InitDataRepository::readReply(reply.result());
            applyServerInit(init);
            if (init.store)
                logoAddress = init.store->logoBlack;
        } catch (...) {
            const FailureMessage::Failure failure = FailureMessage::classify(std::current_exception());
            if (fallback && failure.kind != FailureMessage::Kind::SessionEnded) {
                // The back office cannot serve it now: the cashier's stored
                // copy does; the numbers given out on this machine still hold.
                qCWarning(lcNetwork) << "start-up data not loaded; the stored copy serves:" << failure.technical;
                _init = fallback;
                InitDataRepository::setCurrent(fallback);
                finish(std::nullopt);
                return;
            }
            finish(FailureMessage::of(std::current_exception(), "loading the start-up data"));
            return;
        }
        // A logo that cannot be fetched keeps the earlier one; it does not
        // undo the start-up data.
        UserRepository().saveUserLogo(logoAddress).then(qApp, [alive, finish, promise](QFuture<void> logo) {
            if (!alive) {
                promise->finish();
                return;
            }
            try {
                logo.waitForFinished();
            } catch (const std::exception &e) {
                qCWarning(lcNetwork) << "start-up data loaded without a new logo:" << e.what();
            }
            finish(std::nullopt);
        });
    });
    return promise->future();
}

std::optional<Init> PayCubit::cachedInitData(bool same) const
{
    if (!same)
        return std::nullopt;
    try {
        return InitDataRepository().getCachedInit(signedInUserId());
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "cached start-up data unusable, loading it again:" << e.what();
    }
    return std::nullopt;
}

QFuture<void> PayCubit::loadInitData(bool same)
{
    std::optional<Init> cached = cachedInitData(same);
    // Reachable or not is the back office's to say: while the machine has a
    // network the fresh data is asked for first, the stored copy serves only
    // when it cannot be had.
    if (cached && !connectivity().isOnline()) {
        _init = cached;
        InitDataRepository::setCurrent(std::move(cached));
        emitState(QStringLiteral("GetInitSuccess"));
        return QtFuture::makeReadyFuture();
    }
    return fetchInitData(std::move(cached));
}

void PayCubit::applyServerInit(const Init &init)
{
    // Everything was read before anything is written: a refused reply
    // leaves the held record and the cache as they were.
    InitDataRepository().saveInit(init, signedInUserId());
    _init = init;
    InitDataRepository::setCurrent(init);
    if (init.lastInvoiceNo)
        storeInvoiceNumber(*init.lastInvoiceNo);
    if (!AppLocalStorage::saveData(invoiceSettingsKey, init.invoiceConfig.switchesText())
        || !AppLocalStorage::saveData(printCountKey, QVariant::fromValue<qint64>(init.invoiceConfig.printTimes.value_or(1))))
        throw StorageError("the invoice settings could not be stored");
}

void PayCubit::storeInvoiceNumber(const QString &serverNumber)
{
    const QVariant stored = AppLocalStorage::getData(invoiceNumberKey);
    const std::optional<QString> local = stored.isValid() ? std::optional<QString>(stored.toString()) : std::nullopt;
    const QString kept = InvoiceNumbering::reconcile(local, serverNumber, offlineQueueHasSales());
    if (kept != local && !AppLocalStorage::saveData(invoiceNumberKey, kept))
        throw StorageError(InvoiceRepository::invoiceNumberNotStored.toStdString());
}

void PayCubit::storeSlider()
{
    // Without pictures nothing is stored (the store refuses an empty value):
    // the display keeps showing its empty-cart picture.
    if (!_init || !_init->sliderImages)
        return;
    if (!AppLocalStorage::saveData(StorageKeys::slider, QString::fromStdString(_init->sliderImages->toJson().dump())))
        qCWarning(lcStore) << "the slide pictures could not be stored";
}

QFuture<void> PayCubit::init(const QWidget *context, bool loadInitData, bool same)
{
    if (!loadInitData) {
        prepareCheckout();
        return QtFuture::makeReadyFuture();
    }
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    if (!connectivity().isOnline() && !cachedInitData(same) && _feedback)
        _feedback->showNetworkError(context);
    QFuture<void> load = this->loadInitData(same);
    load.then(qApp, [this, alive = QPointer<PayCubit>(this), promise, same] {
        if (!alive) {
            promise->finish();
            return;
        }
        storeSlider();
        // The display opens on the store's pictures with an empty cart.
        QTimer::singleShot(0, qApp, [] {
            CustomerPOVModel opening;
            const QVariant stored = AppLocalStorage::getData(StorageKeys::slider);
            if (stored.isValid()) {
                try {
                    opening.sliderImages = Slider::fromJson(JsonRead::parseText(stored.toString(), "\"slider\""));
                } catch (const std::exception &e) {
                    qCWarning(lcStore) << "stored slide pictures cannot be read:" << e.what();
                }
            }
            MultiWindowService::emitModel(opening);
        });
        std::optional<QList<Charity>> cachedCharities;
        if (same) {
            try {
                cachedCharities = CharitiesRepo::getCachedCharities();
            } catch (const std::exception &e) {
                qCWarning(lcStore) << "cached charities unusable:" << e.what();
            }
        }
        if (cachedCharities)
            _charities = cachedCharities;
        else if (connectivity().isOnline())
            getCharities();
        prepareCheckout();
        promise->finish();
    });
    return promise->future();
}

QFuture<void> PayCubit::getCharities()
{
    return CharitiesRepo::getCharities()
        .then(qApp,
              [this, alive = QPointer<PayCubit>(this)](const QList<Charity> &list) {
                  if (!alive)
                      return;
                  _charities = list;
                  emitState(QStringLiteral("GotCharities"));
              })
        .onFailed(qApp, [this, alive = QPointer<PayCubit>(this)] {
            if (!alive)
                return;
            qCWarning(lcNetwork) << "the charities could not be loaded:" << errorText(std::current_exception());
            _charities = QList<Charity>{};
            emitState(QStringLiteral("GotCharities"));
        });
}

// ---- Rows ------------------------------------------------------------------

const Customer *PayCubit::selectedCustomer() const
{
    return _cart ? &_cart->selectedCustomer() : nullptr;
}

QList<PaymentMethods> PayCubit::offeredMethods() const
{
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
    if (auto m = offeredMethod(id))
        return *m;
    const auto methods = offeredMethods();
    if (methods.size() > 1)
        return methods[1];
    return methods.isEmpty() ? PaymentMethods{} : methods.first();
}

double PayCubit::balanceWorth() const
{
    const Customer *customer = selectedCustomer();
    const double pointValue = _init ? _init->pointValue.value_or(0) : 0;
    if (!customer || Money::isZero(pointValue))
        return 0;
    return Money::round2(customer->points.value() * pointValue);
}

double PayCubit::requiredPoints() const
{
    const Customer *customer = selectedCustomer();
    const double pointValue = _init ? _init->pointValue.value_or(0) : 0;
    if (!customer || pointValue <= 0)
        return 0;
    return std::min(customer->points.value(), _totalAfterDiscount / pointValue);
}

QList<LinePricing> PayCubit::pricedLines() const
{
    if (!_cart)
        return {};
    return _cart->pricingRules().price(_cart->selectedProducts(), _cart->counters(), _invoiceDiscount);
}

void PayCubit::setTotalFromLines()
{
    qint64 total = 0;
    for (const LinePricing &line : pricedLines())
        total += Money::halalas(line.total);
    _totalAfterDiscount = fromHalalas(total);
}

void PayCubit::resetAmounts(double first)
{
    for (QString &a : _amounts)
        a = QStringLiteral("0.00");
    if (!_amounts.isEmpty())
        _amounts[0] = money2(first);
}

void PayCubit::prepareCheckout()
{
    // The balance method is offered only to a named customer with points.
    if (_init && _cart) {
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
    _payments.clear();
    const auto methods = offeredMethods();
    const auto accounts = offeredAccounts();
    _paymentMethods = {methods.isEmpty() ? PaymentMethods{} : methods.first()};
    _paymentAccounts = {accounts.isEmpty() ? PaymentAccounts{} : accountFor(_paymentMethods.first())};

    _invoiceDiscount = 0;
    _loyaltyValue = 0;
    _discountType = DiscountType::rate;
    _discountTexts[0].clear();
    _discountTexts[1].clear();
    if (_cart)
        _cart->getTotal();
    setTotalFromLines();
    _remaining = 0;

    const QString t = money2(_totalAfterDiscount);
    if (_isQuickPay)
        _amounts = _cashFirst ? QList<QString>{t, QString(), t} : QList<QString>{QString(), t, t};
    else
        _amounts = {t};

    const Customer *customer = selectedCustomer();
    const bool storeTax = _init && _init->store && _init->store->hasTaxNumber();
    _invoiceType = customer && customer->taxNumber && storeTax ? QStringLiteral("true") : QStringLiteral("false");

    _paymentMethod = PaymentMethod::cash;
    _points.clear();
    _coupon.clear();
    _appliedCoupon.clear();
    _approvalCode.clear();
    _donation.clear();
    // A sale served at a table is eaten in unless the cashier says otherwise.
    _orderType = _neighbours.tableId && _neighbours.tableId() ? OrderType::localOrder : OrderType::pickUpOrder;
    emitState(QStringLiteral("Init"));
}

void PayCubit::setQuickPay(bool quick, bool cashFirst)
{
    _isQuickPay = quick;
    _cashFirst = cashFirst;
}

void PayCubit::addPayment()
{
    if (_amounts.size() >= 2) {
        sound(PaySounds::failed);
        toast(QStringLiteral("cantAddPayments"));
        return;
    }
    const auto methods = offeredMethods();
    const auto accounts = offeredAccounts();
    _amounts.append(money2(std::max(0.0, _remaining)));
    _paymentMethods.append(methods.isEmpty() ? PaymentMethods{} : methods.first());
    _paymentAccounts.append(accounts.isEmpty() ? PaymentAccounts{} : accountFor(_paymentMethods.last()));
    getRemaining();
    emitState(QStringLiteral("AddPayment"));
}

void PayCubit::removePayment(qsizetype index)
{
    if (index < 0 || index >= _amounts.size() || _amounts.size() <= 1)
        return;
    _amounts.removeAt(index);
    if (index < _paymentMethods.size())
        _paymentMethods.removeAt(index);
    if (index < _paymentAccounts.size())
        _paymentAccounts.removeAt(index);
    dropPointsWithoutBalanceRow();
    getRemaining();
    emitState(QStringLiteral("RemovePayment"));
}

void PayCubit::setPaymentMethod(const PaymentMethods &method, qsizetype index)
{
    if (index < 0 || index >= _paymentMethods.size())
        return;
    _paymentMethods[index] = method;
    // The row's account follows its method: it never keeps an account the
    // new method does not offer (and the row would not show).
    if (index < _paymentAccounts.size())
        _paymentAccounts[index] = PaymentAccountsRule::keptOrFor(offeredAccounts(), method, _paymentAccounts[index]);
    dropPointsWithoutBalanceRow();
    emitState(QStringLiteral("SetPaymentMethod"));
}

void PayCubit::setPaymentAccounts(const PaymentAccounts &account, qsizetype index)
{
    if (index < 0 || index >= _paymentAccounts.size())
        return;
    _paymentAccounts[index] = account;
    emitState(QStringLiteral("SetPaymentAccounts"));
}

void PayCubit::selectPaymentMethod(PaymentMethod kind)
{
    _paymentMethod = kind;
    // Another way to pay replaces the balance row: the points go with it.
    if (kind != PaymentMethod::balance) {
        _points.clear();
        _loyaltyValue = 0;
    }
    const double worth = balanceWorth();
    const auto balance = offeredMethod(balanceMethodId);
    if (kind == PaymentMethod::balance && balance && Money::less(worth, _totalAfterDiscount)) {
        // The balance does not cover the sale: the rest goes on a second row.
        _paymentMethod = PaymentMethod::multipayment;
        const auto methods = offeredMethods();
        PaymentMethods second = methods.size() > 1 ? methods[1] : methods.first();
        if (second.id == balanceMethodId)
            second = methods.first();
        _paymentMethods = {*balance, second};
        _paymentAccounts = {accountFor(*balance), accountFor(second)};
        _amounts = {money2(worth), money2(_totalAfterDiscount - worth)};
    } else {
        const int id = PaymentMethodsEx::id(kind);
        _paymentMethods = {methodOrSecond(id)};
        _paymentAccounts = {accountFor(_paymentMethods.first())};
        _amounts = {money2(_totalAfterDiscount)};
    }
    getRemaining();
    emitState(QStringLiteral("SetPaymentMethod"));
}

void PayCubit::getRemaining()
{
    qint64 left = Money::halalas(_totalAfterDiscount);
    for (const QString &a : std::as_const(_amounts))
        left -= Money::halalas(amountOf(a).value_or(0));
    _remaining = fromHalalas(left);
    emitState(QStringLiteral("GetRemaining"));
}

void PayCubit::getQuickRemaining(std::optional<bool> first)
{
    if (_amounts.size() < 3)
        return;
    const qint64 total = Money::halalas(_totalAfterDiscount);
    if (first.has_value()) {
        const int from = *first ? 0 : 1;
        const int to = *first ? 1 : 0;
        const qint64 typed = Money::halalas(amountOf(_amounts[from]).value_or(0));
        _amounts[to] = money2(fromHalalas(std::max<qint64>(0, total - typed)));
    }
    qint64 change = Money::halalas(amountOf(_amounts[2]).value_or(0));
    for (int i = 0; i < 2; ++i)
        change -= Money::halalas(amountOf(_amounts[i]).value_or(0));
    _remaining = fromHalalas(change);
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
    if (!kind)
        return;
    _orderType = *kind;
    emitState(QStringLiteral("ChangeOrderType"));
}

void PayCubit::setAmountText(qsizetype index, const QString &text)
{
    if (index >= 0 && index < _amounts.size())
        _amounts[index] = text;
}

void PayCubit::setDiscountText(qsizetype index, const QString &text)
{
    if (index == 0 || index == 1)
        _discountTexts[index] = text;
}

void PayCubit::setPointsText(const QString &text)
{
    _points = text;
}

void PayCubit::setCouponText(const QString &text)
{
    _coupon = text.toUpper();
}

std::optional<QString> PayCubit::approvalCodeError() const
{
    // With the card terminal on, the terminal's own approval is the proof.
    if (SettingsRepository::geideaOption() && _cardPurchase)
        return std::nullopt;
    const double card = _amounts.size() > 1 ? amountOf(_amounts[1]).value_or(0) : 0;
    if (Money::greater(card, 0) && _approvalCode.trimmed().isEmpty())
        return QStringLiteral("must_enter_approval_code");
    return std::nullopt;
}

// ---- Invoice discount, coupon, loyalty, donation ---------------------------

void PayCubit::setDiscountType(DiscountType type)
{
    _discountType = type;
    emitState(QStringLiteral("SetDiscountType"));
}

void PayCubit::changeDiscount()
{
    if (!_cart)
        return;
    const double gross = _cart->grossTotal();
    const int typed = _discountType == DiscountType::rate ? 0 : 1;
    const auto value = amountOf(_discountTexts[typed]);
    if (_discountTexts[typed].trimmed().isEmpty() || !value) {
        _invoiceDiscount = 0;
        if (_discountTexts[typed].trimmed().isEmpty()) {
            _discountTexts[0] = QStringLiteral("0");
            _discountTexts[1] = QStringLiteral("0");
        }
    } else if (_discountType == DiscountType::rate) {
        const double rate = std::min(*value, 100.0);
        _invoiceDiscount = Money::round2(rate / 100.0 * gross);
        _discountTexts[1] = money2(_invoiceDiscount);
    } else {
        // Never more than the sale is worth.
        _invoiceDiscount = Money::greater(*value, gross) ? gross : *value;
        _discountTexts[0] = gross > 0 ? QString::number(std::trunc(_invoiceDiscount / gross * 100)) : QStringLiteral("0");
    }
    // A typed discount replaces a coupon's.
    _appliedCoupon.clear();
    setTotalFromLines();
    _points.clear();
    // The invoice discount replaces the loyalty split: one cash row.
    selectPaymentMethod(PaymentMethod::cash);
    resetAmounts(_totalAfterDiscount);
    getRemaining();
    emitState(QStringLiteral("ChangeDiscount"));
}

bool PayCubit::allowedCouponDiscount(const Coupon &coupon) const
{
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
    feedback.toast = [this, alive = QPointer<PayCubit>(this)](const QString &m) {
        if (alive)
            toast(m);
    };
    feedback.errorDialog = [this, alive = QPointer<PayCubit>(this)](const QString &m) {
        if (alive)
            errorDialog(nullptr, m);
    };
    const QString code = _coupon.trimmed();
    return InvoiceRepository(feedback)
        .applyCoupon(code)
        .then(qApp, [this, code, alive = QPointer<PayCubit>(this)](const std::optional<Coupon> &coupon) {
            if (!alive || !coupon || !_cart)
                return;
            // A code the back office answers as not valid (expired, another
            // store's, unknown) gives no discount.
            const bool refusedByServer = coupon->status && Money::isZero(coupon->status->value());
            if (refusedByServer || !allowedCouponDiscount(*coupon)) {
                sound(PaySounds::failed);
                toast(refusedByServer && coupon->message ? *coupon->message : QStringLiteral("cannot_apply_coupon"));
                return;
            }
            toast(coupon->message.value_or(QString()));
            // Loyalty is a payment, not a discount: the coupon's base is the sale's value.
            const double base = _cart->grossTotal();
            _invoiceDiscount = coupon->code ? coupon->code->discountOn(base) : 0;
            _appliedCoupon = code;
            setTotalFromLines();
            selectPaymentMethod(PaymentMethod::cash);
            resetAmounts(_totalAfterDiscount);
            _discountTexts[0].clear();
            _discountTexts[1].clear();
            getRemaining();
            emitState(QStringLiteral("LoyaltyDiscount"));
        });
}

void PayCubit::loyaltyDiscount(std::optional<qsizetype> index)
{
    const double pointValue = _init ? _init->pointValue.value_or(0) : 0;
    const double points = amountOf(_points).value_or(0);
    // No point value: points are worth nothing and nothing is divided by it.
    _loyaltyValue = pointValue > 0 ? Money::round2(points * pointValue) : 0;
    if (Money::greater(_loyaltyValue, balanceWorth()))
        _loyaltyValue = balanceWorth();
    // Points are paid by a balance row; the rows are made for it unless one is there.
    if (!hasBalanceRow())
        selectPaymentMethod(PaymentMethod::balance);
    const qint64 rest = Money::halalas(_totalAfterDiscount) - Money::halalas(_loyaltyValue);
    if (rest > 0 && _paymentMethod == PaymentMethod::multipayment && _amounts.size() >= 2) {
        if (index != 0)
            _amounts[0] = money2(_loyaltyValue);
        if (index != 1)
            _amounts[1] = money2(fromHalalas(rest));
    } else {
        resetAmounts(_loyaltyValue);
    }
    getRemaining();
    emitState(QStringLiteral("LoyaltyDiscount"));
}

void PayCubit::selectCharity(const std::optional<Charity> &charity)
{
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
    if (_saving) {
        toast(QStringLiteral("paying"));
        return QtFuture::makeReadyFuture();
    }
    const qint64 change = Money::halalas(_remaining);
    const qint64 amount = whole ? change : change % 100;
    _donation = money2(fromHalalas(std::max<qint64>(0, amount)));
    emitState(QStringLiteral("Donate"));
    return finishPayment(context, true);
}

// ---- Checkout --------------------------------------------------------------

QFuture<void> PayCubit::finishPayment(const QWidget *context, bool printing)
{
    // One sale is charged once: a second press, a held key or F10 while a
    // run is on its way starts nothing.
    if (_saving) {
        toast(QStringLiteral("paying"));
        return QtFuture::makeReadyFuture();
    }
    _saving = true;
    auto run = std::make_shared<Checkout>();
    run->context = context;
    run->window = context ? context->window() : nullptr;
    run->printing = printing;
    run->promise = std::make_shared<QPromise<void>>();
    run->promise->start();
    emitState(QStringLiteral("SaveInvoiceLoading"));

    // The spinner gets its frame before the work starts.
    QTimer::singleShot(50, this, [this, run] {
        if (!_cart || _cart->selectedProducts().isEmpty()) {
            checkoutFailed(run, QStringLiteral("thereAreNoSelectedProducts"), true);
            return;
        }
        run->products = _cart->selectedProducts();
        run->customer = _cart->selectedCustomer();
        run->lines = pricedLines();
        for (const LinePricing &line : std::as_const(run->lines))
            run->total += Money::halalas(line.total);
        const qint64 total = run->total;
        if (total != Money::halalas(_totalAfterDiscount)) {
            // The dialog shows another total than the cart's: it is brought
            // up to date and the cashier pays again, nothing is recorded.
            refreshTotal();
            checkoutFailed(run, QStringLiteral("cartChangedPayAgain"), true);
            return;
        }
        // Every amount field holds an amount or nothing: text or a negative
        // amount is refused, never read as 0.
        for (qsizetype i = 0; i < _amounts.size(); ++i) {
            if (!_amounts[i].trimmed().isEmpty() && !amountOf(_amounts[i])) {
                checkoutFailed(run, QStringLiteral("invalidAmount"), true);
                return;
            }
        }
        if (_isQuickPay && _amounts.size() < 3) {
            checkoutFailed(run, QStringLiteral("paidLessThanTotal"), true);
            return;
        }
        // What pays the sale (quick pay: cash and card; the amount received
        // only gives the change) against the snapshot's total.
        const auto halalasOf = [this](qsizetype i) { return Money::halalas(amountOf(_amounts.value(i)).value_or(0)); };
        qint64 paid = 0;
        for (qsizetype i = 0; i < (_isQuickPay ? 2 : _amounts.size()); ++i)
            paid += halalasOf(i);
        const qint64 change = _isQuickPay ? halalasOf(2) - paid : 0;
        if (paid < total || change < 0) {
            checkoutFailed(run, QStringLiteral("paidLessThanTotal"), true);
            return;
        }
        if (!_donation.trimmed().isEmpty()) {
            const auto donation = amountOf(_donation);
            if (!_charity) {
                checkoutFailed(run, QStringLiteral("please_select_charity"), true);
                return;
            }
            // The donation comes out of the change.
            if (!donation || (_isQuickPay && Money::halalas(*donation) > change)) {
                checkoutFailed(run, QStringLiteral("donation_limit_exceed"), true);
                return;
            }
        }
        if (paid > total) {
            checkoutFailed(run, QStringLiteral("paidMoreThanTotal"), true);
            return;
        }
        if (_isQuickPay) {
            if (auto invalid = approvalCodeError()) {
                checkoutFailed(run, *invalid, false);
                return;
            }
        }

        // Payment lines.
        _payments.clear();
        const auto accounts = offeredAccounts();
        const auto accountText = [](const PaymentAccounts &a) { return a.id ? QString::number(*a.id) : QString(); };
        if (_isQuickPay) {
            // Booked by the same rule as the pay dialog's method tiles.
            const PaymentMethods cash = methodOrSecond(cashMethodId);
            const PaymentMethods card = methodOrSecond(madaMethodId);
            const QString cashAccount = accounts.isEmpty() ? QString() : accountText(accountFor(cash));
            const QString cardAccount = accounts.isEmpty() ? QString() : accountText(accountFor(card));
            const double cashAmount = Money::round2(amountOf(_amounts[0]).value_or(0));
            const double cardAmount = Money::round2(amountOf(_amounts[1]).value_or(0));
            _payments.append(Payments{cashAmount, QString::number(cash.id.value_or(cashMethodId)), cashAccount});
            _payments.append(Payments{cardAmount, QString::number(card.id.value_or(madaMethodId)), cardAccount});
            run->cardSum = cardAmount;
        } else {
            qint64 credit = 0;
            qint64 card = 0;
            for (qsizetype i = 0; i < _amounts.size(); ++i) {
                const double amount = Money::round2(amountOf(_amounts[i]).value_or(0));
                const PaymentMethods method = _paymentMethods.value(i);
                const PaymentAccounts account = _paymentAccounts.value(i);
                _payments.append(Payments{amount, method.id ? QString::number(*method.id) : QString(), accountText(account)});
                if (method.id == creditMethodId) {
                    credit += Money::halalas(amount);
                    ++run->creditCount;
                } else if (method.id == madaMethodId) {
                    card += Money::halalas(amount);
                }
            }
            run->creditSum = fromHalalas(credit);
            run->cardSum = fromHalalas(card);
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
        for (const Payments &p : std::as_const(_payments))
            if (p.methodId == QString::number(balanceMethodId))
                fromBalance += Money::halalas(p.amount.value_or(0));
        if (fromBalance > Money::halalas(balanceWorth())) {
            checkoutFailed(run, QStringLiteral("loyaltyPointsExceed"), true);
            return;
        }

        // The sale as this cart makes it, then its numbers: the same cart
        // tried again keeps them (and its card approval), another cart never
        // gets a number or an approval that is spent.
        run->sale = saleOfCart(run);
        if (!holdFor(run, cartKey(run->sale)))
            return;
        run->sale.invoiceNo = run->invoiceNo;
        run->sale.orderNo = run->orderNo;

        if (Money::greater(run->cardSum, 0) && SettingsRepository::geideaOption()) {
            const qint64 cardHalalas = Money::halalas(run->cardSum);
            if (_held->approval && _held->cardHalalas == cardHalalas) {
                // Approved before and not recorded yet: not charged again.
                withApproval(run->sale, *_held->approval);
                checkoutSend(run);
                return;
            }
            if (!_cardPurchase) {
                toast(QStringLiteral("An Error Occurred"));
                checkoutFailed(run, std::nullopt, true);
                return;
            }
            // On disk under its number before the terminal is asked: a
            // crash from here on leaves it for the cashier to see.
            try {
                _held->record = InvoiceRepository::journalCharging(run->sale);
            } catch (const std::exception &e) {
                errorDialog(run->context, QString::fromUtf8(e.what()));
                checkoutFailed(run, std::nullopt, false);
                return;
            }
            const qint64 charging = _held->record->id;
            const auto notCharged = [this, run, charging] {
                // Nothing was charged: the record goes, the numbers wait for the next try.
                const bool dropped = InvoiceRepository::dropCharging(charging);
                if (_held && _held->record && _held->record->id == charging) {
                    _held->record.reset();
                    // A record left on disk holds the number: no other cart takes it.
                    _held->spent = _held->spent || !dropped;
                }
                checkoutFailed(run, std::nullopt, true);
            };
            const auto answerUnknown = [this, run, charging] {
                // The card may be charged: the sale waits on record for the
                // cashier to settle, and the cart asks again under new numbers.
                const JournaledSale record{StorageKeys::chargingInvoices, charging};
                if (!InvoiceRepository::setAsideCharged(run->sale, record, InvoiceRepository::cardAnswerUnknown))
                    qCWarning(lcState) << "a card sale whose answer is unknown stays journaled until the next start";
                if (_held && _held->record && _held->record->id == charging)
                    _held.reset();
                errorDialog(run->context, QStringLiteral("cardAnswerUnknownNow"));
                checkoutFailed(run, std::nullopt, true);
            };
            _cardPurchase(run->cardSum)
                .then(qApp,
                      [this, run, cardHalalas, notCharged, answerUnknown,
                       alive = QPointer<PayCubit>(this)](const CardTerminalReply &reply) {
                          if (abandoned(alive, run->promise))
                              return;
                          // The terminal has told the cashier its answer already.
                          if (reply.answerUnknown)
                              return answerUnknown();
                          if (!reply.approved)
                              return notCharged();
                          _held->approval = reply;
                          _held->cardHalalas = cardHalalas;
                          _held->spent = true;
                          withApproval(run->sale, reply);
                          _held->sale = run->sale;
                          checkoutSend(run);
                      })
                .onFailed(qApp, [run, notCharged, alive = QPointer<PayCubit>(this)] {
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

void PayCubit::checkoutFailed(const std::shared_ptr<Checkout> &run, const std::optional<QString> &toastText, bool failSound)
{
    if (toastText)
        toast(*toastText);
    if (failSound)
        sound(PaySounds::failed);
    _saving = false;
    emitState(QStringLiteral("SaveInvoiceError"));
    run->promise->finish();
}

QString PayCubit::cartKey(const Invoice &sale)
{
    Json json = sale.toJson();
    for (const char *key : {"invoice_no", "order_no", "invoice_date", "approve_code", "terminal_reference_number", "trans_no"})
        json.erase(key);
    return QString::fromStdString(json.dump());
}

void PayCubit::withApproval(Invoice &sale, const CardTerminalReply &approval)
{
    sale.approvalCode = approval.authCode;
    sale.referenceNo = approval.terminalId;
    sale.transactionNo = approval.retrievalReference;
}

bool PayCubit::letGoHeld()
{
    if (!_held)
        return true;
    // Its charged card stays on record for the cashier (a record already
    // among the refused sales is there).
    if (_held->approval && _held->record && _held->record->list == StorageKeys::chargingInvoices
        && !InvoiceRepository::setAsideCharged(_held->sale, *_held->record,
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

bool PayCubit::holdFor(const std::shared_ptr<Checkout> &run, const QString &cart)
{
    if (_held && _held->cart != cart && !letGoHeld()) {
        errorDialog(run->context, InvoiceRepository::queueWriteFailed);
        checkoutFailed(run, std::nullopt, false);
        return false;
    }
    if (!_held) {
        try {
            InvoiceRepository repository;
            Held taken;
            // Taken for good with the sale's journal write (nothing is
            // stored before): a sale that is never journaled leaves no gap.
            taken.invoiceNo = repository.nextInvoiceNo(_init ? _init->lastInvoiceNo : std::nullopt);
            taken.orderNo = repository.getOrderNo() + 1;
            _held = taken;
        } catch (const std::exception &e) {
            errorDialog(run->context, QString::fromUtf8(e.what()));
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

Invoice PayCubit::saleOfCart(const std::shared_ptr<Checkout> &run) const
{
    const Customer &customer = run->customer;
    Invoice sale;
    sale.comingFrom = QStringLiteral("Desktop");
    if (customer.id)
        sale.customerId = customer.id;
    else
        sale.customer = customer;
    // The lines as priced when the run started.
    applyLines(sale, run->products, run->lines);
    sale.invoiceDate = nowText();
    sale.payments = _payments;
    if (_neighbours.tableId)
        sale.tableId = _neighbours.tableId();
    if (_neighbours.orderId)
        sale.orderId = _neighbours.orderId();
    sale.wantedAmount = run->creditSum;
    sale.couponId = _appliedCoupon;
    sale.shiftId = signedInShiftId();
    if (_isQuickPay || run->creditCount == 0)
        sale.paymentStatus = 1;
    else if (run->creditCount == _payments.size())
        sale.paymentStatus = 0;
    else
        sale.paymentStatus = 3;
    sale.employeeNote = _notes;
    sale.type = _invoiceType;
    if (_isQuickPay && !_approvalCode.trimmed().isEmpty())
        sale.approvalCode = _approvalCode.trimmed();
    sale.orderType = _orderType;
    if (_charity && _charity->accountId)
        sale.charityAccountId = JsonRead::textForm(_charity->accountId->toJson());
    if (auto donation = amountOf(_donation))
        sale.donationValue = JsonNumber(*donation);
    sale.points = pointsPaid();
    return sale;
}

void PayCubit::checkoutSend(const std::shared_ptr<Checkout> &run)
{
    const QPointer<PayCubit> alive(this);
    InvoiceRepository().sendInvoice(run->sale, _held ? _held->record : std::nullopt).then(qApp, [this, run, alive](const SentInvoice &sent) {
        if (abandoned(alive, run->promise))
            return;
        run->sent = sent;
        checkoutSent(run);
    }).onFailed(qApp, [this, run, alive] {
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
        errorDialog(run->context, why);
        checkoutFailed(run, std::nullopt, false);
    });
}

void PayCubit::checkoutSent(const std::shared_ptr<Checkout> &run)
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
    sound(PaySounds::done);
    deductFromBalance();
    run->sale = sent.sale;
    if (sent.accepted()) {
        const std::optional<invoice_model::Invoice> replyInvoice = sent.model ? sent.model->invoice() : std::nullopt;
        if (replyInvoice && replyInvoice->url())
            run->sale.url = replyInvoice->url();
        toast(QStringLiteral("invoiceSaved"));
    } else {
        toast(QStringLiteral("invoiceKeptWillUpload"));
    }
    _lastSale = std::make_shared<const Invoice>(run->sale);
    if (_feedback)
        _feedback->closePayDialog(run->context);

    QFuture<void> table = _neighbours.updateTable ? _neighbours.updateTable(run->sale) : QtFuture::makeReadyFuture();
    const QPointer<PayCubit> alive(this);
    table.then(qApp, [this, run, alive] {
             if (!alive || !run->printing)
                 return QtFuture::makeReadyFuture();
             const bool taxInvoice = run->sale.type == QStringLiteral("true") || run->sale.type == QStringLiteral("1");
             if (run->sent->accepted() && taxInvoice) {
                 // The back office's page of a tax invoice is opened instead of a print.
                 const QUrl url(run->sale.url.value_or(QString()));
                 if (url.isValid() && url.scheme() == QStringLiteral("https") && _feedback)
                     _feedback->openUrl(url.toString());
                 return QtFuture::makeReadyFuture();
             }
             PrintRequest request;
             request.invData = run->sale;
             return selectPrinter(run->window, request);
         })
        .unwrap()
        .then(qApp, [this, run, alive] {
            if (!abandoned(alive, run->promise))
                checkoutDone(run);
        })
        .onFailed(qApp, [this, run, alive] {
            if (abandoned(alive, run->promise))
                return;
            qCWarning(lcState) << "after the sale:" << errorText(std::current_exception());
            checkoutDone(run);
        });
}

void PayCubit::checkoutDone(const std::shared_ptr<Checkout> &run)
{
    // The sale is recorded and its dialog closed: the cart is free again.
    _paymentOpen = false;
    _saving = false;
    if (_cart && !_cart->selectedProducts().isEmpty())
        _cart->deleteData();
    ShiftsRepository shifts;
    if (run->sent->accepted()) {
        const auto user = signedInUserId();
        const auto shift = signedInShiftId();
        if (user && shift)
            shifts.getSales(nullptr, *user, *shift).then(qApp, [](QFuture<std::optional<Sales>> report) {
                // Only the failure matters here; the report stores itself.
                try {
                    report.waitForFinished();
                } catch (const std::exception &e) {
                    qCWarning(lcNetwork) << "shift sales not refreshed:" << e.what();
                }
            });
    }
    shifts.updateSales(run->sale.payments.value_or(QList<Payments>{}), run->sale.total.value_or(0));
    _saving = false;
    emitState(QStringLiteral("SaveInvoiceSuccess"));
    run->promise->finish();
}

void PayCubit::deductFromBalance()
{
    if (!_cart)
        return;
    // The points posted with the sale leave the customer here too.
    const double spent = pointsPaid();
    if (!(spent > 0))
        return;
    const std::optional<qint64> id = _cart->selectedCustomer().id;
    if (!id)
        return;
    QList<Customer> customers = _cart->customers();
    for (Customer &c : customers) {
        if (c.id == id) {
            const double left = std::max(0.0, c.points.value() - spent);
            c.points = JsonNumber(left);
            // The whole list is written into its text on a worker.
            CustomersRepository().storeCustomers(customers).then([](bool stored) {
                if (!stored)
                    qCWarning(lcStore) << "the customers' points could not be stored";
            });
            // The cart's own copy too: the points spent are gone for this session.
            _cart->setCustomerPoints(*id, left);
            return;
        }
    }
}

bool PayCubit::hasBalanceRow() const
{
    return std::any_of(_paymentMethods.cbegin(), _paymentMethods.cend(),
                       [](const PaymentMethods &m) { return m.id == balanceMethodId; });
}

void PayCubit::dropPointsWithoutBalanceRow()
{
    if (hasBalanceRow())
        return;
    _points.clear();
    _loyaltyValue = 0;
}

double PayCubit::pointsPaid() const
{
    qint64 paid = 0;
    for (const Payments &p : std::as_const(_payments))
        if (p.methodId == QString::number(balanceMethodId))
            paid += Money::halalas(p.amount.value_or(0));
    // Without a point value the balance is worth nothing and nothing is divided by it.
    const double pointValue = _init ? _init->pointValue.value_or(0) : 0;
    if (paid <= 0 || !(pointValue > 0))
        return 0;
    // The points typed when they are what the balance rows pay, else the
    // points those rows are worth: never points without their row.
    if (const auto typed = amountOf(_points); typed && Money::halalas(*typed * pointValue) == paid)
        return *typed;
    return Money::round2(fromHalalas(paid) / pointValue);
}

QFuture<void> PayCubit::selectPrinter(const QWidget *context, const PrintRequest &request)
{
    // Only the sale just paid leaves the cart; a reprint or the day's report
    // must not take the lines the cashier is working on.
    const bool newSale = request.invData && !request.fromSaved && !request.keepCart;
    // (While its checkout still runs, the checkout clears the cart itself.)
    const auto clearCart = [this, newSale, alive = QPointer<PayCubit>(this)] {
        if (newSale && alive && !_saving && _cart && !_cart->selectedProducts().isEmpty())
            _cart->deleteData();
    };
    InvoiceRepository repository;
    if (repository.getPaperSize() == PaperSize::a4 && request.invData) {
        if (_printing.printA4)
            _printing.printA4(context, *request.invData);
        else
            qCInfo(lcPrinting) << "A4 printing is not available yet";
        return QtFuture::makeReadyFuture();
    }
    QList<bool> switches;
    try {
        switches = repository.getInvoiceSettings();
    } catch (const std::exception &e) {
        qCWarning(lcPrinting) << "invoice switches unreadable:" << e.what();
    }
    const bool autoPrint = switches.value(InvoiceSettings::AutoPrint, false);
    QPointer<const QWidget> where(context);
    auto print = [this, where, request, clearCart]() -> QFuture<void> {
        const bool chosen = _printing.hasSelectedPrinter && _printing.hasSelectedPrinter();
        const auto step = request.openBox || !chosen ? _printing.printersDialog : _printing.printInvoice;
        if (!step) {
            qCInfo(lcPrinting) << "printing is not available yet; the sale is recorded";
            clearCart();
            return QtFuture::makeReadyFuture();
        }
        return step(where, request).then(futureAnchor(), whileAlive(this, [clearCart] { clearCart(); }));
    };
    if (request.invData && !request.fromSaved && !autoPrint && _printing.showMiniInvoice) {
        return _printing.showMiniInvoice(context, *request.invData)
            .then(futureAnchor(), whileAlive(this, [this, where, request, clearCart, print](const std::optional<bool> &answer) -> QFuture<void> {
                if (!answer) {
                    clearCart();
                    return QtFuture::makeReadyFuture();
                }
                if (*answer) {
                    if (_printing.showPdf)
                        _printing.showPdf(where, *request.invData);
                    return QtFuture::makeReadyFuture();
                }
                return print();
            }))
            .unwrap();
    }
    return print();
}

void PayCubit::showPdf(const QWidget *context, const Invoice &invoice)
{
    if (_printing.showPdf)
        _printing.showPdf(context, invoice);
    else
        qCInfo(lcPrinting) << "PDF sharing is not available yet";
}

void PayCubit::prepareCreditPayment(const CreditInvoice &invoice)
{
    const auto &left = invoice.wantedAmount;
    _creditLeft = left ? std::max(0.0, left->value()) : 0.0;
    _discountType = DiscountType::amount;
    _paymentMethod = PaymentMethod::multipayment;
    _invoiceDiscount = 0;
    _discountTexts[0].clear();
    _discountTexts[1].clear();
    _totalAfterDiscount = _creditLeft;
    _amounts = {money2(_creditLeft)};
    if (_paymentMethods.isEmpty())
        _paymentMethods = {offeredMethods().value(0)};
    if (_paymentAccounts.isEmpty())
        _paymentAccounts = {offeredAccounts().isEmpty() ? PaymentAccounts{} : offeredAccounts().last()};
    emitState(QStringLiteral("Init"));
}

void PayCubit::changeCreditDiscount()
{
    const QString typed = _discountTexts[1].trimmed();
    double discount = 0;
    if (typed.isEmpty()) {
        _discountTexts[0] = QStringLiteral("0");
        _discountTexts[1] = QStringLiteral("0");
    } else {
        const auto value = amountOf(typed);
        // Never more than what is left: the amount due cannot turn negative.
        if (!value || Money::greater(*value, _creditLeft))
            return;
        discount = Money::round2(*value);
        _discountTexts[0].clear();
    }
    _totalAfterDiscount = fromHalalas(Money::halalas(_creditLeft) - Money::halalas(discount));
    // The method and account the cashier chose stay: what the dialog shows is what is sent.
    _amounts = {money2(_totalAfterDiscount)};
    emitState(QStringLiteral("ChangeDiscount"));
}

QFuture<void> PayCubit::payCredit(const QWidget *context, const CreditInvoice &invoice)
{
    if (_paying)
        return QtFuture::makeReadyFuture();
    const auto method = _paymentMethods.value(0).id;
    const auto account = _paymentAccounts.value(0).id;
    // The discount goes in money, as the dialog shows it.
    const CreditPaymentDTO payment = CreditPaymentDTO::of(invoice, method, account, _amounts.value(0), _discountTexts[1]);
    _paying = true;
    emitState(QStringLiteral("PayCreditLoading"));
    QPointer<const QWidget> where(context);
    const auto fail = [this](const QString &message) {
        sound(PaySounds::failed);
        toast(message);
        _paying = false;
        emitState(QStringLiteral("PayCreditError"));
    };
    return InvoiceRepository::payCredit(payment, invoice)
        .then(futureAnchor(), whileAlive(this,
              [this, where, fail](const std::optional<ApiReply> &reply) {
                  if (!reply || reply->status != 200) {
                      const Json *body = reply ? &reply->body.get() : nullptr;
                      const bool hasMessage = body && body->is_object() && body->contains("message") && (*body)["message"].is_string();
                      fail(hasMessage ? QString::fromStdString((*body)["message"].get<std::string>())
                                      : QStringLiteral("There was an error"));
                      return;
                  }
                  sound(PaySounds::done);
                  const Json &body = reply->body;
                  const bool hasMessage = body.is_object() && body.contains("message") && body["message"].is_string();
                  toast(hasMessage ? QString::fromStdString(body["message"].get<std::string>()) : QStringLiteral("invoiceSaved"));
                  if (_feedback)
                      _feedback->closePayDialog(where);
                  _paying = false;
                  emitState(QStringLiteral("PayCreditSuccess"));
              }))
        .onFailed(futureAnchor(), whileAlive(this, [this, where, fail] {
            const QString why = errorText(std::current_exception());
            if (!connectivity().isOnline() || why.contains(QStringLiteral("Connection TimeOut"))) {
                fail(QStringLiteral("login_try_again"));
                return;
            }
            errorDialog(where, why);
            _paying = false;
            emitState(QStringLiteral("PayCreditError"));
        }));
}

