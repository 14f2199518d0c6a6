/*
 * Passes user feedback (toasts, the sign-in bar, dialogs, sounds) on to the UI helpers, telling
 * one optional observer first. Each call that shows or plays something goes through tell() before
 * its helper, so the observer hears of it even if the helper then fails. The observer is state
 * shared by the whole process.
 */
#include "core/cubit/auth/feedback_bridge.h"

#include <QWidget>

#include "core/network/my_connectivity.h"
#include "core/utils/log.h"
#include "ui/helper/app_snack_bar.h"
#include "ui/helper/app_toast.h"
#include "ui/helper/sound.h"
#include "ui/localization/app_localizations.h"
#include "ui/widgets/dialog/app_dialogs.h"
#include "ui/widgets/dialog/dialog_message.h"

namespace {
// Built on first use, so setObserver() works however early it is called; it starts empty.
Feedback::Observer &observer()
{
    static Feedback::Observer o;
    return o;
}

void tell(const QString &kind, const QString &text)
{
    // An empty std::function must not be called, hence the test.
    if (observer())
        observer()(kind, text);
}
} // namespace

namespace Feedback {

void toast(const QString &message, const QWidget *context)
{
    tell(QStringLiteral("toast"), message);
    AppToast::toast(message, context);
}

void loginFailBar(const QWidget *context, const QString &message)
{
    qCInfo(lcApp) << "sign-in refused";
    tell(QStringLiteral("loginFailBar"), message);
    AppSnackBar::showSnackBar(context, message);
}

// A locale key is shown translated. A failure's own text (the transport's
// or a reader's, in English) comes under the translated general message,
// so an Arabic screen never shows an English-only dialog.
QString dialogText(const QString &error)
{
    const QString translated = LocaleEx::tr(error);
    // A text that comes back unchanged from tr() counts as having no translation, so a key
    // translated to itself also lands under the general message.
    if (translated != error)
        return translated;
    return LocaleEx::tr(QStringLiteral("thereWasAnError")) + QStringLiteral("\n\n") + error;
}

void errorDialog(const QWidget *context, const QString &error)
{
    // The observer gets the raw key or text, not the translated dialog text.
    tell(QStringLiteral("errorDialog"), error);
    AppDialogs::showErrorDialog(context, ErrorDialogOptions{.error = dialogText(error)});
}

void warningDialog(const QWidget *context, const QString &body, const QString &confirmText, std::function<void()> onOk)
{
    tell(QStringLiteral("warningDialog"), body);
    AppDialogs::showWarningDialog(context, WarningDialogOptions{.body = new DialogMessage(body),
                                                                .confirmText = confirmText,
                                                                .dismissible = true,
                                                                .onOkTap = std::move(onOk)});
}

void playSound(const QString &asset)
{
    tell(QStringLiteral("sound"), asset);
    sound(asset);
}

bool isOnline()
{
    return connectivity().isOnline();
}

void setObserver(Observer o)
{
    // Replaces the previous observer; an empty function ends the reporting.
    observer() = std::move(o);
}

} // namespace Feedback
