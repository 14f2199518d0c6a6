/*
 * Builds a floating bar over a window and shows it at once. The context widget, or the navigator's
 * current one when none is given, supplies the window and is passed to the translation. Without a
 * window a warning is logged and null returned, so callers must check the result before using it.
 */
#include "ui/helper/app_snack_bar.h"

#include "base/log.h"
#include "ui/helper/navigator.h"
#include "ui/resources/app_colors.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/floating_bar.h"

FloatingBar *AppSnackBar::showSnackBar(const QWidget *context, const QString &message)
{
    const QWidget *from = context ? context : navigatorKey.currentContext();
    QWidget *host = from ? from->window() : nullptr;
    if (!host) {
        qCWarning(lcApp) << "sign-in bar without a window to show it in";
        return nullptr;
    }
    FloatingBarOptions options;
    options.text = AppText::translate(from, message);
    options.background = AppColors::red();
    options.textColor = AppColors::cardLightMode();
    options.fontSize = Length::sp(12);
    options.padding = QMargins(16, 14, 16, 14);
    options.radius = Length(4);
    options.place = FloatingBarOptions::Place::BottomStartThird;
    options.bottomGap = Length(10);
    options.showMs = shownMs;
    auto *bar = new FloatingBar(host, std::move(options));
    bar->present();
    return bar;
}
