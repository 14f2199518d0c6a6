#pragma once

#include "core/utils/feedback_bridge.h"

// The main window's side of Feedback: notices through AppToast, the sign-in
// failure bar through AppSnackBar, the error and warning dialogs through
// AppDialogs (a warning is dismissible), sounds through the one sound player.
class AppFeedbackScreens : public Feedback::Screens
{
public:
    void toast(const QString &message, const QObject *context) override;
    void loginFailBar(const QObject *context, const QString &message) override;
    void errorDialog(const QObject *context, const QString &error) override;
    void warningDialog(const QObject *context, const QString &body, const QString &confirmText,
                       std::function<void()> onOk) override;
    void playSound(const QString &asset) override;
};
