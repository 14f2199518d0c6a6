/*
 * Sends each piece of feedback to two receivers in turn: the observer first, if one is set, then
 * the installed screens. Both are process-wide and looked up afresh on each call, so a setter
 * takes effect from the next call on. The online test goes past both and asks the connectivity
 * monitor.
 */
#include "core/utils/feedback_bridge.h"

#include <QPointer>

#include "core/network/my_connectivity.h"
#include "base/log.h"
#include "core/utils/app_localizations.h"

namespace {
Feedback::Observer &observer()
{
    static Feedback::Observer o;
    return o;
}

Feedback::Screens *&installedScreens()
{
    static Feedback::Screens *installed = nullptr;
    return installed;
}

Feedback::Screens &screens()
{
    // A plain Screens has empty methods, so callers need no null test, and after
    // setScreens(nullptr) calls land here again.
    static Feedback::Screens none;
    Feedback::Screens *installed = installedScreens();
    return installed ? *installed : none;
}

void tell(const QString &kind, const QString &text)
{
    if (observer())
        observer()(kind, text);
}
} // namespace

namespace Feedback {

void toast(const QString &message, const QObject *context)
{
    tell(QStringLiteral("toast"), message);
    screens().toast(message, context);
}

void loginFailBar(const QObject *context, const QString &message)
{
    qCInfo(lcApp) << "sign-in refused";
    tell(QStringLiteral("loginFailBar"), message);
    screens().loginFailBar(context, message);
}

// A locale key is shown translated. A failure's own text (the transport's
// or a reader's, in English) comes under the translated general message,
// so an Arabic screen never shows an English-only dialog.
QString dialogText(const QString &error)
{
    // An unchanged result counts as "no translation", so a key whose translation equals the key
    // also gets the general message above it.
    const QString translated = LocaleEx::tr(error);
    if (translated != error)
        return translated;
    return LocaleEx::tr(QStringLiteral("thereWasAnError")) + QStringLiteral("\n\n") + error;
}

void errorDialog(const QObject *context, const QString &error)
{
    // The observer hears the raw key or text; only the screens get the translated one.
    tell(QStringLiteral("errorDialog"), error);
    screens().errorDialog(context, dialogText(error));
}

void warningDialog(const QObject *context, const QString &body, const QString &confirmText, std::function<void()> onOk)
{
    tell(QStringLiteral("warningDialog"), body);
    screens().warningDialog(context, body, confirmText, std::move(onOk));
}

void playSound(const QString &asset)
{
    tell(QStringLiteral("sound"), asset);
    screens().playSound(asset);
}

bool isOnline()
{
    return connectivity().isOnline();
}

void setObserver(Observer o)
{
    // An empty function switches observing off, because tell tests it before calling.
    observer() = std::move(o);
}

void setScreens(Screens *s)
{
    installedScreens() = s;
}

} // namespace Feedback
