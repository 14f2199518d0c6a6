/*
 * Checks shared by forms that save a record: the right beforehand, then the server's reply or the
 * local store's answer. Each tells the user about a failure and returns whether it succeeded.
 */
#include "core/cubit/home/drawer/entry_form.h"

#include <QWidget>

#include "core/network/api_exception.h"
#include "core/repository/join_error_messages.h"
#include "core/utils/feedback_bridge.h"

namespace EntryForm {

bool allowed(bool right, const QWidget *context)
{
    if (!right)
        Feedback::toast(QStringLiteral("no_access"), context);
    return right;
}

bool accepted(QFuture<ApiReply> &done, const QWidget *context)
{
    ApiReply reply;
    try {
        // Rethrows whatever the request failed with, so that ends in the dialog.
        reply = done.result();
    } catch (...) {
        Feedback::errorDialog(context, errorText(std::current_exception()));
        return false;
    }
    if (const std::optional<QString> notice = refusalNotice(reply)) {
        Feedback::toast(*notice, context);
        return false;
    }
    // Reached only without a refusal notice; 299 passes, 300 does not.
    if (reply.status > 299) {
        Feedback::errorDialog(context, QStringLiteral("thereWasAnError"));
        return false;
    }
    return true;
}

bool keptOffline(bool kept, const QWidget *context)
{
    if (!kept)
        Feedback::errorDialog(context, QStringLiteral("thereWasAnError"));
    return kept;
}

} // namespace EntryForm
