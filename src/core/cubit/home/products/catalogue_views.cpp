#include "core/cubit/home/products/catalogue_views.h"

#include <QHash>
#include <numeric>
#include <utility>

#include "base/future_anchor.h"
#include "core/model/product_search.h"
#include "core/helpers/search_worker.h"

void CatalogueViews::chooseCategory(std::optional<qint64> categoryId, std::optional<int> position)
{
    if (!categoryId) {
        _isAll = true;
        _selectedCategory.reset();
    } else {
        _selectedCategory = position;
        collectCategory(*categoryId);
        _isAll = false;
    }
    search(QString());
    emitState(QStringLiteral("ChooseCategory"));
}

void CatalogueViews::collectCategory(qint64 categoryId)
{
    _categoryProducts.clear();
    // The category's products first, so the walk of the catalogue's ids
    // (read in its pass: nothing is built) looks up a small set.
    QHash<qint64, int> links;
    for (const CategoryProducts &link : std::as_const(_productsCategories))
        if (link.categoryId == categoryId && link.productId)
            ++links[*link.productId];
    if (links.isEmpty())
        return;
    QHash<qint64, QList<qsizetype>> byId;
    for (qsizetype i = 0; i < _catalogue.size(); ++i)
        if (const std::optional<qint64> id = _catalogue.idAt(i); id && links.contains(*id))
            byId[*id].append(i);
    for (const CategoryProducts &link : std::as_const(_productsCategories)) {
        if (link.categoryId != categoryId || !link.productId)
            continue;
        const auto it = byId.constFind(*link.productId);
        if (it != byId.constEnd())
            _categoryProducts += *it; // a product linked twice shows twice
    }
}

void CatalogueViews::reset()
{
    // A search typed while the catalogue loads applies once it is in.
    _searcher->cancel();
    _query.clear();
    _isAll = true;
    _selectedCategory.reset();
}

void CatalogueViews::search(const QString &query)
{
    _query = query;
    _resetWhenSearched = true;
    applySearch();
}

void CatalogueViews::applySearch()
{
    // Ranked on a worker over the search texts as they are now; the views
    // keep their positions until the answer is in ("Search").
    _searchedRevision = _catalogue.revision();
    _searchedAll = _isAll;
    if (_isAll) {
        // Every position, listed on the worker too: 8 MB at 1,000,000 products.
        _searcher->run(_catalogue.searchSnapshot(), _query,
                       [query = _query](const ProductSearch::KeyList &keys, const std::atomic<bool> &stop) {
                           QList<qsizetype> all(keys.size());
                           std::iota(all.begin(), all.end(), qsizetype(0));
                           return ProductSearch::rank(keys, all, query, &stop);
                       });
    } else {
        _searcher->rank(_catalogue.searchSnapshot(), _categoryProducts, _query);
    }
}

namespace {

// Answers this long (128 KB of positions, where the allocator maps its own
// pages) are let go off the window's thread.
constexpr qsizetype kReleasedElsewhere = 16384;

} // namespace

void CatalogueViews::searched(const QString &query, const QList<qsizetype> &positions)
{
    if (query != _query || _catalogue.revision() != _searchedRevision || _isAll != _searchedAll) {
        // The catalogue or the view changed meanwhile: the positions are stale.
        applySearch();
        return;
    }
    // The answer it replaces is let go on the pool: at 1,000,000 products
    // it is 8 MB, whose freeing held the window a few milliseconds a key.
    QList<qsizetype> &held = _searchedAll ? _searchedProducts : _searchedCategoryProducts;
    QList<qsizetype> replaced = std::exchange(held, positions);
    if (replaced.size() >= kReleasedElsewhere)
        releaseOffUiThread(std::move(replaced));
    if (std::exchange(_resetWhenSearched, false))
        resetShownCount();
    emitState(QStringLiteral("Search"));
}

bool CatalogueViews::searching() const
{
    return _searcher->busy();
}

void CatalogueViews::resetShownCount()
{
    _shownCount = int(std::min<qsizetype>(_searchedProducts.size(), shownStep));
}

void CatalogueViews::refreshViews()
{
    _pinnedProducts.clear();
    for (qsizetype i = 0; i < _catalogue.size(); ++i)
        if (_catalogue.pinnedAt(i))
            _pinnedProducts.append(i);
    if (_isAll && _query.isEmpty()) {
        _searchedProducts.resize(_catalogue.size());
        std::iota(_searchedProducts.begin(), _searchedProducts.end(), qsizetype(0));
    } else if (_isAll) {
        // A search typed while pages arrive keeps applying to the grown list.
        applySearch();
    } else {
        const std::optional<qint64> id = _selectedCategory && *_selectedCategory < _categories.size()
            ? _categories[*_selectedCategory].id
            : std::nullopt;
        if (id)
            collectCategory(*id);
        applySearch();
    }
}

void CatalogueViews::setPinned(qsizetype at, bool pinned)
{
    if (pinned)
        _pinnedProducts.append(at);
    else
        _pinnedProducts.removeAll(at);
}
