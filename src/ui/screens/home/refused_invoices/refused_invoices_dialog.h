#pragma once

#include <QFuture>

class QWidget;
class Session;

// The refused sales: each with the back office's message, to send again
// (one or all) or, after a confirmation, to drop for good. Nothing leaves
// the list without a person's action. Sending again goes through `session`.
QFuture<void> showRefusedInvoices(QWidget *context, Session &session);
