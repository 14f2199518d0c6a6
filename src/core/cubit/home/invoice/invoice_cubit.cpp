#include "core/network/failure_message.h"
#include "base/future_anchor.h"
#include "core/repository/refused_reply_error.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/model/product_catalogue.h"

#include "core/model/invoice/pending_invoice.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QWidget>
#include <QDateTime>
#include <chrono>
#include <cmath>

#include "core/helpers/cart_pricing.h"
#include "core/helpers/money.h"
#include "core/helpers/price_formatter.h"
#include "core/helpers/scale_barcode.h"
#include "core/helpers/tax_calculator.h"
#include "core/model/current_price_list.h"
#include "core/model/customer_pov_model.h"
#include "core/network/api_exception.h"
#include "core/network/my_connectivity.h"
#include "core/repository/app_local_storage.h"
#include "core/repository/init_data_repository.h"
#include "core/repository/invoice_repository.h"
#include "core/model/tables/order.h"
#include "core/utils/app_localizations.h"
#include "base/log.h"
#include "core/utils/multi_window_service.h"

namespace {

Customer g_selectedCustomer;

// Counts are compared in thousandths (weights carry three decimals), so a
// count built as 0.75 + 0.25 is exactly one.
qint64 thousandths(double count)
{
    return std::llround(count * 1000);
}

// A number typed into a field: digits with one optional point, as the
// number keyboard gives them. Anything else is not a number.
std::optional<double> typedNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Cost of a product as the catalogue sends it (a number or a numeric text); 0 otherwise.
double costOf(const Product &product)
{
    if (product.cost.is_number())
        return product.cost.get<double>();
    if (product.cost.is_string()) {
        bool ok = false;
        const double v = QString::fromStdString(product.cost.get<std::string>()).toDouble(&ok);
        return ok ? v : 0;
    }
    return 0;
}

CartTextField fieldWith(const QString &text)
{
    return CartTextField{text, text.size(), text.size()};
}

Slider storedSlider()
{
    const QVariant stored = AppLocalStorage::getData(QStringLiteral("slider"));
    if (!stored.isValid())
        return Slider{};
    try {
        return Slider::fromJson(JsonRead::parseText(stored.toString(), "\"slider\""));
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "stored slide images cannot be read:" << e.what();
        return Slider{};
    }
}

} // namespace

// One selection in progress: a copy of the product that the pop-ups complete.
struct InvoiceCubit::Selection
{
    Product copy;
    bool scaleProd = false;
    bool fromPriceLabel = false;
    std::optional<qsizetype> specificIdx;
    QPromise<void> done;
};

std::optional<Product> getScaleProduct(const ProductCatalogue &catalogue, const QString &barcode,
                                       const std::optional<ScaleSettings> &scale)
{
    return getScaleProduct([&catalogue](const QString &key) { return catalogue.findByBarcode(key); }, barcode,
                           scale);
}

std::optional<Product> getScaleProduct(const std::function<const Product *(const QString &)> &find,
                                       const QString &barcode, const std::optional<ScaleSettings> &scale)
{
    if (barcode.isEmpty())
        return std::nullopt;
    std::optional<ScaleBarcode> label;
    const bool isLabel = scale && scale->startWith && ScaleBarcode::hasPrefix(barcode, *scale->startWith);
    if (isLabel) {
        label = ScaleBarcode::parse(barcode, *scale->startWith, scale->type);
        if (!label)
            return std::nullopt;
    }
    const QString &key = isLabel ? label->itemCode : barcode;
    const Product *match = find(key);
    if (!match)
        return std::nullopt;
    if (!isLabel)
        return *match;
    Product copy = match->copyWith();
    if (scale->type == ScaleType::price) {
        // The label's price is what the item costs: it must win over the
        // price lists, which Product::price reads before the base price.
        copy.oPrice = label->value;
        copy.customPrice = label->value;
    } else {
        copy.count = label->value;
    }
    return copy;
}

InvoiceCubit::InvoiceCubit(QObject *parent)
    : Cubit(QStringLiteral("InvoiceCubit"), QStringLiteral("InvoiceInitial"), parent)
    , _subTotal(QStringLiteral("0.00"))
    , _discount(QStringLiteral("0.00"))
    , _tax(QStringLiteral("0.00"))
    , _total(QStringLiteral("0.00"))
{
}

InvoiceCubit::~InvoiceCubit() = default;

void InvoiceCubit::setFeedback(CartFeedback *feedback)
{
    _feedback = feedback;
}

void InvoiceCubit::setPrompts(CartPrompts prompts)
{
    _prompts = std::move(prompts);
}

void InvoiceCubit::setContext(CartContext context)
{
    _context = std::move(context);
}

const Customer &InvoiceCubit::selectedCustomerS()
{
    return g_selectedCustomer;
}

const Init *InvoiceCubit::startupData() const
{
    if (_context.startupData)
        return _context.startupData();
    const std::optional<Init> &current = InitDataRepository::current();
    return current ? &*current : nullptr;
}

UserSettings InvoiceCubit::userSettings() const
{
    // Without start-up data the cashier's rights are not known: refuse them.
    const Init *init = startupData();
    return init ? init->userSettings : UserSettings::denyAll();
}

bool InvoiceCubit::stockRuleRefuses() const
{
    return userSettings().cannotAllowSell;
}

bool InvoiceCubit::refusedWhilePaying()
{
    if (!heldForPayment())
        return false;
    sound(CartSounds::addToCartFailed);
    toast(QStringLiteral("closePaymentFirst"));
    return true;
}

void InvoiceCubit::sound(const QString &asset)
{
    if (_feedback)
        _feedback->sound(asset);
}

void InvoiceCubit::toast(const QString &key)
{
    if (_feedback)
        _feedback->toast(key);
}

void InvoiceCubit::errorDialog(const QWidget *context, const QString &error)
{
    if (_feedback)
        _feedback->errorDialog(context, error);
}

// ---- selection ----

QFuture<void> InvoiceCubit::selectProduct(const std::optional<Product> &product, bool scaleProd,
                                          std::optional<qsizetype> specificIdx)
{
    if (refusedWhilePaying())
        return QtFuture::makeReadyFuture();
    if (!product)
        return QtFuture::makeReadyFuture();

    auto run = std::make_shared<Selection>();
    run->copy = product->copyWith(); // the caller's product is never changed
    run->scaleProd = scaleProd;
    run->fromPriceLabel = scaleProd && product->customPrice.has_value();
    run->specificIdx = specificIdx;
    run->done.start();
    QFuture<void> future = run->done.future();

    if (run->copy.availableCount < 1 && stockRuleRefuses()) {
        sound(CartSounds::addToCartFailed);
        toast(QStringLiteral("exceededProductsCount"));
        run->done.finish();
        return future;
    }
    if (!Money::isZero(run->copy.price()))
        sound(CartSounds::addToCart);
    askOptions(run);
    return future;
}

void InvoiceCubit::askOptions(const std::shared_ptr<Selection> &run)
{
    if (run->copy.extras.isEmpty())
        return askSize(run);
    if (!_prompts.chooseOptions)
        return run->done.finish();
    _prompts.chooseOptions(run->copy, std::nullopt)
        .then(futureAnchor(), [this, self = QPointer<InvoiceCubit>(this), run](const std::optional<Product> &chosen) {
            if (!self || !chosen)
                return run->done.finish();
            run->copy = *chosen;
            askSize(run);
        })
        .onFailed(futureAnchor(), [run] { run->done.finish(); });
}

void InvoiceCubit::askSize(const std::shared_ptr<Selection> &run)
{
    if (run->copy.typeId != Product::madeToMeasureType)
        return countOrAskPrice(run);
    if (!_prompts.customerSizes)
        return run->done.finish();
    _prompts.customerSizes()
        .then(futureAnchor(), [this, self = QPointer<InvoiceCubit>(this), run](const std::optional<Size> &size) {
            if (!self || !size)
                return run->done.finish();
            run->copy.size = *size;
            countOrAskPrice(run);
        })
        .onFailed(futureAnchor(), [run] { run->done.finish(); });
}

void InvoiceCubit::countOrAskPrice(const std::shared_ptr<Selection> &run)
{
    // Looked up only now: while the pop-ups were open the cart may have changed.
    const double copyPrice = run->copy.price();
    for (qsizetype i = 0; i < _selectedProducts.size(); ++i) {
        if (!(_selectedProducts[i] == run->copy))
            continue;
        // Two price labels of the same item are one line only at the same price.
        if (run->fromPriceLabel && !Money::equal(_selectedProducts[i].price(), copyPrice))
            continue;
        std::optional<double> amount;
        if (run->scaleProd)
            amount = _counters[i] + run->copy.count + (run->copy.count == 0 ? 1 : 0);
        increaseCounter(i, amount);
        return run->done.finish();
    }

    if (!Money::isZero(copyPrice))
        return addLine(run);
    if (!_prompts.addPrice)
        return run->done.finish();
    _prompts.addPrice()
        .then(futureAnchor(), [this, self = QPointer<InvoiceCubit>(this), run](std::optional<double> price) {
            if (!self || !price || !Money::greater(*price, 0))
                return run->done.finish();
            run->copy.oPrice = *price;
            run->copy.customPrice = *price;
            addLine(run);
        })
        .onFailed(futureAnchor(), [run] { run->done.finish(); });
}

void InvoiceCubit::addLine(const std::shared_ptr<Selection> &run)
{
    // A selection that was waiting on a pop-up when the cart was put to
    // payment adds nothing.
    if (refusedWhilePaying()) {
        run->done.finish();
        return;
    }
    double start = 1;
    if (run->scaleProd && run->copy.count != 0)
        start = run->copy.count;
    run->copy.count = start;

    qsizetype at = _selectedProducts.size();
    if (run->specificIdx)
        at = std::clamp<qsizetype>(*run->specificIdx, 0, _selectedProducts.size());
    _priceControllers.insert(at, fieldWith(Money::text2(run->copy.price())));
    _counterControllers.insert(at, fieldWith(PriceFormatter::format(start)));
    _selectedProducts.insert(at, run->copy);
    _lineMessages.insert(at, LineMessage{});
    _counters.insert(at, start);

    getTotal();
    emitState(QStringLiteral("SelectProduct"));
    run->done.finish();
}

QFuture<void> InvoiceCubit::scanBarcode(const QString &text)
{
    if (refusedWhilePaying())
        return QtFuture::makeReadyFuture();
    if (text.isEmpty())
        return QtFuture::makeReadyFuture();
    if (_context.deferUntilLoaded) {
        // The catalogue is still being read: the scan waits for all of it
        // instead of missing a product not read yet.
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        const std::shared_ptr<void> finisher(nullptr, [promise](void *) {
            if (!promise->future().isFinished())
                promise->finish();
        });
        const QPointer<InvoiceCubit> self(this);
        if (_context.deferUntilLoaded([self, text, finisher, promise] {
                if (self)
                    self->scanBarcode(text).then([promise, finisher] { promise->finish(); });
            }))
            return promise->future();
        promise->finish();
    }
    std::optional<ScaleSettings> scale;
    if (const Init *init = startupData(); init && init->store && init->store->posSettings)
        scale = init->store->posSettings->scaleSettings;
    std::optional<Product> product;
    if (_context.findByBarcode) {
        product = getScaleProduct(_context.findByBarcode, text, scale);
    } else if (const ProductCatalogue *catalogue = _context.catalogue ? _context.catalogue() : nullptr) {
        product = getScaleProduct(*catalogue, text, scale);
    }
    if (!product) {
        // Said aloud: a silent miss looks to the cashier like an added item.
        sound(CartSounds::addToCartFailed);
        toast(QStringLiteral("noProductsFound"));
        return QtFuture::makeReadyFuture();
    }
    return selectProduct(product, true);
}

// ---- counts ----

void InvoiceCubit::setCount(qsizetype index, double count)
{
    _counters[index] = count;
    _counterControllers[index] = fieldWith(PriceFormatter::format(count));
}

void InvoiceCubit::showLineAmount(qsizetype index)
{
    // A line sold by amount shows what its count costs instead of its unit price.
    if (_selectedProducts[index].typeId == Product::soldByAmountType)
        _priceControllers[index] = fieldWith(Money::text2(_selectedProducts[index].price() * _counters[index]));
}

void InvoiceCubit::increaseCounter(qsizetype index, std::optional<double> amount)
{
    if (refusedWhilePaying())
        return;
    if (!validIndex(index))
        return;
    const double stock = double(_selectedProducts[index].availableCount);
    if (!amount) {
        if (_counters[index] >= stock && stockRuleRefuses())
            toast(QStringLiteral("exceededProductsCount"));
        else
            setCount(index, _counters[index] + 1);
    } else if (!std::isfinite(*amount) || thousandths(*amount) <= 0) {
        // A count of zero or below is no count: the field shows the line's count again.
        setCount(index, _counters[index]);
    } else if (*amount > stock && stockRuleRefuses()) {
        toast(QStringLiteral("exceededProductsCount"));
        setCount(index, _counters[index]);
    } else {
        setCount(index, *amount);
    }
    getTotal();
    showLineAmount(index);
    emitState(QStringLiteral("IncreaseCounter"));
}

void InvoiceCubit::decreaseCounter(qsizetype index)
{
    if (refusedWhilePaying())
        return;
    if (!validIndex(index))
        return;
    // At one or below (a weighed line of 0.75), one less would be no count: the line goes.
    if (thousandths(_counters[index]) <= 1000) {
        deleteProduct(index);
    } else {
        setCount(index, _counters[index] - 1);
        getTotal();
        showLineAmount(index);
    }
    emitState(QStringLiteral("DecreaseCounter"));
}

void InvoiceCubit::removeLine(qsizetype index)
{
    _selectedProducts.removeAt(index);
    _counters.removeAt(index);
    _priceControllers.removeAt(index);
    _counterControllers.removeAt(index);
    if (index < _linePricing.size())
        _linePricing.removeAt(index);
    if (index < _lineMessages.size())
        _lineMessages.removeAt(index);
    if (_selectedProducts.isEmpty())
        _served = {}; // an emptied cart serves no order any more
}

void InvoiceCubit::clearLines()
{
    _served = {};
    _selectedProducts = {};
    _counters = {};
    _priceControllers = {};
    _counterControllers = {};
    _linePricing = {};
    _lineMessages = {};
}

void InvoiceCubit::invalidateLineMessage(qsizetype index)
{
    if (index < _lineMessages.size())
        _lineMessages[index] = LineMessage{};
}

QVariantMap InvoiceCubit::deleteProduct(qsizetype index)
{
    if (refusedWhilePaying())
        return {};
    if (!validIndex(index))
        return {};
    sound(CartSounds::clearCart);
    const double count = _counters[index];
    removeLine(index);
    getTotal();
    emitState(QStringLiteral("DeleteProduct"));
    return QVariantMap{{QStringLiteral("index"), index}, {QStringLiteral("count"), count}};
}

bool InvoiceCubit::setGASCount(qsizetype index, double amount)
{
    if (refusedWhilePaying())
        return false;
    if (!validIndex(index))
        return false;
    const double unitPrice = _selectedProducts[index].price();
    // No count can be bought at a price of 0, and no amount below a halala buys one.
    if (!Money::greater(unitPrice, 0) || !Money::greater(amount, 0)) {
        sound(CartSounds::addToCartFailed);
        resetPrice(index);
        return false;
    }
    setCount(index, amount / unitPrice);
    _priceControllers[index] = fieldWith(Money::text2(amount));
    getTotal();
    emitState(QStringLiteral("SetGASCount"));
    return true;
}

void InvoiceCubit::resetPrice(std::optional<qsizetype> index)
{
    if (index) {
        if (validIndex(*index))
            _priceControllers[*index] = fieldWith(Money::text2(_selectedProducts[*index].price()));
    } else {
        for (qsizetype i = 0; i < _selectedProducts.size(); ++i)
            _priceControllers[i] = fieldWith(Money::text2(_selectedProducts[i].price()));
    }
    emitState(QStringLiteral("ResetPrice"));
}

QFuture<void> InvoiceCubit::editProdOptions(qsizetype index)
{
    if (refusedWhilePaying())
        return QtFuture::makeReadyFuture();
    if (!validIndex(index))
        return QtFuture::makeReadyFuture();
    const ProductCatalogue *catalogue = _context.catalogue ? _context.catalogue() : nullptr;
    const Product &line = _selectedProducts[index];
    const Product *source = nullptr;
    if (catalogue) {
        // By the ids read in the catalogue's pass: one record is built.
        for (qsizetype i = 0; i < catalogue->size(); ++i) {
            if (catalogue->idAt(i) == line.id) {
                source = &catalogue->at(i);
                break;
            }
        }
    }
    if (!source || !_prompts.chooseOptions)
        return QtFuture::makeReadyFuture();

    auto done = std::make_shared<QPromise<void>>();
    done->start();
    const std::optional<qint64> lineId = line.id;
    _prompts.chooseOptions(*source, line.copyWith())
        .then(futureAnchor(), [this, self = QPointer<InvoiceCubit>(this), done, index, lineId](const std::optional<Product> &chosen) {
            // The cart may have changed meanwhile: write back only onto the same product.
            if (self && chosen && validIndex(index) && _selectedProducts[index].id == lineId) {
                Product updated = *chosen;
                updated.count = _selectedProducts[index].count;
                _selectedProducts[index] = updated;
                invalidateLineMessage(index);
                getTotal();
                emitState(QStringLiteral("EditProductOptions"));
            }
            done->finish();
        })
        .onFailed(futureAnchor(), [done] { done->finish(); });
    return done->future();
}

InvoiceCubit::PriceEdit InvoiceCubit::submitPrice(qsizetype index, const QString &text)
{
    if (refusedWhilePaying()) {
        resetPrice(index);
        return PriceEdit::refused;
    }
    if (!validIndex(index))
        return PriceEdit::refused;
    const Product &line = _selectedProducts[index];
    const bool soldByAmount = line.typeId == Product::soldByAmountType;
    const UserSettings rights = userSettings();

    if (!soldByAmount && !rights.canUpdatePrice) {
        resetPrice(index);
        if (_feedback)
            _feedback->noAccess();
        return PriceEdit::noAccess;
    }
    const std::optional<double> typed = typedNumber(text);
    if (!typed) {
        resetPrice(index);
        return PriceEdit::notANumber;
    }
    if (Money::less(*typed, 0)) {
        resetPrice(index);
        sound(CartSounds::addToCartFailed);
        return PriceEdit::refused;
    }
    if (soldByAmount)
        return setGASCount(index, *typed) ? PriceEdit::amountSet : PriceEdit::refused;
    if (!Money::greater(*typed, costOf(line)) && !rights.sealBelowCost) {
        resetPrice(index);
        toast(QStringLiteral("priceLessThanCost"));
        sound(CartSounds::addToCartFailed);
        refreshFocus();
        return PriceEdit::belowCost;
    }
    _selectedProducts[index].oPrice = *typed;
    _selectedProducts[index].customPrice = *typed;
    invalidateLineMessage(index);
    getTotal();
    resetPrice();
    refreshFocus();
    return PriceEdit::accepted;
}

void InvoiceCubit::submitCount(qsizetype index, const QString &text)
{
    increaseCounter(index, typedNumber(text));
    refreshFocus();
}

void InvoiceCubit::clearProducts(bool customer)
{
    if (refusedWhilePaying())
        return;
    if (_context.releaseTable)
        _context.releaseTable();
    if (customer)
        selectCustomer(std::nullopt);
    if (_selectedProducts.isEmpty())
        return;
    sound(CartSounds::clearCart);
    clearLines();
    getTotal();
    emitState(QStringLiteral("ClearProducts"));
}

void InvoiceCubit::deleteData()
{
    if (refusedWhilePaying())
        return;
    clearLines();
    selectCustomer(std::nullopt, false);
    emitState(QStringLiteral("DeleteData"));
    getTotal();
}

void InvoiceCubit::initializeController(const QString &text)
{
    _selectAll = CartTextField{text, 0, text.size()};
    emitState(QStringLiteral("SelectAllText"));
}

void InvoiceCubit::refreshFocus()
{
    emitState(QStringLiteral("RefreshFocus"));
}

// ---- customer ----

void InvoiceCubit::takeCustomer(const Customer &customer)
{
    _selectedCustomer = customer;
    g_selectedCustomer = customer;
    CurrentPriceList::set(customer.customPrice);
}

QFuture<void> InvoiceCubit::init(const QWidget *context, bool offline, bool same)
{
    const auto finish = [this, offline] {
        // Without any customer the walk-in customer stands in for the default one.
        Customer chosen;
        if (!_customers.isEmpty())
            chosen = offline ? _customers.constLast() : _customers.constFirst();
        takeCustomer(chosen);
        // A customer chosen while the cart has lines changes their prices and
        // discounts: the totals must follow the customer shown.
        if (!_selectedProducts.isEmpty())
            getTotal();
        emitState(QStringLiteral("Init"));
    };
    const QPointer<const QWidget> guard(context);
    // The stored list is read on a worker: a big one would hold the window.
    return _customersRepository.readCachedCustomers()
        .onFailed([](const std::exception &e) {
            // An unreadable cache is no cache: the list is loaded again.
            qCWarning(lcStore) << "the stored customers cannot be read:" << e.what();
            return std::optional<QList<Customer>>();
        })
        .then(futureAnchor(),
              [self = QPointer<InvoiceCubit>(this), finish, same,
               guard](const std::optional<QList<Customer>> &cached) -> QFuture<void> {
                  if (!self)
                      return QtFuture::makeReadyFuture();
                  // Another site's customers are never offered: they are loaded afresh.
                  if (!cached || !same) {
                      if (!connectivity().isOnline() && self->_feedback)
                          self->_feedback->showNetworkError(guard.data());
                      // Tried even offline: its failure is reported like any other.
                      return self->getCustomers(guard.data()).then(futureAnchor(), [self, finish] {
                          if (self)
                              finish();
                      });
                  }
                  self->_customers = *cached;
                  finish();
                  return QtFuture::makeReadyFuture();
              })
        .unwrap();
}

QFuture<void> InvoiceCubit::getCustomers(const QWidget *context)
{
    emitState(QStringLiteral("GetCustomersLoading"));
    // The dialog falls back to the main window when the context is gone meanwhile.
    const QPointer<const QWidget> guard(context);
    const CustomersRepository repository = _customersRepository;
    const QPointer<InvoiceCubit> alive(this);
    const auto take = [this](const QList<Customer> &customers) {
        _customers = customers;
        takeCustomer(_customers.isEmpty() ? Customer{} : _customers.constFirst());
        emitState(QStringLiteral("GetCustomersSuccess"));
    };
    const auto failed = [this, guard](const std::exception_ptr &error) {
        const QString text = FailureMessage::of(error, "loading the customers");
        if (text != FailureMessage::key(FailureMessage::Kind::SessionEnded))
            errorDialog(guard.data(), text);
        emitState(QStringLiteral("GetCustomersFailed"));
    };
    return repository.getCustomers().then(futureAnchor(), [alive, repository, take, failed](QFuture<CustomersReply> done) {
        if (!alive)
            return QtFuture::makeReadyFuture(); // the cart closed while the list was on its way
        try {
            const CustomersReply reply = done.result();
            // Customers made offline that the back office refused: the
            // reason now, the record in the refused-sales dialog.
            for (const QString &notice : reply.refusals)
                alive->toast(notice);
            if (reply.reply.status > 299)
                throw RefusedReplyError(reply.reply.status);
            if (reply.customers) {
                take(*reply.customers); // read, completed and cached by the repository
                return QtFuture::makeReadyFuture();
            }
            // Another 2xx reply: its body must be the list all the same.
            return repository.readReply(reply.reply).then(futureAnchor(), [alive, take, failed](QFuture<QList<Customer>> read) {
                if (!alive)
                    return;
                try {
                    take(read.result());
                } catch (...) {
                    failed(std::current_exception());
                }
            });
        } catch (...) {
            failed(std::current_exception());
            return QtFuture::makeReadyFuture();
        }
    }).unwrap();
}

Customer InvoiceCubit::selectCustomer(const std::optional<Customer> &customer, bool withNotes)
{
    if (refusedWhilePaying())
        return _selectedCustomer;
    // Without a customer list the walk-in customer stands in for the default one.
    const Customer chosen = customer ? *customer : (_customers.isEmpty() ? Customer{} : _customers.constFirst());
    _customerDiscount = chosen.discount.value();
    _selectedCustomer = chosen;
    g_selectedCustomer = chosen;
    CurrentPriceList::set(chosen.customPrice);
    getTotal();
    if (withNotes)
        showCustomerNotes(false);
    emitState(QStringLiteral("GetDiscount"));
    return chosen;
}

void InvoiceCubit::showCustomerNotes(bool force)
{
    // After a short pause, so the customer row shows the new customer first.
    QTimer::singleShot(100, this, [this, force] {
        if (!_feedback)
            return;
        if (force)
            _feedback->customerNotes();
        else if (!_selectedCustomer.notes.isEmpty())
            _feedback->chosenCustomerNotes();
    });
}

void InvoiceCubit::appendCustomerNote(const QString &note)
{
    _selectedCustomer.notes.append(note);
    if (g_selectedCustomer.id == _selectedCustomer.id)
        g_selectedCustomer.notes.append(note);
    for (Customer &customer : _customers) {
        if (customer.id && customer.id == _selectedCustomer.id)
            customer.notes.append(note);
    }
    emitState(QStringLiteral("CustomerNotesChanged"));
}

void InvoiceCubit::setCustomerPoints(qint64 customerId, double points)
{
    for (Customer &customer : _customers)
        if (customer.id == customerId)
            customer.points = JsonNumber(points);
    if (_selectedCustomer.id == customerId)
        _selectedCustomer.points = JsonNumber(points);
    if (g_selectedCustomer.id == customerId)
        g_selectedCustomer.points = JsonNumber(points);
    emitState(QStringLiteral("CustomerPointsChanged"));
}

// ---- pricing ----

CartPricing InvoiceCubit::pricingRules() const
{
    CartPricing rules;
    const Init *init = startupData();
    if (init && init->offersStore)
        rules.offers = *init->offersStore;
    rules.phase2 = init && init->zatcaPhase2;
    rules.customer = _selectedCustomer;
    return rules;
}

void InvoiceCubit::getTotal()
{
    CartTotals totals;
    _linePricing = pricingRules().price(_selectedProducts, _counters);
    for (qsizetype i = 0; i < _selectedProducts.size(); ++i)
        _priceControllers[i] = fieldWith(Money::text2(_selectedProducts[i].price()));
    for (const LinePricing &line : std::as_const(_linePricing))
        totals.add(line);
    _totals = totals;
    _grossTotal = totals.grossTotal;
    _subTotal = Money::text2(totals.subTotal);
    _discount = Money::text2(totals.discount);
    _tax = Money::text2(totals.tax);
    _total = Money::text2(totals.total);
    emitState(QStringLiteral("GetTotal"));
    sendToDisplay();
}

CustomerPOVModel InvoiceCubit::customerDisplayModel() const
{
    double count = 0;
    for (const double c : _counters)
        count += c;
    CustomerPOVModel model;
    model.total = Total{_total, _subTotal, _discount, PriceFormatter::format(count), _tax};
    model.products.reserve(_selectedProducts.size());
    for (qsizetype i = 0; i < _selectedProducts.size(); ++i) {
        model.products.append(_selectedProducts[i]);
        model.products.last().count = _counters[i];
    }
    model.sliderImages = storedSlider();
    return model;
}

void InvoiceCubit::sendToDisplay()
{
    if (!MultiWindowService::hasDisplayWindow()) {
        MultiWindowService::emitText({}); // notes that no display is open
        return;
    }
    // The same text as customerDisplayModel().toJson().dump(), built from
    // each line's cached text: a change of one line re-writes only that line.
    double count = 0;
    for (const double c : _counters)
        count += c;
    const Total total{_total, _subTotal, _discount, PriceFormatter::format(count), _tax};
    _lineMessages.resize(_selectedProducts.size());
    std::string text = R"({"total":)" + total.toJson().dump() + R"(,"products":[)";
    for (qsizetype i = 0; i < _selectedProducts.size(); ++i) {
        LineMessage &line = _lineMessages[i];
        const double price = _selectedProducts[i].price(); // follows the customer's price list
        if (!line.valid || line.count != _counters[i] || line.price != price) {
            Product copy = _selectedProducts[i];
            copy.count = _counters[i];
            line = LineMessage{copy.toJson().dump(), _counters[i], price, true};
        }
        if (i > 0)
            text += ',';
        text += line.json;
    }
    text += R"(],"slider_images":)" + storedSlider().toJson().dump() + "}";
    MultiWindowService::emitText(QString::fromStdString(text));
}

// ---- parked carts ----

namespace {

// Local time to the microsecond: parked carts made from the cart all carry
// the empty invoice number, and their dates tell them apart.
QString parkedAt()
{
    const auto now = std::chrono::system_clock::now();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(micros / 1000);
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.")) + QStringLiteral("%1").arg(micros % 1000000, 6, 10, QLatin1Char('0'));
}

} // namespace

bool InvoiceCubit::isDefaultCustomer() const
{
    if (!_selectedCustomer.id)
        return true;
    return !_customers.isEmpty() && _customers.constFirst().id == _selectedCustomer.id;
}

QFuture<bool> InvoiceCubit::suspendInvoice(const QWidget *context, bool skipEnsure)
{
    if (refusedWhilePaying())
        return QtFuture::makeReadyFuture(false);
    if (_selectedProducts.isEmpty()) {
        toast(QStringLiteral("thereAreNoSelectedProducts"));
        return QtFuture::makeReadyFuture(false);
    }
    const bool table = _context.tableId && _context.tableId();
    if (!table && isDefaultCustomer()) {
        toast(QStringLiteral("selectCustomerFirst"));
        return QtFuture::makeReadyFuture(false);
    }
    if (!userSettings().maySuspendInvoices) {
        toast(QStringLiteral("cannotSuspendInvoice"));
        return QtFuture::makeReadyFuture(false);
    }
    if (skipEnsure)
        return park(context);
    if (!_prompts.confirm)
        return QtFuture::makeReadyFuture(false);
    const QString text = LocaleEx::tr(QStringLiteral("ensure_suspend_msg")) + QLatin1Char(' ') + _total;
    return _prompts.confirm(QStringLiteral("ensure_suspend"), text)
        .then(futureAnchor(), [this, self = QPointer<InvoiceCubit>(this), context](bool yes) {
            if (!self || !yes)
                return QtFuture::makeReadyFuture(false);
            return park(context);
        })
        .unwrap()
        .onFailed(futureAnchor(), [] { return false; });
}

QFuture<bool> InvoiceCubit::park(const QWidget *context)
{
    Q_UNUSED(context)
    PendingInvoice cart;
    cart.customer = _selectedCustomer;
    cart.tableId = _context.tableId ? _context.tableId() : std::nullopt;
    cart.orderId = cart.tableId && _context.orderId ? _context.orderId() : std::nullopt;
    // A served order stays that order when it is parked and brought back.
    if (_served.orderId) {
        cart.orderId = _served.orderId;
        if (!cart.tableId)
            cart.tableId = _served.tableId;
    }
    cart.total = _total.toStdString();
    cart.products = _selectedProducts;
    cart.counters = _counters;
    cart.date = parkedAt();
    cart.status = true;
    cart.invoiceNo = QString();

    QFuture<void> table = QtFuture::makeReadyFuture();
    if (cart.tableId && _context.parkOnTable) {
        try {
            table = _context.parkOnTable(cart.toOrder());
        } catch (const std::exception &e) {
            qCWarning(lcStore) << "the parked cart could not be left on its table:" << e.what();
        }
    }
    return table.onFailed(futureAnchor(), [](const std::exception &e) {
                    qCWarning(lcStore) << "the parked cart could not be left on its table:" << e.what();
                })
        .then(futureAnchor(), [this, self = QPointer<InvoiceCubit>(this), cart] {
            if (!self)
                return false;
            // The cart is emptied only once the parked one is on disk.
            if (!InvoiceRepository().savePendingInvoices(cart)) {
                toast(QStringLiteral("invoiceNotSuspended"));
                return false;
            }
            deleteData();
            toast(QStringLiteral("invoiceSuspended"));
            return true;
        });
}

QFuture<bool> InvoiceCubit::selectPending(const PendingInvoice &invoice, std::function<void()> closePopUp,
                                          const QWidget *context)
{
    if (refusedWhilePaying())
        return QtFuture::makeReadyFuture(false);
    if (_selectedProducts.isEmpty()) {
        restore(invoice, closePopUp);
        return QtFuture::makeReadyFuture(true);
    }
    if (!_prompts.confirm)
        return QtFuture::makeReadyFuture(false);
    return _prompts.confirm(QStringLiteral("ensure_show"), LocaleEx::tr(QStringLiteral("ensure_show_msg")))
        .then(futureAnchor(),
              [this, self = QPointer<InvoiceCubit>(this), invoice, closePopUp, context](bool yes) {
                  if (!self || !yes)
                      return QtFuture::makeReadyFuture(false);
                  // The restore goes on even when parking the current cart was refused.
                  return suspendInvoice(context, true).then(futureAnchor(), [this, self, invoice, closePopUp](bool) {
                      if (!self)
                          return false;
                      restore(invoice, closePopUp);
                      return true;
                  });
              })
        .unwrap()
        .onFailed(futureAnchor(), [] { return false; });
}

void InvoiceCubit::restore(const PendingInvoice &invoice, const std::function<void()> &closePopUp)
{
    if (invoice.customer && invoice.customer->id) {
        for (const Customer &customer : std::as_const(_customers))
            if (customer.id == invoice.customer->id)
                takeCustomer(customer); // the last match wins
    }
    // Only the lines present in both lists: a stored cart whose lists
    // disagree never leaves the four cart lists out of step.
    const qsizetype lines = std::min(invoice.products.size(), invoice.counters.size());
    clearLines();
    _served = ServedOrder{invoice.tableId, invoice.orderId};
    _selectedProducts = invoice.products.mid(0, lines);
    _counters = invoice.counters.mid(0, lines);
    for (qsizetype i = 0; i < lines; ++i) {
        _priceControllers.append(fieldWith(Money::text2(_selectedProducts[i].price())));
        _counterControllers.append(fieldWith(PriceFormatter::format(_counters[i])));
    }
    emitState(QStringLiteral("SelectPending"));
    getTotal();
    if (closePopUp)
        closePopUp();
    // Exactly the stored entry that came back; an order that was never
    // stored removes nothing.
    try {
        InvoiceRepository().removePendingInvoice(invoice);
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the restored cart could not be taken out of the parked carts:" << e.what();
    }
    toast(QStringLiteral("invoiceRestored"));
}
