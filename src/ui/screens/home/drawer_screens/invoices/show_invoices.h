#pragma once

#include <QFuture>
#include <QList>
#include <QString>

#include "core/model/invoice.h"

class QWidget;

// The invoice-list dialog with the given sales under a title key; with
// credit the customers' unpaid invoices are loaded from the back office.
QFuture<void> showInvoices(QWidget *context, const QList<Invoice> &invoices, const QString &titleKey, bool credit = false);
