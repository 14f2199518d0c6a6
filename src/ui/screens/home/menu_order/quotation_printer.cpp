/*
 * Hands an order to the printing holder found above the context, together with receipt data that
 * keeps the cart; without a holder the request ends in a logged warning.
 */
#include "ui/screens/home/menu_order/quotation_printer.h"

#include "core/cubit/home/invoice/print_request.h"
#include "core/cubit/home/invoice/printers/printers_cubit.h"
#include "core/model/tables/order.h"
#include "base/log.h"
#include "ui/helper/app_printers_feedback.h"
#include "ui/helper/bloc_provider.h"
#include "ui/screens/home/widgets/print_routing.h"

void printQuotation(Session &session, const QWidget *context, const Order &order)
{
    // A null context skips the lookup and ends in the same warning.
    PrintersCubit *printers = context ? BlocProvider::of<PrintersCubit>(context) : nullptr;
    if (!printers) {
        qCWarning(lcPrinting) << "the quotation cannot be printed: no printing holder above the dialog";
        return;
    }
    // Set before printing, so it is in place when the print starts.
    printers->setFeedback(AppPrintersFeedback::instance());
    // The order is not the cart's sale: nothing of the cart goes on its page.
    printers->printQuotation(order, receiptDataFor(context, session, PrintRequest{.keepCart = true}));
}
