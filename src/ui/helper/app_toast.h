#pragma once

#include <QFuture>
#include <QString>
#include <optional>

class QWidget;
class FloatingBar;

// Short notices of the whole program and desktop notifications.
class AppToast
{
public:
    static constexpr int shownMs = 2000;
    static constexpr int slideMs = 1000;

    // Shows the translation of the message (a text without a locale entry,
    // such as a back-office message, as it is) in a yellow bar at the bottom
    // of the context's window (default: the navigator's) for two seconds. The
    // bar is made on the next turn of the event loop, so it lands over the
    // screen that is current then; the future completes at once.
    static QFuture<void> toast(const QString &message, const QWidget *context = nullptr);

    // Removes the desktop notifications shown so far and shows a new one
    // (an empty body without a subtitle). Completes when the system has it;
    // where there is no notification service nothing is shown.
    static QFuture<void> notification(const QString &title, const std::optional<QString> &subtitle = std::nullopt);

    // Builds and shows the bar at once (toast() calls it on the next turn).
    static FloatingBar *showBar(const QString &message, const QWidget *context);
};
