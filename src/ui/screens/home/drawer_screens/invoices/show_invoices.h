#pragma once

#include <QFuture>
#include <QList>
#include <QString>

#include "core/model/invoice.h"

class QWidget;

// The invoice-list dialog with the given sales under a title key; with
// credit the customers' unpaid invoices are loaded from the back office.
// Waiting: the given sales are the offline queue's, listed (as waiting)
// beside the back office's list.
QFuture<void> showInvoices(QWidget *context, const QList<Invoice> &invoices, const QString &titleKey, bool credit = false,
                           bool waiting = false);
