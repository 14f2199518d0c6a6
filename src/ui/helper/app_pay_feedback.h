#pragma once

#include "core/cubit/home/invoice/pay_cubit_hooks.h"

// Paying's sounds, notices and dialogs as the main window gives them: the
// one sound player, toasts, the error dialog, the network-error page, the
// pay dialog closed by its own frame, and https pages opened by the system.
class AppPayFeedback : public PayFeedback
{
public:
    void sound(const QString &asset) override;
    void toast(const QString &message) override;
    void errorDialog(const QWidget *context, const QString &error) override;
    void noticeDialog(const QWidget *context, const QString &error) override;
    void retryDialog(const QWidget *context, const QString &error, std::function<void()> retry) override;
    void showNetworkError(const QWidget *context) override;
    void closePayDialog(const QWidget *context) override;
    void openUrl(const QString &url) override;

    // The one instance the pay dialogs install when the holder has none.
    static AppPayFeedback *instance();
};
