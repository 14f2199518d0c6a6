#include "core/repository/refused_records.h"

#include "core/repository/local_store.h"
#include "core/network/api_reply.h"
#include <QDateTime>

#include "core/repository/json_cache.h"
#include "base/log.h"

using namespace JsonRead;

namespace {

QString fieldText(const Json &record, const char *key)
{
    const auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return {};
    return it->is_string() ? toQString(*it).trimmed() : QString::fromStdString(it->dump());
}

} // namespace

namespace RefusedRecords {

bool setAside(LocalStore &store, const QString &pendingKey, const QString &refusedKey, const char *field,
              const std::function<bool(const Json &)> &isIt, int status, const QString &reason,
              const QDateTime &refusedAt)
{
    try {
        const std::optional<Json> stored = JsonCache::read(store, pendingKey);
        if (!stored || !stored->is_array())
            return false;
        Json left = Json::array();
        std::optional<Json> moved;
        for (const Json &body : *stored) {
            if (!moved && isIt(body)) {
                moved = body;
                continue;
            }
            left.push_back(body);
        }
        if (!moved)
            return false;
        Json refused = JsonCache::read(store, refusedKey).value_or(Json::array());
        requireArray(refused, "the refused records");
        refused.push_back(Json{{"message", reason.toStdString()},
                               {"status", status},
                               {"refused_at", refusedAt.toString(Qt::ISODate).toStdString()},
                               {field, *moved}});
        if (store.saveDataWith({{pendingKey, QString::fromStdString(left.dump())},
                                           {refusedKey, QString::fromStdString(refused.dump())}},
                                          [] { return true; }))
            return true;
        qCWarning(lcStore) << "a refused record could not be set aside; it stays in the upload list";
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "a refused record could not be set aside:" << e.what();
    }
    return false;
}

QList<RefusedRecord> read(LocalStore &store, const QString &refusedKey, const char *field, const char *codeField)
{
    QList<RefusedRecord> out;
    const std::optional<Json> stored = JsonCache::read(store, refusedKey);
    if (!stored)
        return out;
    requireArray(*stored, "the refused records");
    for (const Json &entry : *stored) {
        requireObject(entry, "a refused record");
        const Json *record = optObject(entry, field);
        const Json body = record ? *record : Json::object();
        out.append(RefusedRecord{entry, fieldText(body, "ar_name"), fieldText(body, "en_name"), fieldText(body, codeField),
                                 optString(entry, "message").value_or(QString()),
                                 optString(entry, "refused_at").value_or(QString())});
    }
    return out;
}

bool discard(LocalStore &store, const QString &refusedKey, const Json &entry)
{
    try {
        if (!JsonCache::removeFirst(store, refusedKey, entry))
            return false;
        qCInfo(lcStore) << "a refused record is dropped at the cashier's request";
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the refused records could not be updated:" << e.what();
        return false;
    }
}

} // namespace RefusedRecords

bool RefusedRecords::refusesRecord(const ApiReply &reply)
{
    return reply.status >= 400 && reply.status < 500 && reply.status != 401 && reply.status != 403
           && reply.status != 408 && reply.status != 429;
}

bool RefusedRecords::isStatusOne(const Json &body)
{
    if (!body.is_object())
        return false;
    const auto it = body.find("status");
    return it != body.end() && it->is_number_integer() && it->get<qint64>() == 1;
}
