#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "core/model/category.h"
#include "core/model/category_products.h"
#include "core/model/product_catalogue.h"

class SearchWorker;

// What the products pane shows of the catalogue: every product or one
// category's, narrowed by the search (ranked on a worker), the pinned ones
// and how many tiles the grid shows. Views are positions into the catalogue,
// so nothing is copied or built whole. Part of ProductsCubit, whose
// chooseCategory, search and view getters say what each promises; it reads
// the holder's catalogue, categories and links, and tells the holder each
// change by its state name.
class CatalogueViews
{
public:
    // How many more non-pinned tiles the all-products grid shows at a time.
    static constexpr int shownStep = 30;

    CatalogueViews(const ProductCatalogue &catalogue, const QList<Category> &categories,
                   const QList<CategoryProducts> &productsCategories, SearchWorker *searcher,
                   std::function<void(const QString &state)> emitState)
        : _catalogue(catalogue), _categories(categories), _productsCategories(productsCategories), _searcher(searcher),
          _emitState(std::move(emitState))
    {
    }

    // Back to every product, no search (a search under way is dropped).
    void reset();
    void chooseCategory(std::optional<qint64> categoryId, std::optional<int> position);
    void search(const QString &query);
    bool searching() const;
    // The worker's ranking of `query`: kept unless the catalogue or the view
    // changed meanwhile (then ranked again).
    void searched(const QString &query, const QList<qsizetype> &positions);
    // After the catalogue changed: the pinned positions and the views again.
    void refreshViews();
    void resetShownCount();
    void setShownCount(int count) { _shownCount = count; }
    void setPinned(qsizetype at, bool pinned);

    bool isAll() const { return _isAll; }
    std::optional<int> selectedCategory() const { return _selectedCategory; }
    int shownCount() const { return _shownCount; }
    const QString &query() const { return _query; }
    const QList<qsizetype> &searchedProducts() const { return _searchedProducts; }
    const QList<qsizetype> &categoryProducts() const { return _categoryProducts; }
    const QList<qsizetype> &searchedCategoryProducts() const { return _searchedCategoryProducts; }
    const QList<qsizetype> &pinnedProducts() const { return _pinnedProducts; }

private:
    void applySearch();
    void collectCategory(qint64 categoryId);
    void emitState(const QString &state) { _emitState(state); }

    const ProductCatalogue &_catalogue;
    const QList<Category> &_categories;
    const QList<CategoryProducts> &_productsCategories;
    SearchWorker *_searcher;
    std::function<void(const QString &)> _emitState;

    bool _isAll = true;
    QList<qsizetype> _categoryProducts;
    std::optional<int> _selectedCategory;
    int _shownCount = shownStep;
    QString _query;
    QList<qsizetype> _searchedProducts;
    QList<qsizetype> _searchedCategoryProducts;
    QList<qsizetype> _pinnedProducts;
    quint64 _searchedRevision = 0; // of the catalogue the search under way ranks
    bool _searchedAll = true;
    bool _resetWhenSearched = false; // a new search: the grid starts again from its top
};
