/*
 * Sends order status changes as PUT requests and reduces each reply to a bool. The actions differ
 * in path, JSON body and whether they close a dialog first; one shared continuation reads the
 * outcome, so callers get false rather than a std::exception from the call.
 */
#include "core/repository/orders_repo.h"

#include "core/utils/feedback_bridge.h"
#include "core/model/json_reader.h"
#include "core/network/api_paths.h"
#include "core/network/api_service.h"
#include "core/utils/app_navigation.h"
#include "base/log.h"

namespace {

QFuture<bool> reportMessage(QFuture<ApiReply> call)
{
    // Taking the future, not its value, makes this run for a failed call too: result() rethrows
    // inside the try.
    return call.then(QtFuture::Launch::Sync, [](QFuture<ApiReply> done) {
        try {
            const ApiReply reply = done.result();
            const auto message = reply.body->is_object() ? reply.body->find("message") : reply.body->end();
            // Tested left to right, so message is dereferenced only once it is known not to be
            // end().
            if (!reply.body->is_object() || message == reply.body->end() || !message->is_string()) {
                qCWarning(lcNetwork) << "order action answered without a message, status" << reply.status;
                return false;
            }
            Feedback::toast(QString::fromStdString(message->get<std::string>()));
            return reply.status == 200;
        } catch (const std::exception &e) {
            qCWarning(lcNetwork) << "order action failed:" << e.what();
            return false;
        }
    });
}

} // namespace

QFuture<bool> OrdersRepo::changeOrderStatusToReady(ApiClient &api, qint64 orderId)
{
    return reportMessage(api.put(ApiPaths::changeOrderStatus(),
                                Json{{"id", orderId}, {"status", 3}, {"new_status", 10}, {"type", "order"}}));
}

QFuture<bool> OrdersRepo::confirmOrder(ApiClient &api, qint64 orderId)
{
    // Runs before the request is made, so the dialog is gone even if the call fails.
    AppNavigation::pop();
    return reportMessage(api.put(ApiPaths::confirmOrder(), Json{{"order_id", orderId}}));
}

QFuture<bool> OrdersRepo::cancelOrder(ApiClient &api, qint64 orderId)
{
    AppNavigation::pop();
    return reportMessage(
        api.put(ApiPaths::cancelOrder(QString::number(orderId)), Json{{"type", "order"}}));
}
