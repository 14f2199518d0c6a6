/*
 * Fetches the sections from the back office, stores them as a JSON list and reads that list back.
 * The network path parses first and saves second, so the stored list is replaced only after a
 * reply with status 200 was read whole. Saving is best effort: a failure is logged and the caller
 * still gets the sections.
 */
#include "core/repository/tables_categories_repository.h"
#include "core/session/session.h"
#include "base/future_anchor.h"

#include "core/network/api_paths.h"
#include "core/network/api_service.h"
#include "core/repository/storage_keys.h"
#include "core/repository/tables_list_reader.h"

QFuture<QList<Section>> TablesCategoriesRepository::getTablesCategories(Session &session, QObject *owner)
{
    LocalStore *store = &session.store();
    return session.api().get(ApiPaths::tablesCategories())
        .then(QtFuture::Launch::Sync, whileAlive(owner ? owner : session.context(), [store](QFuture<ApiReply> done) {
            ApiReply reply;
            try {
                reply = done.result();
            } catch (const std::exception &e) {
                qCWarning(lcNetwork) << "sections could not be loaded:" << e.what();
                return QList<Section>();
            }
            if (reply.status != 200)
                return QList<Section>();
            // This stands outside the try above, so a malformed section fails the future and
            // leaves the stored list as it was.
            const QList<Section> sections = TablesListReader::read<Section>(reply.body, "sections");
            saveTablesCategories(*store, sections);
            return sections;
        }));
}

void TablesCategoriesRepository::saveTablesCategories(LocalStore &store, const QList<Section> &sections)
{
    try {
        // Failure can come back as false or as an exception; both end in a warning, so a full or
        // locked store cannot cost the caller the sections it just loaded.
        if (!JsonCache::write(store, StorageKeys::tablesCategories, TablesListReader::write(sections)))
            qCWarning(lcStore) << "the sections could not be stored";
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the sections could not be stored:" << e.what();
    }
    qCDebug(lcStore) << "----------tablesCategories were saved----------: ";
}

std::optional<QList<Section>> TablesCategoriesRepository::getCachedTablesCategories(LocalStore &store)
{
    const auto sections = TablesListReader::cached<Section>(store, StorageKeys::tablesCategories, "the stored sections");
    qCDebug(lcStore) << "----------tablesCategories got----------";
    return sections;
}
