/*
 * Puts one searchable drop-down in front of the cart; the constructor used decides whether
 * _products or _customers is set, and the other stays null. A product search is answered in two
 * parts: filterProducts() starts the worker through rankProducts() and returns the hits already
 * shown, and productsRanked() later swaps in the new ones or starts over if the catalogue has
 * moved on. A customer search is ranked at once in filterCustomers(). The cart is held by a
 * QPointer and checked before use, while the session is a plain reference and must outlive the
 * selector.
 */
#include "ui/screens/home/body/invoice/item_selector.h"

#include <QTimer>
#include <QVBoxLayout>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/pricing/money.h"
#include "core/model/product_search.h"
#include "core/model/product_catalogue.h"
#include "core/utils/text_editing_controller.h"
#include "core/helpers/app_name.h"
#include "core/session/session.h"
#include "core/utils/app_localizations.h"
#include "ui/widgets/cart_dropdown_link.h"

namespace invoice_panel {

namespace {

// Only a missing name falls through; a present but empty one is returned as it is. With no Arabic
// name and the English name Tea, productText() passes Tea for both languages.
QString orElse(const std::optional<QString> &first, const std::optional<QString> &second, const QString &last)
{
    if (first)
        return *first;
    if (second)
        return *second;
    return last;
}

} // namespace

ItemSelector::ItemSelector(const Session &session, InvoiceCubit *cart, Catalogue catalogue, QWidget *parent)
    : BuildableWidget(parent), _session(session), _cart(cart),
      _controller(new TextEditingController(this)),
      _catalogue(std::move(catalogue))
{
    setObjectName(QStringLiteral("productSelector"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _products = new SearchableDropdown<Product>(
        AppLocalizations::of(parent)->translate(QStringLiteral("products")), [this](const Product &p) { return productText(p, _session.language); }, QList<Product>{},
        QStringLiteral("noProducts"),
        [this](const std::optional<Product> &product) {
            if (product)
                choose(*product);
        },
        [this](const QString &query) { return filterProducts(query); }, _controller,
        SearchableDropdownOptions{.showSelectedItem = false}, this);
    linkToCart(_products);
    _search = new SearchWorker(this);
    connect(_search, &SearchWorker::ranked, this, &ItemSelector::productsRanked);
    _products->setSettle([this] {
        // Again when the answer came over a catalogue changed meanwhile.
        while (_search->busy())
            _search->settle();
    });
    layout->addWidget(_products);
    catalogueChanged();
}

ItemSelector::ItemSelector(const Session &session, InvoiceCubit *cart, const QList<Customer> &customers,
                           std::function<void()> addCustomer,
                           QWidget *parent)
    : BuildableWidget(parent), _session(session), _cart(cart),
      _controller(new TextEditingController(this)),
      _addCustomer(std::move(addCustomer))
{
    setObjectName(QStringLiteral("customerSelector"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    SearchableDropdownOptions options;
    options.key = QStringLiteral("CustomerSearchableDropdown");
    const Customer selected = cart ? cart->selectedCustomer() : Customer{};
    _customers = new SearchableDropdown<Customer>(
        customerText(selected, _session.language),
        [this](const Customer &c) { return customerText(c, _session.language); }, customers, QStringLiteral("noCustomers"),
        [this](const std::optional<Customer> &customer) {
            // An empty choice goes on to the cart as well, unlike in product mode, where it is
            // ignored.
            if (_cart)
                _cart->selectCustomer(customer);
        },
        [this](const QString &query) { return filterCustomers(query); }, _controller, std::move(options), this);
    linkToCart(_customers);
    // The chosen customer's discount, beside the clear mark: shown while a
    // customer other than the walk-in one is chosen.
    _badgeRate = cart ? cart->customerDiscount() : std::nullopt;
    // The text is worked out when the drop-down asks for it, from _badgeRate as refresh() last
    // stored it; a rate of 7.5 reads 7.5%.
    _customers->setBadge([this]() -> std::optional<QString> {
        if (!_badgeRate || !_customers->selectedItem() || !_customers->showsClearMark())
            return std::nullopt;
        return QString::number(*_badgeRate) + QStringLiteral("%");
    });
    // Nobody found: a link to the add-customer screen.
    _customers->setEmptyLink(QStringLiteral(" addCustomer"), [this] {
        // After the tap has finished: the link lives in the list being closed.
        QTimer::singleShot(0, this, [this] {
            if (_customers)
                _customers->closeMenu();
            if (_addCustomer)
                _addCustomer();
        });
    });
    layout->addWidget(_customers);
}

void ItemSelector::build()
{
    // Product mode has only its title to translate. In customer mode the label is a name that
    // depends on the language, so refresh() works it out again.
    if (_products)
        _products->setLabel(AppLocalizations::of(this)->translate(QStringLiteral("products")));
    else
        refresh();
}

SearchableDropdownState *ItemSelector::dropdown() const
{
    // The two drop-downs are different template types, so one side is cast to their common base to
    // give the conditional a single type.
    return _products ? static_cast<SearchableDropdownState *>(_products) : _customers;
}

QString ItemSelector::productText(const Product &product, const QString &language)
{
    return AppName::translate(orElse(product.arName, product.enName, QStringLiteral("No Name")),
                              orElse(product.enName, product.arName, QStringLiteral("NO Name")), language);
}

QString ItemSelector::customerText(const Customer &customer, const QString &language)
{
    return AppName::translate(customer.arName ? customer.arName : customer.text,
                              customer.enName ? customer.enName : customer.text, language);
}

void ItemSelector::catalogueChanged()
{
    if (!_products)
        return;
    // The list shows at most this many without a search: only they are built.
    QList<Product> first;
    if (const ProductCatalogue *catalogue = _catalogue ? _catalogue() : nullptr) {
        const qsizetype n = std::min<qsizetype>(catalogue->size(), SearchableDropdownState::maxShown);
        first.reserve(n);
        for (qsizetype i = 0; i < n; ++i)
            first.append(catalogue->at(i));
    }
    // Without a catalogue the list is still set, to empty, so no old products stay on offer.
    _products->setItems(std::move(first));
}

void ItemSelector::refresh()
{
    if (!_customers || !_cart)
        return;
    // isSharedWith() compares the data blocks, not the customers, so the check costs the same for
    // any list length. Equal contents in another block count as a new list.
    if (!_cart->customers().isSharedWith(_customers->items())) {
        _customers->setItems(_cart->customers());
        _indexed = false;
    }
    const QString label = customerText(_cart->selectedCustomer(), _session.language);
    if (label != _customers->label())
        _customers->setLabel(label);
    const std::optional<double> rate = _cart->customerDiscount();
    if (rate != _badgeRate) {
        _badgeRate = rate;
        _customers->refresh();
    }
}

void ItemSelector::choose(const Product &product)
{
    if (!_cart)
        return;
    // A zero price puts the choice off until control is back in the event loop. The lambda copies
    // the product, because the reference may be gone by then, and the timer drops the call if the
    // cart is destroyed first.
    if (Money::of(product.price(_cart->priceList())).isZero()) {
        // The price pop-up opens once the list has closed.
        QTimer::singleShot(0, _cart, [cart = _cart, product] {
            if (cart)
                cart->selectProduct(product);
        });
        return;
    }
    _cart->selectProduct(product);
}

bool ItemSelector::ranking() const
{
    // Customer mode has no worker, so the answer there is false.
    return _search && _search->busy();
}

QList<Product> ItemSelector::filterProducts(const QString &query)
{
    // Product mode only, as _search is made there. With no catalogue the result is empty and a
    // search still under way is cancelled.
    const ProductCatalogue *catalogue = _products && _catalogue ? _catalogue() : nullptr;
    if (!catalogue) {
        _search->cancel();
        return {};
    }
    // Ranked by similarity to the lower-cased query, as the customer list is.
    rankProducts(query.toLower());
    // The list keeps what it shows until this search is ranked.
    return _products->shown();
}

void ItemSelector::rankProducts(const QString &query)
{
    const ProductCatalogue *catalogue = _catalogue ? _catalogue() : nullptr;
    if (!catalogue)
        return;
    // The hits come back as bare positions in the snapshot. Catalogue and revision are noted
    // before the search starts, so productsRanked() can tell whether those positions still mean
    // the same products.
    _rankedCatalogue = catalogue;
    _rankedRevision = catalogue->revision();
    _search->rank(catalogue->searchSnapshot(), query, SearchableDropdownState::maxShown);
}

void ItemSelector::productsRanked(const QString &query, const QList<qsizetype> &hits)
{
    const ProductCatalogue *catalogue = _products && _catalogue ? _catalogue() : nullptr;
    if (!catalogue)
        return;
    // Position 3 of revision 7 may be another product in revision 8, so stale hits are not shown.
    // _rankedCatalogue is only compared, not followed, and so may point at a catalogue that is
    // gone.
    if (catalogue != _rankedCatalogue || catalogue->revision() != _rankedRevision) {
        // The catalogue changed under the search: ranked again over the new one.
        rankProducts(query);
        return;
    }
    _products->showHits(productsAt(hits, *catalogue));
}

// Keeps the ranking order. The positions must belong to the current revision of this catalogue,
// which productsRanked() has checked.
QList<Product> ItemSelector::productsAt(const QList<qsizetype> &positions, const ProductCatalogue &catalogue) const
{
    QList<Product> hits;
    hits.reserve(positions.size());
    for (const qsizetype i : positions)
        hits.append(catalogue.at(i));
    return hits;
}

QList<Customer> ItemSelector::filterCustomers(const QString &query)
{
    if (!_customers)
        return {};
    const QList<Customer> &items = _customers->items();
    // _indexedCustomers shares its data with the list it was copied from and so keeps that block
    // in memory; no later list can get the same address and pass for the indexed one.
    if (!_indexed || !items.isSharedWith(_indexedCustomers)) {
        _indexedCustomers = items;
        _customerKeys.clear();
        _customerKeys.reserve(items.size(), 0);
        // One key per customer in list order, so a position from the ranking is also the
        // customer's position in items. A missing name or phone becomes an empty field, which
        // keeps the three in place.
        for (const Customer &c : items)
            _customerKeys.append(c.arName.value_or(QString()).toLower(), c.enName.value_or(QString()).toLower(),
                                 c.phone.value_or(QString()).toLower());
        _indexed = true;
    }
    QList<Customer> hits;
    for (const qsizetype i : ProductSearch::rank(_customerKeys, query.toLower(), SearchableDropdownState::maxShown))
        hits.append(items.at(i));
    return hits;
}

} // namespace invoice_panel
