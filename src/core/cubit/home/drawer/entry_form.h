#pragma once

#include <QFuture>

#include "core/network/api_reply.h"

class QWidget;

// What the customer and product forms share when they save.
namespace EntryForm {

// Whether the signed-in user holds the right to save this form; when not,
// "no_access" is told. The right is checked where the form is saved, not
// only where its screen opens.
bool allowed(bool right, const QWidget *context);

// Whether a save's reply says the back office took the record. When not, the
// cashier is told why: the back office's refusal as a notice, any other
// failure in a dialog.
bool accepted(QFuture<ApiReply> &done, const QWidget *context);

// A record kept on this machine while offline, or "thereWasAnError" told
// when the store did not take it. Returns `kept`.
bool keptOffline(bool kept, const QWidget *context);

} // namespace EntryForm
