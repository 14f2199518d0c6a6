/*
 * Turns supplier and expense calls to the back office into futures for the screens. A failed
 * supplier call or unreadable list passes on through its future, while the voucher post handles
 * failure itself and ends in a message and a bool.
 */
#include "core/repository/expenses_repo.h"

#include <QPointer>
#include <QPointer>

#include "core/utils/feedback_bridge.h"
#include "core/network/api_service.h"
#include "core/repository/join_error_messages.h"
#include "base/log.h"

namespace {

// The number 1 or 1.0 passes; the text "1", a missing key or a body that is not an object gives
// false.
bool statusIsOne(const Json &body)
{
    if (!body.is_object())
        return false;
    const auto it = body.find("status");
    return it != body.end() && it->is_number() && it->get<double>() == 1;
}

} // namespace

QFuture<QList<Supplier>> ExpensesRepo::getSuppliers() const
{
    return _api->get(QStringLiteral("/api/supplier-selection"))
        .then([](const ApiReply &reply) {
            QList<Supplier> suppliers;
            if (reply.status != 200 || !statusIsOne(reply.body))
                return suppliers;
            return JsonRead::optList<Supplier>(reply.body, "suppliers").value_or(QList<Supplier>());
        });
}

QFuture<bool> ExpensesRepo::addExpenses(const QObject *context, const AddExpenses &expenses) const
{
    // The screen may be gone when the reply arrives; the notice then goes to the main window.
    const QPointer<QObject> ctx(const_cast<QObject *>(context));
    // The continuation takes the finished future, not the reply, so it also runs when the call
    // failed; result() then rethrows inside the try.
    return _api->post(QStringLiteral("/app/expenses"), expenses.toJson())
        .then([ctx](QFuture<ApiReply> done) {
            try {
                const ApiReply reply = done.result();
                qCDebug(lcNetwork) << "add expenses:" << reply.status;
                // Checked before the status, so a reply that carries a refusal gives false even
                // with a status below 300.
                if (const auto notice = refusalNotice(reply)) {
                    Feedback::toast(*notice, ctx.data());
                    return false;
                }
                if (reply.status < 300) {
                    Feedback::toast(QStringLiteral("expenses_added"), ctx.data());
                    return true;
                }
                Feedback::toast(QStringLiteral("addExpensesFailed"), ctx.data());
                return false;
            } catch (...) {
                const QString error = errorText(std::current_exception());
                qCWarning(lcNetwork) << "posting an expense voucher failed:" << error;
                Feedback::errorDialog(ctx.data(), error);
                return false;
            }
        });
}
