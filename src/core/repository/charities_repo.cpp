#include "core/repository/charities_repo.h"
#include "core/session/session.h"
#include "base/future_anchor.h"

#include <QCoreApplication>

#include "core/network/api_paths.h"
#include "core/network/api_service.h"
#include "core/repository/json_cache.h"
#include "core/repository/storage_keys.h"
#include "base/log.h"

QFuture<QList<Charity>> CharitiesRepo::getCharities(Session &session, QObject *owner)
{
    // Taken now, so that the reply step captures the store pointer and not the Session reference.
    LocalStore *store = &session.store();
    return session.api().get(ApiPaths::charities()).then(futureAnchor(), whileAlive(owner ? owner : session.context(), [store](const ApiReply &reply) {
        qCDebug(lcNetwork) << "charities:" << reply.status;
        // The test is for exactly 200: a 201 or 204 also ends here.
        if (reply.status != 200)
            return QList<Charity>();
        // Read whole before anything changes: a bad reply keeps the old list.
        JsonRead::requireObject(reply.body, "the charities reply");
        // Null when the key is absent; the empty list made from it is still saved and replaces the
        // stored one.
        const Json *list = JsonRead::optArray(reply.body, "charities");
        QList<Charity> charities = list ? Charities::fromJson(*list) : QList<Charity>();
        saveCharities(*store, charities);
        return charities;
    }));
}

// Gives false both when the write reports failure and when it throws, so getCharities can ignore
// the outcome and still return its list.
bool CharitiesRepo::saveCharities(LocalStore &store, const QList<Charity> &charities)
{
    try {
        const bool stored = JsonCache::write(store, StorageKeys::charities, Charities::toJson(charities));
        qCDebug(lcStore) << "----------charities were saved----------";
        return stored;
    } catch (const std::exception &e) {
        // The list loaded is still returned; the next load stores it again.
        qCWarning(lcStore) << "the charities could not be stored:" << e.what();
        return false;
    }
}

std::optional<QList<Charity>> CharitiesRepo::getCachedCharities(LocalStore &store)
{
    // An absent value becomes an empty array, so it takes the same path as a stored "[]" and ends
    // as none.
    const Json stored = JsonCache::read(store, StorageKeys::charities).value_or(Json::array());
    qCDebug(lcStore) << "cached charities:" << stored.size();
    const QList<Charity> charities = Charities::fromJson(stored);
    if (charities.isEmpty())
        return std::nullopt;
    qCDebug(lcStore) << "----------charities got----------";
    return charities;
}
