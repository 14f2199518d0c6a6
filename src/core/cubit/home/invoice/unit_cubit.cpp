#include "core/cubit/home/invoice/unit_cubit.h"

#include <QPointer>
#include <QPromise>
#include <memory>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "base/log.h"
#include "base/future_anchor.h"

namespace {
// The last line of the cart equal to the product, skipping one position.
std::optional<qsizetype> lastLineOf(const InvoiceCubit &cart, const Product &product, qsizetype skip = -1)
{
    const QList<Product> &lines = cart.selectedProducts();
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (i != skip && lines[i] == product)
            return i;
    }
    return std::nullopt;
}
} // namespace

UnitCubit::UnitCubit(QObject *parent) : Cubit(QStringLiteral("UnitCubit"), QStringLiteral("UnitInitial"), parent) {}

void UnitCubit::init(const std::optional<Product> &product, const std::optional<Product> &productWithOptions,
                     const std::optional<QList<Product>> &products, const QString &priceList)
{
    if (products) {
        _selectedUnit = 0;
        _products = *products;
    }
    if (product) {
        _priceList = priceList;
        _product = product->copyWith();
        if (productWithOptions) {
            _extras = productWithOptions->copyWith().extras;
            _price = productWithOptions->price(priceList);
        } else {
            _extras.clear();
            for (const Extras &group : product->extras)
                _extras.append(group.copyWith(QList<SupOptions>{}));
            _price = product->price(priceList);
        }
    }
    emitState(QStringLiteral("Init"));
}

void UnitCubit::logGroups() const
{
    for (const Extras &group : _extras)
        qCDebug(lcState) << "option group" << QString::fromStdString(group.toJson().dump());
}

void UnitCubit::chooseRadioOption(qsizetype groupIndex, const SupOptions &option)
{
    if (!validGroup(groupIndex))
        return;
    logGroups();
    _extras[groupIndex].supOptions = {option};
    updatePrice();
}

void UnitCubit::chooseCheckBoxOption(qsizetype groupIndex, const QList<SupOptions> &options)
{
    if (!validGroup(groupIndex))
        return;
    _extras[groupIndex].supOptions = options;
    updatePrice();
}

void UnitCubit::addAdditionalText(qsizetype groupIndex, const QString &text)
{
    if (!validGroup(groupIndex))
        return;
    // An emptied field is no note: the line stays equal to one without a note.
    if (text.isEmpty()) {
        _extras[groupIndex].supOptions.clear();
        return;
    }
    SupOptions note;
    note.arText = text;
    _extras[groupIndex].supOptions = {note};
}

void UnitCubit::updatePrice()
{
    // Always from the catalogue price: an edited line's own price holds
    // its old options already.
    _price = _product.price(_priceList) + optionsPriceEffect(_extras);
    emitState(QStringLiteral("ChangePrice"));
}

Product UnitCubit::configuredProduct() const
{
    ProductChanges changes;
    changes.customPrice = _price;
    changes.extras = _extras;
    return _product.copyWith(changes);
}

QFuture<void> UnitCubit::selectUnit(qsizetype index, InvoiceCubit *cart)
{
    if (_products.isEmpty() || !cart)
        return QtFuture::makeReadyFuture();
    if (index < 0 || index >= _products.size())
        index = 0;
    const std::optional<qsizetype> old = lastLineOf(*cart, _products.value(_selectedUnit));
    if (index == _selectedUnit || !old) {
        // The line already has this unit, or it is no longer in the cart.
        _selectedUnit = index;
        emitState(QStringLiteral("SelectUnit"));
        return QtFuture::makeReadyFuture();
    }

    const Product oldProduct = cart->selectedProducts()[*old];
    const double count = cart->counters()[*old];
    const Product chosen = _products[index];
    const QList<double> countsBefore = cart->counters();
    const qsizetype at = *old;

    auto done = std::make_shared<QPromise<void>>();
    done->start();
    const QPointer<InvoiceCubit> cartGuard(cart);
    // One selection with every rule of the cart (stock, options, price);
    // the count is carried over afterwards, fractions included.
    cart->selectProduct(chosen, false, *old)
        .then(futureAnchor(), whileAlive(this, [this, done, cartGuard, oldProduct, count, chosen, countsBefore, at, index] {
            InvoiceCubit *cart = cartGuard.data();
            const auto finish = [this, done, index](bool changed) {
                if (changed)
                    _selectedUnit = index;
                emitState(QStringLiteral("SelectUnit"));
                done->finish();
            };
            if (!cart)
                return finish(false);
            // Where the new unit went: a new line at the old one's place, or
            // one more on a line of the same unit (with the same options).
            const QList<Product> &lines = cart->selectedProducts();
            std::optional<qsizetype> added;
            double keep = 0; // what that line held before
            if (lines.size() == countsBefore.size() + 1) {
                if (at < lines.size() && lines[at].id == chosen.id)
                    added = at;
            } else if (lines.size() == countsBefore.size()) {
                for (qsizetype i = 0; i < lines.size(); ++i) {
                    if (lines[i].id == chosen.id && cart->counters()[i] > countsBefore[i]) {
                        added = i;
                        keep = countsBefore[i];
                    }
                }
            }
            if (!added)
                return finish(false); // refused or dismissed: the old line stays
            const std::optional<qsizetype> oldNow = lastLineOf(*cart, oldProduct, *added);
            if (oldNow) {
                cart->deleteProduct(*oldNow);
                if (*oldNow < *added)
                    --*added;
            }
            cart->increaseCounter(*added, keep + count);
            finish(true);
        }))
        .onFailed(futureAnchor(), whileAlive(this, [done] { done->finish(); }));
    return done->future();
}
