/*
 * Fetches the start-up data, checks and reads the reply, and keeps it in the session's store
 * together with the id of the user it belongs to. Reading the cache back needs that same id, so
 * one user's data is not handed to another. Saving and a successful cache read both also set the
 * copy held in memory.
 */
#include "core/model/safe_json.h"
#include "core/repository/init_data_repository.h"

#include "core/network/api_service.h"
#include "core/repository/local_store.h"
#include "core/session/session.h"
#include "base/log.h"

QFuture<ApiReply> InitDataRepository::getInit()
{
    return _session->api().get(QStringLiteral("/app/init-data"));
}

Init InitDataRepository::readReply(const ApiReply &reply)
{
    // The status is tested before the JSON check, so an HTML error page with status 502 is
    // reported as HTTP 502, not as a format error.
    if (reply.status >= 300) {
        QString message = QStringLiteral("the start-up data could not be loaded (HTTP %1)").arg(reply.status);
        QString serverMessage;
        if (reply.body->is_object() && reply.body->contains("message") && reply.body["message"].is_string())
            serverMessage = toQString(reply.body["message"]);
        if (!serverMessage.isEmpty())
            message += QStringLiteral(": ") + serverMessage;
        throw InitLoadError(message.toStdString(), reply.status, serverMessage);
    }
    if (!reply.bodyIsJson)
        throw DataFormatError("data format error: the start-up data reply is not JSON");
    try {
        return Init::fromJson(reply.body);
    } catch (const DataFormatError &e) {
        throw DataFormatError(std::string("the start-up data could not be read: ") + e.what());
    }
}

void InitDataRepository::saveInit(const Init &init, const std::optional<qint64> &ownerUserId)
{
    // The owner is cleared first: a write that stops half-way leaves a cache
    // that no user reuses, never one credited to the wrong user.
    if (!_session->store().removeData(cacheOwnerKey))
        throw StorageError("the start-up data could not be stored");
    if (!_session->store().saveJson(cacheKey, init.toJson()))
        throw StorageError("the start-up data could not be stored");
    // Without an owner id the data is still stored, but getCachedInit will not return it, as the
    // owner key was removed above.
    if (ownerUserId && !_session->store().saveData(cacheOwnerKey, QVariant::fromValue<qint64>(*ownerUserId)))
        throw StorageError("the start-up data could not be stored");
    // Reached only after the writes succeeded; a throw above leaves the earlier value in memory.
    _init = init;
    qCDebug(lcStore) << "----------initData were saved----------";
}

std::optional<Init> InitDataRepository::getCachedInit(const std::optional<qint64> &userId)
{
    const QVariant text = _session->store().getData(cacheKey);
    const QVariant owner = _session->store().getData(cacheOwnerKey);
    // Decided before parsing, so a damaged cache of another user gives none instead of an
    // exception.
    if (!text.isValid() || !userId || !owner.isValid() || owner.toLongLong() != *userId)
        return std::nullopt;
    const std::string bytes = text.toString().toStdString();
    const Json json = SafeJson::parse(bytes);
    if (json.is_discarded() || !json.is_object())
        throw DataFormatError("data format error: the cached start-up data is not a JSON object");
    _init = Init::fromJson(json);
    return _init;
}

std::optional<Init> InitDataRepository::getCachedInit()
{
    return getCachedInit(_session->userId());
}

