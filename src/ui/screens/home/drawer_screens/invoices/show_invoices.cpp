/*
 * Puts a new InvoiceScreen into an alert dialog. The opener serves both as the screen's context
 * and as the dialog's, and the returned future is the dialog's own.
 */
#include "ui/screens/home/drawer_screens/invoices/show_invoices.h"

#include "ui/screens/home/drawer_screens/invoices/invoice_screen.h"
#include "ui/widgets/dialog/app_dialogs.h"

QFuture<void> showInvoices(Session &session, QWidget *context, const QList<Invoice> &invoices, const QString &titleKey,
                           bool credit, bool waiting)
{
    auto *screen = new InvoiceScreen(session, invoices, credit, context, nullptr, waiting);
    return AppDialogs::showAlertDialog(context, AppAlertDialogOptions{.title = titleKey, .children = {screen}});
}
