#pragma once

#include <QFuture>
#include <QList>
#include <optional>

#include "core/model/json_reader.h"
#include "core/network/api_reply.h"
#include "core/repository/json_cache.h"
#include "base/log.h"

// What the tables and sections repositories share: their replies and caches
// are JSON lists of records.
namespace TablesListReader {

// The records of the reply's list under key; absent or null gives none.
template <typename T>
QList<T> read(const Json &body, const char *key)
{
    if (!body.is_object())
        return {};
    return JsonRead::optList<T>(body, key).value_or(QList<T>());
}

template <typename T>
Json write(const QList<T> &records)
{
    Json list = Json::array();
    for (const T &r : records)
        list.push_back(r.toJson());
    return list;
}

// The stored list; none when absent or empty.
template <typename T>
std::optional<QList<T>> cached(LocalStore &store, const QString &key, const char *what)
{
    const std::optional<Json> stored = JsonCache::read(store, key);
    if (!stored)
        return std::nullopt;
    JsonRead::requireArray(*stored, what);
    if (stored->empty())
        return std::nullopt;
    QList<T> out;
    for (const Json &e : *stored)
        out.append(T::fromJson(e));
    return out;
}

// True for status 200; a failed call is logged and gives false.
inline QFuture<bool> statusIs200(QFuture<ApiReply> call)
{
    return call.then(QtFuture::Launch::Sync, [](QFuture<ApiReply> done) {
        try {
            return done.result().status == 200;
        } catch (const std::exception &e) {
            qCWarning(lcNetwork) << "table request failed:" << e.what();
            return false;
        }
    });
}

} // namespace TablesListReader
