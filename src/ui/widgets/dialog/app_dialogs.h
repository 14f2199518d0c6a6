#pragma once

#include <QFuture>
#include <QString>
#include <functional>

#include "ui/widgets/dialog/alert_dialog.h"

class DialogFrame;
class QWidget;

struct ErrorDialogOptions
{
    QString error = QStringLiteral("thereWasAnError"); // locale key, or a text shown as it is
    bool cancel = false;                               // add a cancel button
    QString confirmText = QStringLiteral("tryAgain");  // locale key of the confirm button
    std::function<void()> onOkTap;                     // run after the confirm button closed the dialog
};

struct WarningDialogOptions
{
    QWidget *body = nullptr;        // the content (taken over)
    QString confirmText;            // locale key of the confirm button
    bool dismissible = true;        // closed by a tap outside and by Escape
    std::function<void()> onOkTap;  // run after the confirm button closed the dialog
};

// Every modal dialog of the main window: the error and warning dialogs and
// the general titled dialog on which the screens build theirs.
class AppDialogs
{
public:
    static inline const QString failureSound = QStringLiteral("audio/add_to_cart_failed.mp3");

    // Shows the error dialog without waiting for it, then plays the failure
    // sound. Closed by a tap outside and by Escape. Returns the dialog.
    static DialogFrame *showErrorDialog(const QWidget *context, ErrorDialogOptions options = {});
    // Shows a warning with one confirm button, without waiting for it.
    static DialogFrame *showWarningDialog(const QWidget *context, WarningDialogOptions options);
    // Shows the general dialog; completes when it has been closed. Holders
    // not given in the options are taken from above the caller's context.
    static QFuture<void> showAlertDialog(const QWidget *context, AppAlertDialogOptions options);

    // The dialog, wrapped so that its subtree finds the caller's payment
    // and units holders again when isPay or isUnit is set.
    static QWidget *blocProviders(const QWidget *context, AppAlertDialog *dialog, bool isPay, bool isUnit);
};
