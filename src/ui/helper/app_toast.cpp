/*
 * Puts notices into a floating bar at the bottom of a window and hands desktop notifications to a
 * separate service. toast only queues the work and returns a finished future, which therefore does
 * not tell whether a bar appeared. showBar later picks the window, translates the text and
 * presents the bar, or logs a warning and returns null when there is no window.
 */
#include "ui/helper/app_toast.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "core/utils/desktop_notifications.h"
#include "base/log.h"
#include "ui/helper/navigator.h"
#include "ui/resources/app_colors.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/floating_bar.h"

FloatingBar *AppToast::showBar(const QString &message, const QWidget *context)
{
    const QWidget *from = context ? context : navigatorKey.currentContext();
    QWidget *host = from ? from->window() : nullptr;
    if (!host) {
        qCWarning(lcApp) << "notice without a window to show it in";
        return nullptr;
    }
    FloatingBarOptions options;
    options.text = AppText::translate(from, message);
    options.background = AppColors::yellow();
    options.textColor = AppColors::primaryColorOne();
    options.fontSize = Length::sp(12);
    options.padding = QMargins(16, 16, 16, 16);
    options.radius = Length::r(5);
    options.place = FloatingBarOptions::Place::BottomCentre;
    // At most 40 percent of the window's width, rounded down: 1024 pixels give 409.
    options.maxWidth = int(host->width() / 2.5);
    // Notices still on screen stay readable: the bar rests above them.
    options.bottomGap = Length::h(5);
    options.textDirection = Qt::LeftToRight;
    options.showMs = shownMs;
    options.slideMs = slideMs;
    options.curve = QEasingCurve::OutCirc;
    auto *bar = new FloatingBar(host, std::move(options));
    bar->present();
    return bar;
}

QFuture<void> AppToast::toast(const QString &message, const QWidget *context)
{
    // Shown on the next turn of the loop, over whatever is current then.
    QPointer<const QWidget> from(context);
    const bool hadContext = context != nullptr;
    // The lambda holds the widget through a QPointer because it may be destroyed before the timer
    // fires; a raw pointer would dangle.
    QTimer::singleShot(0, [message, from, hadContext] {
        if (hadContext && !from) {
            showBar(message, nullptr); // the caller's screen is gone: the navigator's window
            return;
        }
        showBar(message, from.data());
    });
    return QtFuture::makeReadyFuture();
}

QFuture<void> AppToast::notification(const QString &title, const std::optional<QString> &subtitle)
{
    return DesktopNotifications::instance().show(title, subtitle.value_or(QString()));
}
