/*
 * Carries out the payment code's requests for sounds, notices, dialogs and pages, and keeps no
 * state of its own. The three error methods open the same dialog and differ in its options: the
 * error alone, an "ok" confirm text, or a callback for the OK button. closePayDialog finds the
 * dialog's frame from the context widget.
 */
#include "ui/helper/app_pay_feedback.h"

#include "core/utils/link_launcher.h"

#include "ui/helper/app_feedback.h"
#include "ui/helper/app_toast.h"
#include "ui/helper/navigator.h"
#include "ui/widgets/dialog/app_dialogs.h"
#include "ui/widgets/dialog/dialog_frame.h"
#include "ui/widgets/network_error_screen.h"

void AppPayFeedback::sound(const QString &asset)
{
    AppFeedback::soundSink()(asset);
}

void AppPayFeedback::toast(const QString &message)
{
    AppToast::toast(message);
}

void AppPayFeedback::errorDialog(const QWidget *context, const QString &error)
{
    AppDialogs::showErrorDialog(context, ErrorDialogOptions{.error = error});
}

void AppPayFeedback::noticeDialog(const QWidget *context, const QString &error)
{
    AppDialogs::showErrorDialog(context, ErrorDialogOptions{.error = error, .confirmText = QStringLiteral("ok")});
}

void AppPayFeedback::retryDialog(const QWidget *context, const QString &error, std::function<void()> retry)
{
    AppDialogs::showErrorDialog(context, ErrorDialogOptions{.error = error, .onOkTap = std::move(retry)});
}

void AppPayFeedback::showNetworkError(const QWidget *context)
{
    pushPage(context, new NetworkErrorScreen(false));
}

void AppPayFeedback::closePayDialog(const QWidget *context)
{
    // With a null context, or one for which no frame is found, nothing is closed.
    if (DialogFrame *frame = context ? DialogFrame::of(context) : nullptr)
        frame->close();
}

void AppPayFeedback::openUrl(const QString &url)
{
    // Only https pages are opened.
    LinkLauncher::openHttps(url);
}

AppPayFeedback *AppPayFeedback::instance()
{
    // Built on the first call and kept until the program ends; callers must not delete it.
    static AppPayFeedback feedback;
    return &feedback;
}
