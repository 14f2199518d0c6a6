#pragma once

#include <QHash>
#include <QList>
#include <functional>
#include <QString>
#include <QVariantMap>
#include <any>
#include <memory>
#include <optional>

#include "core/cubit/cubit.h"
#include "core/cubit/home/invoice/cart_customers.h"
#include "core/cubit/home/invoice/cart_display_feed.h"
#include "core/cubit/home/invoice/cart_host.h"
#include "core/cubit/home/invoice/cart_parking.h"
#include "core/cubit/home/invoice/invoice_cubit_hooks.h"
#include "core/cubit/home/invoice/product_selection.h"
#include "core/pricing/cart_pricing.h"
#include "core/pricing/line_pricing.h"
#include "core/helpers/scale_product.h"
#include "core/model/customer.h"
#include "core/model/customer_pov_model.h"
#include "core/model/init/init.h"
#include "core/model/invoice/pending_invoice.h"
#include "core/model/product.h"
#include "core/repository/customers_repository.h"
#include "core/session/session.h"

class ProductCatalogue;

// A text field of a cart line as the screens bind it: its text and selection.
struct CartTextField
{
    QString text;
    qsizetype selectionStart = 0;
    qsizetype selectionEnd = 0;

    // The text with the cursor after it.
    static CartTextField atEnd(const QString &text) { return CartTextField{text, text.size(), text.size()}; }
};

// The cart: its lines (four lists indexed alike: products, counts and the
// unit-price and count text fields), its customer and its totals. Every
// change of the lines ends in getTotal, which prices the cart and sends it to
// the customer display.
// Its parts (customers, parking, a product on its way in) reach it only
// through its public face and CartHost.
struct PendingInvoice;

class InvoiceCubit : public Cubit, private CartHost
{
    Q_OBJECT
public:
    // Outcome of a unit price typed into a line's price field.
    enum class PriceEdit { accepted, amountSet, noAccess, notANumber, belowCost, refused };

    explicit InvoiceCubit(Session &session, QObject *parent = nullptr);
    ~InvoiceCubit() override;

    void setFeedback(CartFeedback *feedback); // not owned; null: silent
    CartFeedback *feedback() const override { return _feedback; }
    void setPrompts(CartPrompts prompts);
    void setContext(CartContext context);

    // Lines.
    const QList<Product> &selectedProducts() const { return _selectedProducts; }
    const QList<double> &counters() const { return _counters; }
    const QList<CartTextField> &priceControllers() const { return _priceControllers; }
    const QList<CartTextField> &counterControllers() const { return _counterControllers; }
    // The pricing of each line from the last getTotal (taxes, discount, line total).
    const QList<LinePricing> &linePricing() const { return _linePricing; }

    // Totals (texts with two decimals) and the amount before discounts.
    const QString &subTotal() const { return _subTotal; }
    const QString &discount() const { return _discount; }
    const QString &tax() const { return _tax; }
    const QString &total() const { return _total; }
    Money grossTotal() const { return _totals.grossTotal; }
    const CartTotals &totals() const { return _totals; }

    // Customer.
    const QList<Customer> &customers() const { return _customers.customers(); }
    const Customer &selectedCustomer() const { return _customers.selected(); }
    std::optional<double> customerDiscount() const { return _customers.discount(); }
    // The customer's price list ("custom_price"), which prices the lines.
    const QString &priceList() const { return _customers.selected().customPrice; }

    const CartTextField &selectAllController() const { return _selectAll; }

    // Adds a product (a copy of it) or counts an equal line once more. Asks
    // for options, measurements and a price through the pop-ups as the
    // product needs. scaleProd: the product comes from a scanned barcode and
    // its own count is a weight. A product only partly read from the store
    // is refused ("productUnreadable"). Completes when the cart has been
    // changed or the selection was refused or dismissed.
    QFuture<void> selectProduct(const std::optional<Product> &product, bool scaleProd = false,
                                std::optional<qsizetype> specificIdx = std::nullopt);
    // A scanned text: finds its product (scale labels included) among the
    // catalogue and selects it; a text that names nothing changes nothing and
    // is told with the notice "noProductsFound" and the failure sound.
    QFuture<void> scanBarcode(const QString &text);

    // One more (within the stock rule), or the typed count (above 0, within the stock rule).
    void increaseCounter(qsizetype index, std::optional<double> amount = std::nullopt);
    // One less; a count of 1 or less removes the line.
    void decreaseCounter(qsizetype index);
    // Removes a line; {"index": index, "count": its count}.
    QVariantMap deleteProduct(qsizetype index);
    // For a line sold by amount: the count that the money amount buys.
    // Refused (false) at a unit price of 0 or for an amount of 0 or below.
    bool setGASCount(qsizetype index, double amount);
    void resetPrice(std::optional<qsizetype> index = std::nullopt);
    // Reopens the options pop-up for a line.
    QFuture<void> editProdOptions(qsizetype index);
    // A unit price typed into a line's price field, under the cashier's rights.
    PriceEdit submitPrice(qsizetype index, const QString &text);
    // A count typed into a line's count field (not a number adds one).
    void submitCount(qsizetype index, const QString &text);
    void clearProducts(bool customer = false);
    void deleteData();
    void initializeController(const QString &text);
    void refreshFocus();

    // Loads the store's customers (the first is the default customer) and
    // selects the first, or with offline the last (a customer just added
    // while offline). The cached list serves when there is one and it is of
    // the same site (same); otherwise they come from the back office, and
    // an offline machine shows the network-error screen first. Never fails.
    QFuture<void> init(const QWidget *context = nullptr, bool offline = false, bool same = true);
    // Loads the customers from the back office and selects the first. A
    // failure shows the error dialog and keeps the customers there were.
    // Never fails.
    QFuture<void> getCustomers(const QWidget *context = nullptr);
    // Selects a customer (none: the default customer), reprices the cart and,
    // when withNotes and the customer has notes, shows them.
    Customer selectCustomer(const std::optional<Customer> &customer = std::nullopt, bool withNotes = true);
    void showCustomerNotes(bool force = true) { _customers.showNotes(force); }
    // A note the back office has taken for the selected customer: kept on
    // that customer here and in the customer list (CustomerNotesChanged).
    void appendCustomerNote(const QString &note) { _customers.appendNote(note); }
    // A customer's points after a sale spent some: kept in the customer list
    // and on the selected customer, so they cannot be spent again
    // (CustomerPointsChanged).
    void setCustomerPoints(qint64 customerId, double points) { _customers.setPoints(customerId, points); }

    // ---- Parked carts ----
    // Parks the cart as a suspended invoice: refused with a notice when the
    // cart is empty ("thereAreNoSelectedProducts"), has the default customer
    // and no table ("selectCustomerFirst") or the cashier may not
    // ("cannotSuspendInvoice"); asks first unless skipEnsure. The cart is
    // emptied only once the parked cart is on disk; a failed write keeps the
    // cart and says "invoiceNotSuspended". Completes with whether it was parked.
    QFuture<bool> suspendInvoice(const QWidget *context = nullptr, bool skipEnsure = false);
    // Puts a parked cart (or a table's or menu order) into the cart, after
    // parking a non-empty cart when the cashier says "yes". closePopUp (the
    // pending-invoices pop-up's, when it asks) runs once the cart is in. A
    // cart that came from the stored list leaves it. False when declined.
    QFuture<bool> selectPending(const PendingInvoice &invoice, std::function<void()> closePopUp = {},
                                const QWidget *context = nullptr);
    // The default customer: the first of the list (or one without an id).
    bool isDefaultCustomer() const { return _customers.isDefault(); }
    // The order the cart serves and the table it names, as the record that
    // selectPending put into the cart carries them (a table's order, a menu
    // order, a parked cart that served one); none for a sale made at the
    // till. It goes with the lines: an emptied or cleared cart serves none.
    struct ServedOrder
    {
        std::optional<qint64> tableId;
        std::optional<qint64> orderId;
    };
    const ServedOrder &servedOrder() const { return _served; }

    // While `held` says so (a pay dialog is open or its sale is being
    // recorded) every change of the cart is refused with the notice
    // "closePaymentFirst", so the sale paid is the cart shown.
    void setPaymentHold(std::function<bool()> held) { _paymentHold = std::move(held); }
    bool heldForPayment() const { return _paymentHold && _paymentHold(); }

    // Prices the cart, emits GetTotal and sends the cart to the customer display.
    void getTotal();
    // The customer-display message of the cart as it stands.
    CustomerPOVModel customerDisplayModel() const;
    // The rules that price this cart's lines (offers, customer, phase).
    CartPricing pricingRules() const;

    // The hits of a searchable drop-down: a list that is not the one kept
    // from the last call (shared data compared, so a list changed since is
    // new) is kept and announced with FilteredItems. The drop-down has shown
    // them already and nothing of the cart changed, so the cart's views pass
    // over that state. Returns the list.
    template <typename T>
    QList<T> filterItems(const QList<T> &items)
    {
        const auto *last = std::any_cast<QList<T>>(&_filteredItems);
        if (!last || !last->isSharedWith(items)) {
            _filteredItems = items;
            emitState(QStringLiteral("FilteredItems"));
        }
        return items;
    }

private:
    // CartHost
    const CartPrompts &prompts() const override { return _prompts; }
    const CartContext &context() const override { return _context; }
    void announce(const QString &state) override { emitState(state); }
    UserSettings userSettings() const override;
    bool stockRuleRefuses() const override;
    bool refusedWhilePaying() override;
    void insertLine(qsizetype at, const Product &product, double count) override;
    void replaceLines(const QList<Product> &products, const QList<double> &counters, std::optional<qint64> tableId,
                      std::optional<qint64> orderId) override;

    const Init *startupData() const;
    bool validIndex(qsizetype index) const { return index >= 0 && index < _selectedProducts.size(); }
    void setCount(qsizetype index, double count);
    void showLineAmount(qsizetype index);
    void removeLine(qsizetype index);
    void sendToDisplay();
    Total displayTotal() const;
    void clearLines();
    void invalidateLineMessage(qsizetype index);

    QList<Product> _selectedProducts;
    QList<double> _counters;
    QList<CartTextField> _priceControllers;
    QList<CartTextField> _counterControllers;
    QList<LinePricing> _linePricing;
    std::function<bool()> _paymentHold;
    Session &_session;
    CartDisplayFeed _display;

    CartTotals _totals;
    QString _subTotal;
    QString _discount;
    QString _tax;
    QString _total;

    CartCustomers _customers{*this, *this, _session};
    CartParking _parking{*this, *this, _customers, _session};
    ProductSelection _selection{*this, *this};
    CartTextField _selectAll;

    ServedOrder _served;
    CartFeedback *_feedback = nullptr;
    CartPrompts _prompts;
    CartContext _context;
    std::any _filteredItems;
};
