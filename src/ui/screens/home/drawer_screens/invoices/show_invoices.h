#pragma once

#include <QFuture>
#include <QList>
#include <QString>

#include "core/model/invoice.h"

class QWidget;
class Session;

// The invoice-list dialog with the given sales under a title key; with
// credit the customers' unpaid invoices are loaded from the back office.
// Waiting: the given sales are the offline queue's, listed (as waiting)
// beside the back office's list.
QFuture<void> showInvoices(Session &session, QWidget *context, const QList<Invoice> &invoices, const QString &titleKey,
                           bool credit = false, bool waiting = false);
