/*
 * Fetches the categories and the category-product links one after the other, and moves both lists
 * between the back office, the local store and memory. A network load ends in saveCategories,
 * which fills the held lists and the store; the two cached readers fill the same held lists from
 * the store. The lists sit in a shared State, so a copy captured by a pending step updates what
 * the original returns.
 */
#include "core/repository/categories_repository.h"
#include "base/future_anchor.h"

#include <QCoreApplication>

#include "core/network/api_service.h"
#include "core/repository/local_store.h"
#include "core/repository/json_cache.h"
#include "core/session/session.h"
#include "base/log.h"

CategoriesRepository::CategoriesRepository(Session &session)
    : _store(&session.store()), _api(&session.api()), _state(std::make_shared<State>())
{
}

QFuture<ApiReply> CategoriesRepository::getCategories() const
{
    return _api->get(QStringLiteral("/app/categories"));
}

QFuture<ApiReply> CategoriesRepository::getProductsCategories() const
{
    return _api->get(QStringLiteral("/app/products-categories"));
}

QFuture<bool> CategoriesRepository::loadCatalogueStructure(QObject *owner) const
{
    // The replies arrive after this call has returned, so the steps hold a copy, which shares the
    // State and needs no living original.
    const CategoriesRepository self = *this;
    // Becomes null if the owner dies during the first request; a raw pointer would dangle by the
    // time whileAlive receives it.
    const QPointer<QObject> asker(owner ? owner : futureAnchor());
    return getCategories()
        .then([self, asker](const ApiReply &categoriesReply) {
            return self.getProductsCategories().then(whileAlive(asker.data(), [self, categoriesReply](const ApiReply &linksReply) {
                // The links are requested even after a refused first reply, so one check covers
                // both: 200 with 404 stores nothing.
                if (categoriesReply.status >= 300 || linksReply.status >= 300) {
                    qCWarning(lcNetwork) << "catalogue structure refused:" << categoriesReply.status
                                         << linksReply.status;
                    return false;
                }
                // Both are read whole before anything is stored.
                const QList<Category> categories = Categories::fromJson(categoriesReply.body);
                const QList<CategoryProducts> links = CategoriesProducts::fromJson(linksReply.body);
                self.saveCategories(categories, links);
                return true;
            }));
        })
        .unwrap();
}

void CategoriesRepository::saveCategories(const QList<Category> &categories, const QList<CategoryProducts> &links) const
{
    _state->categories = categories;
    _state->links = links;
    if (!JsonCache::write(*_store, categoriesKey, Categories::toJson(categories)))
        throw StorageError("the categories could not be stored");
    // A throw here leaves the new categories stored beside the earlier links, with both new lists
    // already held.
    if (!JsonCache::write(*_store, linksKey, CategoriesProducts::toJson(links)))
        throw StorageError("the category links could not be stored");
    qCDebug(lcStore) << "----------categories were saved----------";
}

std::optional<QList<Category>> CategoriesRepository::getCachedCategories() const
{
    const std::optional<Json> stored = JsonCache::read(*_store, categoriesKey);
    if (!stored)
        return std::nullopt;
    // An unreadable value throws before the assignment below, so the held list stays.
    JsonRead::requireArray(*stored, "the stored categories");
    _state->categories = Categories::fromJson(*stored);
    qCDebug(lcStore) << "----------categories got----------" << _state->categories.size();
    return _state->categories;
}

QFuture<QList<CategoryProducts>> CategoriesRepository::readCachedProductsCategories() const
{
    const std::optional<QByteArray> text = JsonCache::readText(*_store, linksKey);
    // Captured instead of this, so the last step does not depend on the repository still existing.
    const std::shared_ptr<State> state = _state;
    return runOffUiThread([text] {
               return text ? JsonCache::parseRecords<CategoryProducts>(*text, "the category links")
                           : QList<CategoryProducts>();
           })
        .then(futureAnchor(), [state](const QList<CategoryProducts> &links) {
            state->links = links;
            qCDebug(lcStore) << "----------products categories got----------" << links.size();
            return links;
        });
}
