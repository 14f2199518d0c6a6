#pragma once

#include <QList>

#include "core/model/credit_invoice.h"
#include "core/model/customer.h"
#include "core/model/init/payment_methods.h"
#include "core/model/invoice.h"

// The invoice list shows the sales still waiting in the offline queue next
// to the back office's rows, and prints or exports any row as a sale.

// The row of a queued sale: its values, its total as the full total (it has
// no "total" and no server id), the customer's names from `customers` (the
// cart's list) by the sale's customer id, and as method name the name in
// `language` ("ar", "en") of the store's payment method whose id, as text,
// is the "method_id" of the sale's first payment line.
CreditInvoice toCreditInvoice(const Invoice &sale, const QList<Customer> &customers,
                              const QList<PaymentMethods> &methods, const QString &language);

// A row as a sale for printing or the PDF: the row's "full_total" is the
// total and the origin is "pos".
Invoice toInvoice(const CreditInvoice &row);

// A row printed or exported again: the till's own record of that sale (by
// its number, the first of `tillSales`) when it holds one, since the back
// office's row lacks the figures its receipt printed (selling prices, line
// taxes, tax entries); else the row as a sale.
Invoice reprintOf(const CreditInvoice &row, const QList<Invoice> &tillSales);
