/*
 * Forwards feedback from code that knows its context only as a QObject to the toasts, bars and
 * dialogs, which take widgets. contextWidget makes that conversion for the four methods with a
 * context; playSound needs none. No state is kept between calls.
 */
#include "ui/helper/app_feedback_screens.h"

#include "ui/helper/app_snack_bar.h"
#include "ui/helper/context_widget.h"
#include "ui/helper/app_toast.h"
#include "ui/helper/sound.h"
#include "ui/widgets/dialog/app_dialogs.h"
#include "ui/widgets/dialog/dialog_message.h"

void AppFeedbackScreens::toast(const QString &message, const QObject *context)
{
    AppToast::toast(message, contextWidget(context));
}

void AppFeedbackScreens::loginFailBar(const QObject *context, const QString &message)
{
    AppSnackBar::showSnackBar(contextWidget(context), message);
}

void AppFeedbackScreens::errorDialog(const QObject *context, const QString &error)
{
    AppDialogs::showErrorDialog(contextWidget(context), ErrorDialogOptions{.error = error});
}

void AppFeedbackScreens::warningDialog(const QObject *context, const QString &body, const QString &confirmText,
                                       std::function<void()> onOk)
{
    // The text is wrapped in a widget because this dialog takes a body widget, where the error
    // dialog takes a string. The callback is moved into the options.
    AppDialogs::showWarningDialog(contextWidget(context), WarningDialogOptions{.body = new DialogMessage(body),
                                                                .confirmText = confirmText,
                                                                .dismissible = true,
                                                                .onOkTap = std::move(onOk)});
}

void AppFeedbackScreens::playSound(const QString &asset) { sound(asset); }
