#pragma once

#include "core/session/session.h"
#include <QFuture>
#include <QHash>
#include <QList>
#include <QTimer>
#include <functional>
#include <optional>
#include <utility>

#include "core/cubit/cubit.h"
#include "core/cubit/home/products/catalogue_views.h"
#include "core/model/product_search.h"
#include "core/model/category.h"
#include "core/model/category_products.h"
#include "core/model/product.h"
#include "core/model/product_catalogue.h"
#include "core/model/tables/table.h"
#include "core/repository/categories_repository.h"
#include "core/repository/products_repository.h"

class ProductsFeedback;
class SearchWorker;

// The products pane's state: the catalogue (the local cache first, then the
// back office page by page), its categories, the chosen category, the search
// and the pinned products, and the table the cart serves.
//
// Views are positions into catalogue() (searchedProducts, categoryProducts,
// pinnedProducts ...), which builds a product's full record only when it is
// used, so a store of 100,000 products is never copied nor built whole.
class ProductsCubit : public Cubit
{
    Q_OBJECT
public:
    // How many more non-pinned tiles the all-products grid shows at a time.
    static constexpr int shownStep = CatalogueViews::shownStep;

    explicit ProductsCubit(Session &session, QObject *parent = nullptr);
    ~ProductsCubit() override;

    void setFeedback(ProductsFeedback *feedback); // not owned; null: silent
    // Tables and realtime listeners of the restaurant mode: init runs this
    // after the catalogue (with the same-site flag) and waits for it.
    void setTablesInit(std::function<QFuture<void>(bool same)> tablesInit);

    // Categories and products from the local caches for a user of the same
    // site, else from the back office; then pins, views and tables. Ends
    // with "Init" in every case.
    QFuture<void> init(bool same = true);
    // Requests page() and, once it is in, the pages after it in the background.
    // The catalogue is filled as they arrive: for a till with nothing stored.
    QFuture<void> getProducts();
    // Reads the whole catalogue from the back office beside the stored one
    // and puts it in place once complete (ProductsRepository::refreshProducts):
    // until then scans and search use the stored one. One at a time (a call
    // during one gets the same future); fails when it did not complete.
    QFuture<void> refresh();

    // What the app bar says about the catalogue.
    enum class CatalogueStatus {
        Stored,   // as stored (nothing asked yet, or a refresh refused)
        Offline,  // the back office cannot be reached: the stored catalogue serves
        Updating, // a refresh (or a first load) runs behind
        Updated,  // the last refresh completed
    };
    CatalogueStatus catalogueStatus() const { return _status; }
    // How long an offline till waits before it tries the back office again.
    static constexpr int retryMs = 30000;
    // The grid reached its end: 30 more tiles, or the next page.
    QFuture<void> increaseProductsCount();
    QFuture<void> getCategories();
    // An absent id returns to all products.
    void chooseCategory(std::optional<qint64> categoryId, std::optional<int> position)
    {
        _views.chooseCategory(categoryId, position);
    }
    // Ranked on a worker: the views follow with the state "Search".
    void search(const QString &query) { _views.search(query); }
    // A search is still being ranked.
    bool searching() const { return _views.searching(); }
    void togglePinnedProd(const Product &product);
    // Flips between products and tables unless a table is selected (force flips anyway).
    void toggleTables(bool force = false);
    void setSelectedTable(const std::optional<Table> &table);

    // A product the back office does not list yet (added on this machine):
    // at the end of the catalogue at once, scannable and found by the search.
    void addLocalProduct(const Product &product);
    // Posts the products kept offline when online; when any arrived, the
    // catalogue is read again from page 1. Refusals are told to the cashier.
    QFuture<void> uploadPendingProducts();

    // Every loaded product, in catalogue order.
    const ProductCatalogue &catalogue() const { return _catalogue; }
    // The product scanned as this exact barcode (the last of its barcode), or null.
    const Product *findByBarcode(const QString &barcode) const;
    // While the catalogue is read from the local store (a slice at a time:
    // a large store takes a second or more): how far it is, as positions
    // read of all. None once it is in.
    std::optional<std::pair<qsizetype, qsizetype>> storeProgress() const;
    // Runs `work` once the catalogue being read from the store is in, in
    // the order asked, and says true; false (nothing kept) when no read is
    // under way. A scan during the read waits so, rather than missing.
    bool deferUntilLoaded(std::function<void()> work);

    // Paging: a full reload sets page 1 and total 0 before getProducts.
    int page() const { return _page; }
    void setPage(int page) { _page = page; }
    std::optional<qint64> totalCount() const { return _totalCount; }
    void setTotalCount(std::optional<qint64> total) { _totalCount = total; }
    bool isLoadingPage() const { return _pageInFlight; }

    const QList<Category> &categories() const { return _categories; }
    const QList<CategoryProducts> &productsCategories() const { return _productsCategories; }
    bool isAll() const { return _views.isAll(); }
    std::optional<int> selectedCategory() const { return _views.selectedCategory(); }
    int shownCount() const { return _views.shownCount(); }
    const QString &query() const { return _views.query(); }
    // Positions into catalogue().
    const QList<qsizetype> &searchedProducts() const { return _views.searchedProducts(); }
    const QList<qsizetype> &categoryProducts() const { return _views.categoryProducts(); }
    const QList<qsizetype> &searchedCategoryProducts() const { return _views.searchedCategoryProducts(); }
    const QList<qsizetype> &pinnedProducts() const { return _views.pinnedProducts(); }

    const std::optional<Table> &selectedTable() const { return _selectedTable; }
    bool showTables() const { return _showTables; }

private:
    Session &_session;
    QFuture<void> loadCachedProducts();
    void refreshBehind();
    void setStatus(CatalogueStatus status);
    // The catalogue as stored, in place of the records held whole (after a first load).
    void settleFromStore();
    void install(ProductCatalogue catalogue);
    void appendPage(const ProductsPage &page, bool replace);
    void pageFailed(bool retry, const QString &message);

    ProductsRepository _productsRepository;
    CategoriesRepository _categoriesRepository;
    ProductsFeedback *_feedback = nullptr;
    std::function<QFuture<void>(bool)> _tablesInit;

    std::optional<qint64> _totalCount;
    bool _readingStore = false;
    std::pair<qsizetype, qsizetype> _storeRead;
    QList<std::function<void()>> _afterLoad;
    int _page = 1;
    bool _pageInFlight = false;
    ProductCatalogue _catalogue;
    CatalogueStatus _status = CatalogueStatus::Stored;
    std::optional<QFuture<void>> _refreshing;
    bool _refreshed = false; // the back office's whole catalogue arrived in this run
    bool _pagesHeldWhole = false; // a page's records are held whole (the store refused it)
    bool _refreshWhenRead = false; // the stored catalogue is in: a refresh follows
    QTimer *_retry = nullptr;

    QList<Category> _categories;
    QList<CategoryProducts> _productsCategories;
    SearchWorker *_searcher;
    CatalogueViews _views;

    std::optional<Table> _selectedTable;
    bool _showTables = false;
};
