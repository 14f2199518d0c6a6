/*
 * Hands out lambdas that capture nothing, so they depend on no object's lifetime; notices and
 * errors pass no context widget and leave the place to the helpers.
 */
#include "ui/helper/app_feedback.h"

#include "ui/helper/app_toast.h"
#include "ui/helper/sound.h"
#include "ui/widgets/dialog/app_dialogs.h"

FeedbackSinks::SoundSink AppFeedback::soundSink()
{
    return [](const QString &asset) { sound(asset); };
}

FeedbackSinks::NoticeSink AppFeedback::noticeSink()
{
    return [](const QString &message) { AppToast::toast(message); };
}

FeedbackSinks::ErrorSink AppFeedback::errorSink()
{
    return [](const QString &error) { AppDialogs::showErrorDialog(nullptr, ErrorDialogOptions{.error = error}); };
}
