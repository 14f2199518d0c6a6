#pragma once

#include <QFuture>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "core/model/json_reader.h"
#include "core/model/tailoring/size.h"

class ProductCatalogue;
class QWidget;
struct Init;
struct Order;
struct Product;

// Sounds and notices of the cart. The app shell plays and shows them; the
// default does nothing (a cart without screens).
class CartFeedback
{
public:
    virtual ~CartFeedback() = default;
    // Plays a short asset ("audio/add_to_cart.mp3", ...) when sounds are on.
    virtual void sound(const QString &asset) { Q_UNUSED(asset) }
    // A short notice with a translation key ("exceededProductsCount", ...).
    virtual void toast(const QString &key) { Q_UNUSED(key) }
    // The no-access warning (the cashier lacks the right).
    virtual void noAccess() {}
    // The selected customer's notes dialog.
    virtual void customerNotes() {}
    // The notes of a customer just chosen, shown beside the work: they open
    // by themselves while the cashier goes on (to "Pay"), so they take no click.
    virtual void chosenCustomerNotes() { customerNotes(); }
    // The network-error screen, pushed as a page over the context's window
    // (the machine is offline and the cart has no customers to work with).
    virtual void showNetworkError(const QWidget *context) { Q_UNUSED(context) }
    // The error dialog over the context's window: a locale key
    // ("thereWasAnError") or a failure's text shown as it is.
    virtual void errorDialog(const QWidget *context, const QString &error)
    {
        Q_UNUSED(context)
        Q_UNUSED(error)
    }
};

// The cart's pop-ups. Each completes with nothing when it is dismissed; a
// pop-up that is not provided counts as dismissed.
struct CartPrompts
{
    // Options of a product. With lineProduct (an existing line being edited)
    // the pop-up starts from that line's choices. The result carries the
    // chosen options and, as its custom price, the price with the options.
    std::function<QFuture<std::optional<Product>>(const Product &product, const std::optional<Product> &lineProduct)>
        chooseOptions;
    // The customer's measurement set for a made-to-measure product.
    std::function<QFuture<std::optional<Size>>()> customerSizes;
    // A unit price for a product whose price is 0.
    std::function<QFuture<std::optional<double>>()> addPrice;
    // A yes/cancel question: a title key and the text shown (translated).
    // True only for "yes".
    std::function<QFuture<bool>(const QString &titleKey, const QString &text)> confirm;
};

// What the cart reads of its neighbours, at the moment of use.
struct CartContext
{
    // The store's start-up data; null while none is loaded. Unset: the
    // session's start-up data.
    std::function<const Init *()> startupData;
    // Every catalogue product loaded so far, in arrival order; null when none.
    std::function<const ProductCatalogue *()> catalogue;
    // Brings the tables view back and frees the selected table locally.
    std::function<void()> releaseTable;
    // The catalogue product whose barcode is exactly this text (the last of
    // its barcode), or null; an indexed look-up, so a scan never walks the
    // catalogue. Unset: scans use `catalogue`'s barcode index.
    std::function<const Product *(const QString &barcode)> findByBarcode;
    // Keeps `work` for when the catalogue being read from the local store
    // is in and says true; false (nothing kept) when none is being read.
    // Unset: nothing waits.
    std::function<bool(std::function<void()> work)> deferUntilLoaded;
    // The selected restaurant table and its current order; none without one.
    std::function<std::optional<qint64>()> tableId;
    std::function<std::optional<qint64>()> orderId;
    // Leaves a parked cart's order on the selected table (which stays
    // occupied). Unset: nothing to update.
    std::function<QFuture<void>(const Order &order)> parkOnTable;
};

// Asset names of the cart's sounds.
namespace CartSounds {
inline const QString addToCart = QStringLiteral("audio/add_to_cart.mp3");
inline const QString addToCartFailed = QStringLiteral("audio/add_to_cart_failed.mp3");
inline const QString clearCart = QStringLiteral("audio/clear_cart.mp3");
} // namespace CartSounds
