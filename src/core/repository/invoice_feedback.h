#pragma once

#include <QString>
#include <functional>

// Where the invoice repositories' feedback goes. The screens pass the
// program's notice (AppToast.toast), error dialog (AppDialogs.showErrorDialog)
// and translation; the queue holder reads the queue again. Unset
// members: notices and dialogs are only logged, texts are translated with
// the main window's locale (LocaleEx::tr), nothing is refreshed.
struct InvoiceFeedback
{
    std::function<void(const QString &message)> toast;       // a message key or a composed text
    std::function<void(const QString &message)> errorDialog; // called with the dialog's default key
    std::function<QString(const QString &key)> translate;
    // After every queued sale of the signed-in store has been uploaded
    // (the queue holder reads the queue again, and its screens redraw).
    std::function<void()> queueUploaded;
};
