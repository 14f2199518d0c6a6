/*
 * Turns each measurement-set request into a future that ends in a plain value. Every call passes
 * through a continuation that logs the reply and catches whatever the request or the parsing
 * throws. Reads go through readSizes, while the writing calls share statusIs200, so a caller sees
 * an empty list or false and finds the reason only in the log.
 */
#include "core/repository/sizes_repository.h"

#include "core/network/api_paths.h"
#include "core/network/api_service.h"
#include "base/log.h"

namespace {

QString sizePath(qint64 id) { return ApiPaths::sizes() + QStringLiteral("/%1").arg(id); }

// Measurements and names are customer data: the body only at debug level.
void logReply(const char *what, const ApiReply &reply)
{
    qCInfo(lcNetwork) << what << "status:" << reply.status;
    qCDebug(lcNetwork) << what << "body:" << reply.bytes << "bytes"; // measurements name the customer
}

void logFailure(const char *what, const std::exception_ptr &error)
{
    qCWarning(lcNetwork) << what << "failed:" << errorText(error);
}

// Reads all or nothing: an exception from one record leaves the loop, and getSizes then gives an
// empty list instead of the sets read so far.
QList<Size> readSizes(const ApiReply &reply)
{
    JsonRead::requireObject(reply.body, "the measurement sets reply");
    QList<Size> sizes;
    if (const Json *data = JsonRead::optArray(reply.body, "data")) {
        sizes.reserve(qsizetype(data->size()));
        for (const Json &e : *data)
            sizes.append(Size::fromJson(e));
    }
    return sizes;
}

QFuture<bool> statusIs200(QFuture<ApiReply> call, const char *what)
{
    // The continuation takes the future itself, not its value, so it also runs after a failed
    // call; result() then rethrows inside the try, where the error becomes false.
    return call.then([what](QFuture<ApiReply> done) {
        try {
            const ApiReply reply = done.result();
            logReply(what, reply);
            // Other success codes count as failure too: a reply with 201 gives false.
            return reply.status == 200;
        } catch (...) {
            logFailure(what, std::current_exception());
            return false;
        }
    });
}

} // namespace

QFuture<QList<Size>> SizesRepository::getSizes(qint64 customerId) const
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("customer_id"), QString::number(customerId));
    return _api->get(ApiPaths::sizes(), query).then([](QFuture<ApiReply> done) {
        try {
            const ApiReply reply = done.result();
            logReply("measurement sets", reply);
            return readSizes(reply);
        } catch (...) {
            logFailure("measurement sets", std::current_exception());
            return QList<Size>();
        }
    });
}

QFuture<bool> SizesRepository::setSizes(const SizeDTO &size, std::optional<qint64> id) const
{
    // The id alone picks the verb: id 7 sends a PUT to the sizes path plus "/7", no id sends a
    // POST to the bare path.
    if (id)
        return statusIs200(_api->put(sizePath(*id), size.toJson()), "update measurement set");
    return statusIs200(_api->post(ApiPaths::sizes(), size.toJson()), "add measurement set");
}

QFuture<bool> SizesRepository::removeSize(qint64 id) const
{
    return statusIs200(_api->remove(sizePath(id)), "delete measurement set");
}
