#pragma once

#include <QList>
#include <QPointer>
#include <memory>
#include <functional>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/model/product_search.h"
#include "core/helpers/search_worker.h"
#include "core/model/customer.h"
#include "core/model/product.h"

class Session;
#include "ui/helper/rebuild.h"
#include "ui/widgets/searchable_dropdown.h"

class InvoiceCubit;
class ProductCatalogue;
class TextEditingController;

namespace invoice_panel {

// The searchable list through which the cashier picks a product or a
// customer. Product mode: the catalogue, labelled "products"; it is the
// keyless drop-down that F2 opens, and a choice goes to the cart
// (selectProduct). Customer mode: the store's customers, labelled with the
// selected customer's name and showing its discount; a choice selects the
// customer, and a search without hits offers the add-customer link.
// Searches rank hits by their similarity to the typed text. The product list
// ranks the catalogue's search texts on a worker (SearchWorker) and builds
// only the records it shows; the list keeps its hits until the new ones are
// ready, and a newer search drops the one before.
class ItemSelector : public BuildableWidget
{
    Q_OBJECT
public:
    using Catalogue = std::function<const ProductCatalogue *()>;

    // Product mode.
    ItemSelector(const Session &session, InvoiceCubit *cart, Catalogue catalogue, QWidget *parent = nullptr);
    // Customer mode; addCustomer opens the add-customer screen.
    ItemSelector(const Session &session, InvoiceCubit *cart, const QList<Customer> &customers,
                 std::function<void()> addCustomer,
                 QWidget *parent = nullptr);

    bool customerMode() const { return _customers != nullptr; }
    SearchableDropdown<Product> *productDropdown() const { return _products; }
    SearchableDropdown<Customer> *customerDropdown() const { return _customers; }
    SearchableDropdownState *dropdown() const;
    TextEditingController *searchController() const { return _controller; }

    // The catalogue changed (a page, a pin, a product added): the list
    // opened without a search shows its first products.
    void catalogueChanged();
    // Takes the cart's customer list, selected customer and discount.
    void refresh();

    // What a list row shows.
    static QString productText(const Product &product, const QString &language);
    static QString customerText(const Customer &customer, const QString &language);

    // The ranked hits (at most the drop-down's 30).
    QList<Product> filterProducts(const QString &query);
    QList<Customer> filterCustomers(const QString &query);
    // A product search is still being ranked.
    bool ranking() const;

protected:
    void build() override;

private:
    void choose(const Product &product);
    void rankProducts(const QString &query);
    void productsRanked(const QString &query, const QList<qsizetype> &hits);
    QList<Product> productsAt(const QList<qsizetype> &positions, const ProductCatalogue &catalogue) const;

    const Session &_session;
    QPointer<InvoiceCubit> _cart;
    TextEditingController *_controller;
    SearchableDropdown<Product> *_products = nullptr;
    SearchableDropdown<Customer> *_customers = nullptr;
    std::function<void()> _addCustomer;
    std::optional<double> _badgeRate; // the cart's customer's discount, as the badge shows it
    Catalogue _catalogue;
    // The searched fields of the customers, built once per list.
    QList<Customer> _indexedCustomers;
    ProductSearch::KeyList _customerKeys; // Arabic name, English name, phone
    bool _indexed = false;
    // The product search being ranked, over which catalogue and revision.
    SearchWorker *_search = nullptr;
    const ProductCatalogue *_rankedCatalogue = nullptr;
    quint64 _rankedRevision = 0;
};

} // namespace invoice_panel
