/*
 * Builds a set of callbacks that show messages and translate texts through one screen widget. They
 * hold it by guarded pointer, so after its deletion they pass null instead of a dangling address.
 */
#include "ui/helper/invoice_feedback_for.h"

#include <QPointer>

#include "ui/helper/app_toast.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/app_dialogs.h"

InvoiceFeedback invoiceFeedbackFor(QWidget *where)
{
    QPointer<QWidget> self(where);
    InvoiceFeedback feedback;
    feedback.toast = [self](const QString &message) { AppToast::toast(AppText::translate(self, message), self); };
    feedback.errorDialog = [self](const QString &message) {
        AppDialogs::showErrorDialog(self, ErrorDialogOptions{.error = message});
    };
    feedback.translate = [self](const QString &key) { return AppText::translate(self, key); };
    return feedback;
}
