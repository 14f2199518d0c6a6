/*
 * Passes catalogue errors and notices on together with the stored context, which the QPointer
 * turns into null once that widget has been destroyed.
 */
#include "ui/helper/app_products_feedback.h"

#include "ui/helper/app_toast.h"
#include "ui/widgets/dialog/app_dialogs.h"

void AppProductsFeedback::errorDialog(const QString &key, std::function<void()> retry)
{
    ErrorDialogOptions options;
    options.error = key;
    if (retry) {
        options.cancel = true;
        options.onOkTap = std::move(retry);
    }
    AppDialogs::showErrorDialog(_context, std::move(options));
}

void AppProductsFeedback::toast(const QString &key)
{
    AppToast::toast(key, _context);
}
