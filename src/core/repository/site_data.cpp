/*
 * Ties the caches in the local store to one site through an id kept under siteKey. belongsTo
 * compares that id with the session's and, as a side effect, claims caches that carry no id yet.
 * takeOver makes the session's site the owner and drops the caches first when they carry another
 * id. A session without a site id changes nothing in either.
 */
#include "core/repository/site_data.h"

#include "core/repository/local_store.h"
#include "core/repository/product_store.h"
#include "core/repository/storage_keys.h"
#include "base/log.h"

namespace SiteData {

namespace {

std::optional<qint64> storedSite(LocalStore &store)
{
    const QVariant stored = store.getData(siteKey);
    // Only a qint64 counts: a number stored under another type reads as no site, so note() must
    // store exactly that type.
    if (stored.typeId() != QMetaType::LongLong)
        return std::nullopt;
    return stored.toLongLong();
}

void note(LocalStore &store, qint64 site)
{
    if (!store.saveData(siteKey, QVariant::fromValue<qint64>(site)))
        qCWarning(lcStore) << "the site of the stored data could not be noted";
}

} // namespace

bool belongsTo(LocalStore &store, const std::optional<UserModel> &session)
{
    if (!session || !session->siteId)
        return false;
    const std::optional<qint64> stored = storedSite(store);
    if (!stored) {
        note(store, *session->siteId);
        return true;
    }
    return *stored == *session->siteId;
}

void takeOver(LocalStore &store, const UserModel &session)
{
    if (!session.siteId)
        return;
    const std::optional<qint64> stored = storedSite(store);
    if (stored && *stored != *session.siteId) {
        qCInfo(lcStore) << "another site signed in: the stored catalogue, customers and tables are dropped";
        if (!ProductStore(store).write({}, true))
            qCWarning(lcStore) << "the other site's catalogue could not be dropped";
        for (const QString &key : {StorageKeys::categories, StorageKeys::productsCategories, StorageKeys::products,
                                   StorageKeys::totalCount, StorageKeys::page, StorageKeys::customers,
                                   StorageKeys::charities, StorageKeys::tables, StorageKeys::tablesCategories,
                                   StorageKeys::sales, StorageKeys::slider})
            store.removeData(key);
    }
    // This also holds when no site was noted, since an empty optional differs from a set one; an
    // unchanged site costs no write.
    if (stored != session.siteId)
        note(store, *session.siteId);
}

} // namespace SiteData
