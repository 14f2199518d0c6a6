#pragma once

#include "core/cubit/home/invoice/pay_cubit_hooks.h"
#include "core/helpers/invoice/receipt_data.h"

class QWidget;
class Session;
class LocalStore;
class PrintersCubit;

// F9: chooses the printer (the printers dialog) and opens the cash drawer.
void selectPrinterFromHome(QWidget *context);

// The print steps checkout hands a sale to, over the app-wide printing
// holder found above `home`. Every step returns at once: the sale is
// already saved, and printing runs on while the cashier goes on.
// The user on the receipts is the one signed in to `session`.
PayPrinting homePrinting(QWidget *home, Session &session);

// What a printout reads of `session` and the home holders above the
// context, taken now.
ReceiptData receiptDataFrom(const QWidget *context, Session &session);
// The same for one print request (a request that keeps the cart reads
// nothing of the cart).
ReceiptData receiptDataFor(const QWidget *context, Session &session, const PrintRequest &request);

// The printers dialog: management mode (openBox) or a tap that prints the
// request on that printer with `data` (taken from the home holders: the
// dialog's context may be a window above them).
void showPrintersDialog(const QWidget *context, PrintersCubit *printers, LocalStore &store, const PrintRequest &request,
                        const ReceiptData &data);
