#include "ui/screens/home/drawer_screens/invoices/show_invoices.h"

#include "ui/helper/app_toast.h"
#include "ui/widgets/app_text.h"

void showInvoices(QWidget *context, const QList<Invoice> &invoices, const QString &titleKey, bool credit)
{
    // The list dialog comes with the back-office screens; until then the
    // chip tells how many sales the list holds.
    Q_UNUSED(credit)
    AppToast::toast(AppText::translate(context, titleKey) + QStringLiteral(": ") + QString::number(invoices.size()),
                    context);
}
