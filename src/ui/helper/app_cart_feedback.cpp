/*
 * Turns the cart's feedback calls into sounds, toasts, dialogs and pages by forwarding them to
 * shared helpers. The stored context serves the no-access dialog alone; the network-error page and
 * the error dialog use the context given in the call. Both notes methods share one callback and
 * differ only in its flag.
 */
#include "ui/helper/app_cart_feedback.h"

#include "ui/helper/app_feedback.h"
#include "ui/helper/app_toast.h"
#include "ui/helper/navigator.h"
#include "ui/widgets/dialog/app_dialogs.h"
#include "ui/widgets/network_error_screen.h"
#include "ui/widgets/no_access_dialog.h"

AppCartFeedback::AppCartFeedback(const QWidget *context, std::function<void(bool)> showCustomerNotes)
    : _context(context), _showCustomerNotes(std::move(showCustomerNotes))
{
}

void AppCartFeedback::sound(const QString &asset)
{
    AppFeedback::soundSink()(asset);
}

void AppCartFeedback::toast(const QString &key)
{
    AppToast::toast(key);
}

void AppCartFeedback::noAccess()
{
    noAccessDialog(_context.data());
}

void AppCartFeedback::customerNotes()
{
    // The callback may still be empty, and calling an empty std::function throws.
    if (_showCustomerNotes)
        _showCustomerNotes(false);
}

void AppCartFeedback::chosenCustomerNotes()
{
    if (_showCustomerNotes)
        _showCustomerNotes(true);
}

void AppCartFeedback::showNetworkError(const QWidget *context)
{
    // As a plain page: its "tryAgain" leads back to signing in.
    pushPage(context, new NetworkErrorScreen(false));
}

void AppCartFeedback::errorDialog(const QWidget *context, const QString &error)
{
    // The dialog plays the failure sound itself.
    AppDialogs::showErrorDialog(context, ErrorDialogOptions{.error = error});
}
