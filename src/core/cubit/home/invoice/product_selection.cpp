/*
 * Takes one product from a tap or scan to a cart line. Control runs from start through askOptions,
 * askSize and countOrAskPrice to addLine, and a step with nothing to ask passes straight on. The
 * steps share one Run, kept alive by the closures waiting on a pop-up, and its promise is finished
 * wherever the path ends, whether or not something was added. So a finished future does not tell
 * the caller that a line exists.
 */
#include "core/cubit/home/invoice/product_selection.h"

#include <QCoreApplication>
#include <QPromise>

#include "base/future_anchor.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/pricing/input_bounds.h"
#include "core/pricing/money.h"

// One selection in progress: a copy of the product that the pop-ups complete.
struct ProductSelection::Run
{
    Product copy;
    bool scaleProd = false;
    // True only for a scale product that arrived with its own price; countOrAskPrice then also
    // compares prices before merging lines.
    bool fromPriceLabel = false;
    // Where a new line should go; empty means at the end. It plays no part when an equal line is
    // counted up.
    std::optional<qsizetype> specificIdx;
    QPromise<void> done;
};

QFuture<void> ProductSelection::start(const std::optional<Product> &product, bool scaleProd,
                                      std::optional<qsizetype> specificIdx)
{
    if (!product)
        return QtFuture::makeReadyFuture();
    if (product->partlyRead) {
        // Its taxes and the rest of its record are not known: never priced without them.
        _host.sound(CartSounds::addToCartFailed);
        _host.toast(QStringLiteral("productUnreadable"));
        return QtFuture::makeReadyFuture();
    }

    // Shared, because the pop-up replies run after start has returned.
    auto run = std::make_shared<Run>();
    run->copy = product->copyWith(); // the caller's product is never changed
    run->scaleProd = scaleProd;
    run->fromPriceLabel = scaleProd && product->customPrice.has_value();
    run->specificIdx = specificIdx;
    run->done.start();
    QFuture<void> future = run->done.future();

    // Checked before any pop-up opens, so the cashier is not asked about a product that will be
    // refused.
    if (run->copy.availableCount < 1 && _host.stockRuleRefuses()) {
        _host.sound(CartSounds::addToCartFailed);
        _host.toast(QStringLiteral("exceededProductsCount"));
        run->done.finish();
        return future;
    }
    // A zero price stays silent here: countOrAskPrice may still have to ask for one, and the
    // cashier may cancel.
    if (!Money::of(run->copy.price(_cart.priceList())).isZero())
        _host.sound(CartSounds::addToCart);
    askOptions(run);
    return future;
}

void ProductSelection::askOptions(const std::shared_ptr<Run> &run)
{
    if (run->copy.extras.isEmpty())
        return askSize(run);
    if (!_host.prompts().chooseOptions)
        return run->done.finish();
    _host.prompts().chooseOptions(run->copy, std::nullopt)
        .then(futureAnchor(), whileAlive(&_cart, [this, run](const std::optional<Product> &chosen) {
            // No answer means the pop-up was dismissed, which ends the selection without touching
            // the cart.
            if (!chosen)
                return run->done.finish();
            // The answer replaces the whole copy, so later steps see the product as the pop-up
            // returned it. The scale flags live in Run and survive this.
            run->copy = *chosen;
            askSize(run);
        }))
        // Also the cart gone meanwhile: the selection ends.
        .onFailed(futureAnchor(), [run] { run->done.finish(); });
}

void ProductSelection::askSize(const std::shared_ptr<Run> &run)
{
    // Only made-to-measure products need a customer's measurements.
    if (run->copy.typeId != Product::madeToMeasureType)
        return countOrAskPrice(run);
    if (!_host.prompts().customerSizes)
        return run->done.finish();
    _host.prompts().customerSizes()
        .then(futureAnchor(), whileAlive(&_cart, [this, run](const std::optional<Size> &size) {
            if (!size)
                return run->done.finish();
            // Set before the cart is searched, so the comparison there sees the complete copy.
            run->copy.size = *size;
            countOrAskPrice(run);
        }))
        .onFailed(futureAnchor(), [run] { run->done.finish(); });
}

void ProductSelection::countOrAskPrice(const std::shared_ptr<Run> &run)
{
    // Looked up only now: while the pop-ups were open the cart may have changed.
    const double copyPrice = run->copy.price(_cart.priceList());
    // The first matching line is counted up and the search stops, so no second line is added.
    for (qsizetype i = 0; i < _cart.selectedProducts().size(); ++i) {
        if (!(_cart.selectedProducts()[i] == run->copy))
            continue;
        // Two price labels of the same item are one line only at the same price.
        if (run->fromPriceLabel && Money::of(_cart.selectedProducts()[i].price(_cart.priceList())) != Money::of(copyPrice))
            continue;
        std::optional<double> amount;
        // A scale product adds its own quantity: a line at 2 with a copy of 0.5 becomes 2.5, and a
        // copy of 0 counts as one, giving 3. For other products the amount stays empty and
        // increaseCounter decides the step.
        if (run->scaleProd)
            amount = _cart.counters()[i] + run->copy.count + (run->copy.count == 0 ? 1 : 0);
        _cart.increaseCounter(i, amount);
        return run->done.finish();
    }

    if (!Money::of(copyPrice).isZero())
        return addLine(run);
    if (!_host.prompts().addPrice)
        return run->done.finish();
    _host.prompts().addPrice()
        .then(futureAnchor(), whileAlive(&_cart, [this, run](std::optional<double> price) {
            // The bound is tested before the price is converted to Money below.
            if (price && !InputBounds::amount(*price)) {
                _host.toast(QStringLiteral("amountTooLarge"));
                return run->done.finish();
            }
            // Compared as Money, so a price that comes to zero there is turned down like a
            // cancelled pop-up.
            if (!price || Money::of(*price) <= Money())
                return run->done.finish();
            run->copy.oPrice = *price;
            run->copy.customPrice = *price;
            addLine(run);
        }))
        .onFailed(futureAnchor(), [run] { run->done.finish(); });
}

void ProductSelection::addLine(const std::shared_ptr<Run> &run)
{
    // A selection that was waiting on a pop-up when the cart was put to
    // payment adds nothing.
    if (_host.refusedWhilePaying()) {
        run->done.finish();
        return;
    }
    // Only a scale product brings its own quantity: 0.35 starts the line at 0.35, while 0, or a
    // product not from the scale, starts at 1.
    double start = 1;
    if (run->scaleProd && run->copy.count != 0)
        start = run->copy.count;
    run->copy.count = start;

    qsizetype at = _cart.selectedProducts().size();
    // The cart may have shrunk while a pop-up was open, so the index is clamped: 7 in a cart of 3
    // lines becomes 3, the end.
    if (run->specificIdx)
        at = std::clamp<qsizetype>(*run->specificIdx, 0, _cart.selectedProducts().size());
    _host.insertLine(at, run->copy, start);

    // The total is worked out after the insertion and before the announcement, so listeners find
    // it up to date.
    _cart.getTotal();
    _host.announce(QStringLiteral("SelectProduct"));
    run->done.finish();
}

