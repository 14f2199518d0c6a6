#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/model/customer.h"
#include "core/model/product.h"

struct Init;
struct Invoice;
struct Order;

// A parked cart: suspended from the sales screen, or made from a table's
// order or a menu order. Kept in the list "pending_invoice".
struct PendingInvoice
{
    // Made, copied and destroyed out of line: with this many members each
    // of these is large, and inline they were compiled again in every unit.
    PendingInvoice();
    PendingInvoice(const PendingInvoice &);
    PendingInvoice(PendingInvoice &&) noexcept;
    PendingInvoice &operator=(const PendingInvoice &);
    PendingInvoice &operator=(PendingInvoice &&) noexcept;
    ~PendingInvoice();

    std::optional<Customer> customer; // required for the conversions
    std::optional<qint64> tableId;
    std::optional<qint64> orderId;
    Json total; // as the cart showed it (text) or the order's number; kept as received
    QList<Product> products;
    QList<double> counters; // quantity of each line, in the order of products
    std::optional<QString> date;
    std::optional<bool> status;
    std::optional<QString> invoiceNo; // empty for a cart suspended from the sales screen
    // The stored customer's discount was outside 0..100 (an older version's
    // file, or a damaged one): it is read as none, so nothing is priced with
    // it, and the cashier is to be told. Never written.
    bool customerDiscountDropped = false;

    // Throws DataFormatError for an entry without a customer map, a counter
    // that is not a number or not a line's count (above 0, at most a
    // million), or a key of another kind. The customer's
    // figures beyond what a till takes are dropped (dropCustomerFiguresBeyondBounds).
    static PendingInvoice fromJson(const Json &j);
    // Reads the customer's discount outside 0..100, and points, credit limit
    // or amount owed beyond what a till takes, as none (the discount says so
    // in customerDiscountDropped): the rest of the cart is kept, and nothing
    // is priced or paid with them. Done for every stored cart and order.
    void dropCustomerFiguresBeyondBounds();
    Json toJson() const;

    // The sale form, as it is printed and reported to the back office,
    // priced under the store's start-up data (its offers and e-invoicing
    // rounding) and booked to the cashier's open shift.
    // Throws DataFormatError when the cart has no customer.
    Invoice toInv(const std::optional<Init> &init, std::optional<qint64> shiftId) const;
    // The order the cart leaves on its table. Throws like toInv.
    Order toOrder(const std::optional<Init> &init) const;

    // Equal by invoice number only (carts suspended from the sales screen all
    // share the empty number; use sameEntry to tell stored carts apart).
    bool operator==(const PendingInvoice &other) const { return invoiceNo == other.invoiceNo; }
    // Every written field equal: the very cart, as stored.
    bool sameEntry(const PendingInvoice &other) const { return toJson() == other.toJson(); }
};

inline size_t qHash(const PendingInvoice &p, size_t seed = 0)
{
    return ::qHash(p.invoiceNo.value_or(QString()), seed);
}
