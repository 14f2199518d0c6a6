/*
 * Holds the cart: its lines, their text fields, the totals and the order being served. Products,
 * counts, price fields and count fields are parallel lists that must stay in step by index, and
 * the display feed's kept lines follow them. An edit first asks whether a payment holds the cart,
 * then checks the index, changes the lists and calls getTotal, which prices the lines, refreshes
 * the texts and sends the cart to the customer display. Customers, product selection and parking
 * are handled by parts that this class calls and that reach back into it.
 */
#include "core/helpers/failure_message.h"
#include "core/repository/refused_reply_error.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/cart_display_feed.h"
#include "core/cubit/home/invoice/cart_customers.h"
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

#include "core/pricing/cart_pricing.h"
#include "core/pricing/input_bounds.h"
#include "core/pricing/money.h"
#include "core/pricing/price_formatter.h"
#include "core/pricing/scale_barcode.h"
#include "core/pricing/tax_calculator.h"
#include "core/model/customer_pov_model.h"
#include "core/network/api_exception.h"
#include "core/network/my_connectivity.h"
#include "core/repository/local_store.h"
#include "core/repository/invoice_repository.h"
#include "core/model/tables/order.h"
#include "core/utils/app_localizations.h"
#include "base/future_anchor.h"
#include "base/log.h"
#include "core/utils/multi_window_service.h"

namespace {

// Counts are compared in thousandths (weights carry three decimals), so a
// count built as 0.75 + 0.25 is exactly one.
qint64 thousandths(double count)
{
    // A count of 0.0004 becomes 0 here, so increaseCounter treats it as no count.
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

} // namespace

// The display feed keeps a pointer to the session's store, so the session has to outlive the cart.
// The texts start at 0.00 so they can be read before the first getTotal.
InvoiceCubit::InvoiceCubit(Session &session, QObject *parent)
    : Cubit(QStringLiteral("InvoiceCubit"), QStringLiteral("InvoiceInitial"), parent)
    , _session(session)
    , _display(session.store())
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

const Init *InvoiceCubit::startupData() const
{
    // A callback set in the context decides alone, even when it returns null; the session's data
    // is then not tried. The pointer returned below points into the session, so use it at once and
    // do not keep it.
    if (_context.startupData)
        return _context.startupData();
    const std::optional<Init> &current = _session.init();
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
    // Edits ask this before they change anything. It gives the sound and the message itself, so a
    // caller just returns, and asking twice for one action would tell the cashier twice.
    if (!heldForPayment())
        return false;
    sound(CartSounds::addToCartFailed);
    toast(QStringLiteral("closePaymentFirst"));
    return true;
}

void CartHost::sound(const QString &asset) const
{
    if (CartFeedback *f = feedback())
        f->sound(asset);
}

void CartHost::toast(const QString &key) const
{
    if (CartFeedback *f = feedback())
        f->toast(key);
}

void CartHost::errorDialog(const QWidget *context, const QString &error) const
{
    if (CartFeedback *f = feedback())
        f->errorDialog(context, error);
}

// ---- customer (CartCustomers) ----

QFuture<void> InvoiceCubit::init(const QWidget *context, bool offline, bool same)
{
    return _customers.init(context, offline, same);
}

QFuture<void> InvoiceCubit::getCustomers(const QWidget *context)
{
    return _customers.load(context);
}

Customer InvoiceCubit::selectCustomer(const std::optional<Customer> &customer, bool withNotes)
{
    // The caller gets the customer who stays selected, not the one asked for.
    if (refusedWhilePaying())
        return _customers.selected();
    return _customers.select(customer, withNotes);
}

// ---- selection (ProductSelection) ----

QFuture<void> InvoiceCubit::selectProduct(const std::optional<Product> &product, bool scaleProd,
                                          std::optional<qsizetype> specificIdx)
{
    if (refusedWhilePaying())
        return QtFuture::makeReadyFuture();
    return _selection.start(product, scaleProd, specificIdx);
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
        // The deleter runs when the last copy of finisher goes, even though the pointer is null.
        // If the waiting scan is dropped without running, or the cart is gone by then, the
        // returned future still ends instead of leaving its caller waiting.
        const std::shared_ptr<void> finisher(nullptr, [promise](void *) {
            if (!promise->future().isFinished())
                promise->finish();
        });
        // The cart can be destroyed while the catalogue loads. The delayed call goes through
        // scanBarcode from the top, so a payment begun meanwhile still refuses the scan.
        const QPointer<InvoiceCubit> self(this);
        if (_context.deferUntilLoaded([self, text, finisher, promise] {
                if (self)
                    self->scanBarcode(text).then([promise, finisher] { promise->finish(); });
            }))
            return promise->future();
        // Nothing was deferred, so the promise is closed unused and the scan goes on now.
        promise->finish();
    }
    std::optional<ScaleSettings> scale;
    if (const Init *init = startupData(); init && init->store && init->store->posSettings)
        scale = init->store->posSettings->scaleSettings;
    std::optional<Product> product;
    // The context's own search goes before the catalogue. With neither at hand the product stays
    // empty and the scan is reported as not found.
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
    // The index must have been checked by the caller. The count is kept unrounded and only its
    // field is formatted; the totals stay as they were until getTotal runs.
    _counters[index] = count;
    _counterControllers[index] = CartTextField::atEnd(PriceFormatter::format(count));
}

void InvoiceCubit::showLineAmount(qsizetype index)
{
    // A line sold by amount shows what its count costs instead of its unit price.
    if (_selectedProducts[index].typeId == Product::soldByAmountType)
        _priceControllers[index] = CartTextField::atEnd(Money::text2(_selectedProducts[index].price(priceList()) * _counters[index]));
}

void InvoiceCubit::increaseCounter(qsizetype index, std::optional<double> amount)
{
    if (refusedWhilePaying())
        return;
    if (!validIndex(index))
        return;
    const double stock = double(_selectedProducts[index].availableCount);
    // Without an amount the count grows by one; with one it is replaced. At a stock of 5 with the
    // stock rule refusing, one more on a count of 5 is turned down, while a given 5 is accepted
    // and a given 6 is not.
    if (!amount) {
        if (_counters[index] >= stock && stockRuleRefuses())
            toast(QStringLiteral("exceededProductsCount"));
        else
            setCount(index, _counters[index] + 1);
    } else if (std::isfinite(*amount) && *amount > InputBounds::maxCount) {
        // More than a till counts: the field shows the line's count again.
        toast(QStringLiteral("countTooLarge"));
        setCount(index, _counters[index]);
    } else if (!std::isfinite(*amount) || *amount <= 0 || thousandths(*amount) <= 0) {
        // A count of zero or below is no count: the field shows the line's count again.
        setCount(index, _counters[index]);
    } else if (*amount > stock && stockRuleRefuses()) {
        toast(QStringLiteral("exceededProductsCount"));
        setCount(index, _counters[index]);
    } else {
        setCount(index, *amount);
    }
    // The order matters: getTotal puts the unit price into the price fields, and showLineAmount
    // then replaces it on a line sold by amount. At a unit price of 2.5 and a count of 4 that line
    // shows 10.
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
        // deleteProduct takes the new total and emits its own state, so this branch does neither.
        deleteProduct(index);
    } else {
        // A count of 1.5 is 1500 thousandths and drops to 0.5; the next decrease then removes the
        // line.
        setCount(index, _counters[index] - 1);
        getTotal();
        showLineAmount(index);
    }
    emitState(QStringLiteral("DecreaseCounter"));
}

void InvoiceCubit::removeLine(qsizetype index)
{
    // The index must be valid here. The lists are shortened together, since one left out would
    // pair later products with another line's count or texts.
    _selectedProducts.removeAt(index);
    _counters.removeAt(index);
    _priceControllers.removeAt(index);
    _counterControllers.removeAt(index);
    // getTotal fills _linePricing, so after an insert it can be shorter than the cart until the
    // next total.
    if (index < _linePricing.size())
        _linePricing.removeAt(index);
    _display.removeLine(index);
    if (_selectedProducts.isEmpty())
        _served = {}; // an emptied cart serves no order any more
}

void InvoiceCubit::insertLine(qsizetype at, const Product &product, double count)
{
    // `at` may equal the number of lines, which appends. The new line has no pricing until the
    // caller runs getTotal.
    _priceControllers.insert(at, CartTextField::atEnd(Money::text2(product.price(priceList()))));
    _counterControllers.insert(at, CartTextField::atEnd(PriceFormatter::format(count)));
    _selectedProducts.insert(at, product);
    _display.insertLine(at);
    _counters.insert(at, count);
}

void InvoiceCubit::replaceLines(const QList<Product> &products, const QList<double> &counters,
                                std::optional<qint64> tableId, std::optional<qint64> orderId)
{
    // clearLines also forgets the served order, so the new one is set after it. The lists passed
    // in must not be the cart's own, which are emptied here before the copy, and there must be a
    // count for each product.
    clearLines();
    _served = ServedOrder{tableId, orderId};
    _selectedProducts = products;
    _counters = counters;
    for (qsizetype i = 0; i < _selectedProducts.size(); ++i) {
        _priceControllers.append(CartTextField::atEnd(Money::text2(_selectedProducts[i].price(priceList()))));
        _counterControllers.append(CartTextField::atEnd(PriceFormatter::format(_counters[i])));
    }
}

void InvoiceCubit::clearLines()
{
    // Besides the four lists this drops the pricing and the display's kept lines, which would
    // otherwise be matched by position to the next cart. The total texts keep their old figures
    // until getTotal.
    _served = {};
    _selectedProducts = {};
    _counters = {};
    _priceControllers = {};
    _counterControllers = {};
    _linePricing = {};
    _display.clear();
}

void InvoiceCubit::invalidateLineMessage(qsizetype index)
{
    _display.invalidate(index);
}

QVariantMap InvoiceCubit::deleteProduct(qsizetype index)
{
    if (refusedWhilePaying())
        return {};
    if (!validIndex(index))
        return {};
    sound(CartSounds::clearCart);
    // Read before the line goes, because the caller gets it back together with the index. An empty
    // map means that nothing was deleted.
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
    const double unitPrice = _selectedProducts[index].price(priceList());
    // No count can be bought at a price of 0, and no amount below a halala buys one.
    if (Money::of(unitPrice) <= Money() || Money::of(amount) <= Money()) {
        sound(CartSounds::addToCartFailed);
        resetPrice(index);
        return false;
    }
    // The money decides the count: 50 at a unit price of 2.5 gives 20. The check above keeps the
    // divisor from being 0.
    setCount(index, amount / unitPrice);
    _priceControllers[index] = CartTextField::atEnd(Money::text2(amount));
    getTotal();
    emitState(QStringLiteral("SetGASCount"));
    return true;
}

void InvoiceCubit::resetPrice(std::optional<qsizetype> index)
{
    // The text is written again from the line's own price, which is how a refused entry disappears
    // from its field. An index out of range changes no field, but the state is still emitted.
    if (index) {
        if (validIndex(*index))
            _priceControllers[*index] = CartTextField::atEnd(Money::text2(_selectedProducts[*index].price(priceList())));
    } else {
        for (qsizetype i = 0; i < _selectedProducts.size(); ++i)
            _priceControllers[i] = CartTextField::atEnd(Money::text2(_selectedProducts[i].price(priceList())));
    }
    emitState(QStringLiteral("ResetPrice"));
}

QFuture<void> InvoiceCubit::editProdOptions(qsizetype index)
{
    if (refusedWhilePaying())
        return QtFuture::makeReadyFuture();
    if (!validIndex(index))
        return QtFuture::makeReadyFuture();
    // The options are chosen on the catalogue's record, with a copy of the cart's line as the
    // starting point. Without a catalogue, a matching id or a prompt the line stays as it is.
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
    // Copied because `line` refers into the cart's list, which may have changed by the time the
    // prompt is answered.
    const std::optional<qint64> lineId = line.id;
    _prompts.chooseOptions(*source, line.copyWith())
        .then(futureAnchor(), whileAlive(this, [this, done, index, lineId](const std::optional<Product> &chosen) {
            // The cart may have changed meanwhile: write back only onto the same product.
            if (chosen && validIndex(index) && _selectedProducts[index].id == lineId) {
                Product updated = *chosen;
                // The chosen product brings its own count field, so the line's is carried over.
                // The count being sold is in _counters and is not touched.
                updated.count = _selectedProducts[index].count;
                _selectedProducts[index] = updated;
                // New options can leave count and price equal, and the display would then go on
                // showing the old text of the line.
                invalidateLineMessage(index);
                getTotal();
                emitState(QStringLiteral("EditProductOptions"));
            }
            // Reached also when nothing was chosen or the line is no longer the same product. The
            // failure handler below finishes the promise too, so the caller sees an ended future
            // and no exception.
            done->finish();
        }))
        .onFailed(futureAnchor(), [done] { done->finish(); });
    return done->future();
}

InvoiceCubit::PriceEdit InvoiceCubit::submitPrice(qsizetype index, const QString &text)
{
    if (refusedWhilePaying()) {
        // The typed text is still in the field, so a refusal has to put the line's price back; the
        // refusals further down do the same.
        resetPrice(index);
        return PriceEdit::refused;
    }
    if (!validIndex(index))
        return PriceEdit::refused;
    const Product &line = _selectedProducts[index];
    const bool soldByAmount = line.typeId == Product::soldByAmountType;
    const UserSettings rights = userSettings();

    // A line sold by amount needs no right to change prices: the number typed there sets how much
    // is sold and leaves the unit price alone.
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
    if (Money::of(*typed) < Money()) {
        resetPrice(index);
        sound(CartSounds::addToCartFailed);
        return PriceEdit::refused;
    }
    if (!InputBounds::amount(*typed)) {
        resetPrice(index);
        toast(QStringLiteral("amountTooLarge"));
        sound(CartSounds::addToCartFailed);
        return PriceEdit::refused;
    }
    // Such a line leaves here, before the cost check, because its number is a sum of money and not
    // a unit price. An amount of 0 is refused inside setGASCount.
    if (soldByAmount)
        return setGASCount(index, *typed) ? PriceEdit::amountSet : PriceEdit::refused;
    // A price equal to the cost is refused as well: at a cost of 10, typing 10 needs the right and
    // 11 does not. A product without a readable cost counts as 0, so there only a price of 0 is
    // stopped.
    if (Money::of(*typed) <= Money::of(costOf(line)) && !rights.sealBelowCost) {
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
    // The table is released and the customer reset before the check for an empty cart, so both
    // happen even when there are no lines to clear.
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
    // The lines go first, so the customer change meets an empty cart. Unlike clearProducts this
    // plays no clearing sound and releases no table; parking calls it once the parked cart is
    // stored.
    clearLines();
    selectCustomer(std::nullopt, false);
    emitState(QStringLiteral("DeleteData"));
    getTotal();
}

void InvoiceCubit::initializeController(const QString &text)
{
    // The selection runs from 0 to the text's length, which marks the whole text.
    _selectAll = CartTextField{text, 0, text.size()};
    emitState(QStringLiteral("SelectAllText"));
}

void InvoiceCubit::refreshFocus()
{
    emitState(QStringLiteral("RefreshFocus"));
}

// ---- pricing ----

CartPricing InvoiceCubit::pricingRules() const
{
    // Built anew for each total, so a change of customer or start-up data counts from the next
    // getTotal on. Without start-up data there are no offers and phase2 is false.
    CartPricing rules;
    const Init *init = startupData();
    if (init && init->offersStore)
        rules.offers = *init->offersStore;
    rules.phase2 = init && init->zatcaPhase2;
    rules.customer = _customers.selected();
    return rules;
}

void InvoiceCubit::getTotal()
{
    CartTotals totals;
    // The lines are priced together, from lists that must be equally long. Any change to lines or
    // counts has to end here, or the totals, the texts and the display go on showing the cart as
    // it was.
    _linePricing = pricingRules().price(_selectedProducts, _counters);
    for (qsizetype i = 0; i < _selectedProducts.size(); ++i)
        _priceControllers[i] = CartTextField::atEnd(Money::text2(_selectedProducts[i].price(priceList())));
    for (const LinePricing &line : std::as_const(_linePricing))
        totals.add(line);
    _totals = totals;
    _subTotal = totals.subTotal.text();
    _discount = totals.discount.text();
    _tax = totals.tax.text();
    _total = totals.total.text();
    emitState(QStringLiteral("GetTotal"));
    // Sent last, because displayTotal reads the texts set just above.
    sendToDisplay();
}

Total InvoiceCubit::displayTotal() const
{
    // Counts are added whatever they measure: 2 pieces and a weight of 0.75 give 2.75. The fields
    // of Total below are filled by position, so their order must follow its declaration.
    double count = 0;
    for (const double c : _counters)
        count += c;
    return Total{_total, _subTotal, _discount, PriceFormatter::format(count), _tax};
}

CustomerPOVModel InvoiceCubit::customerDisplayModel() const
{
    // Takes the same inputs as sendToDisplay but sends nothing and leaves the kept line texts
    // alone.
    return _display.model(_selectedProducts, _counters, displayTotal());
}

void InvoiceCubit::sendToDisplay()
{
    _display.send(_selectedProducts, _counters, displayTotal());
}

// ---- parked carts (CartParking) ----

QFuture<bool> InvoiceCubit::suspendInvoice(const QWidget *context, bool skipEnsure)
{
    // CartParking asks refusedWhilePaying itself; asking here as well would give the cashier the
    // sound and the message twice. The same holds for selectPending.
    return _parking.suspend(context, skipEnsure);
}

QFuture<bool> InvoiceCubit::selectPending(const PendingInvoice &invoice, std::function<void()> closePopUp,
                                          const QWidget *context)
{
    return _parking.select(invoice, std::move(closePopUp), context);
}
