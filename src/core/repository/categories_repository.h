#pragma once

#include <QFuture>
#include <QList>
#include <memory>
#include <optional>

#include "core/model/category.h"
#include "core/model/category_products.h"
#include "core/network/api_reply.h"

class ApiClient;
class LocalStore;
class Session;

// Loads the store's categories and category-product links and keeps them
// under "categories" and "products_categories". Holds the lists it last
// read from the cache or saved (copies share them).
class CategoriesRepository
{
public:
    static inline const QString categoriesKey = QStringLiteral("categories");
    static inline const QString linksKey = QStringLiteral("products_categories");

    // The session's store and REST client.
    explicit CategoriesRepository(Session &session);

    // The replies, whatever their status.
    QFuture<ApiReply> getCategories() const;
    QFuture<ApiReply> getProductsCategories() const;

    // Requests the categories, then the links; when both statuses are below
    // 300 reads both whole and saves them, giving true; an error status gives
    // false and stores nothing. A reply of the wrong shape fails with
    // DataFormatError and stores nothing; request errors travel too. With an
    // owner, nothing is stored once it is gone (a holder closed by a
    // sign-out: another site may hold the store by then); the call then
    // fails with OwnerGone.
    QFuture<bool> loadCatalogueStructure(QObject *owner = nullptr) const;

    // Holds both lists, then stores the categories and, after that, the
    // links. A storage failure throws StorageError.
    void saveCategories(const QList<Category> &categories, const QList<CategoryProducts> &links) const;
    // None when nothing is stored (an empty list when "[]" is).
    std::optional<QList<Category>> getCachedCategories() const;
    // The stored links, held once the future is finished; an empty list when
    // nothing is stored. A catalogue has a link per product: the calling
    // thread only takes the stored text (not a text: DataFormatError at
    // once), the thread pool reads it (a broken list fails the future).
    QFuture<QList<CategoryProducts>> readCachedProductsCategories() const;

    const QList<Category> &categories() const { return _state->categories; }
    const QList<CategoryProducts> &productsCategories() const { return _state->links; }

private:
    struct State
    {
        QList<Category> categories;
        QList<CategoryProducts> links;
    };
    LocalStore *_store;
    ApiClient *_api;
    std::shared_ptr<State> _state;
};
