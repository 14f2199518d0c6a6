#pragma once

#include <QString>
#include <functional>

class QObject;

// The feedback that signing in, signing out and the shift calls give the
// cashier, in one place: notices, the sign-in failure bar, the error and
// warning dialogs, sounds and the online test. Every call is also handed to
// the observer when one is set (tests read what the cashier was shown).
namespace Feedback {

void toast(const QString &message, const QObject *context = nullptr);
// `message`: a locale key or the back office's own text.
void loginFailBar(const QObject *context, const QString &message = QStringLiteral("login_fail"));
void errorDialog(const QObject *context, const QString &error);
void warningDialog(const QObject *context, const QString &body, const QString &confirmText,
                   std::function<void()> onOk = {});
void playSound(const QString &asset);
// Whether the machine is online for calls that need the back office.
bool isOnline();

// kind: "toast", "loginFailBar", "errorDialog", "warningDialog", "sound".
using Observer = std::function<void(const QString &kind, const QString &text)>;
void setObserver(Observer observer);

// What shows and plays the feedback. The app shell installs the real one
// (AppFeedbackScreens in ui/helper/app_feedback_screens.h); without one
// nothing is shown or played, and the observer still hears every call.
class Screens
{
public:
    virtual ~Screens() = default;
    virtual void toast(const QString &message, const QObject *context)
    {
        Q_UNUSED(message)
        Q_UNUSED(context)
    }
    virtual void loginFailBar(const QObject *context, const QString &message)
    {
        Q_UNUSED(context)
        Q_UNUSED(message)
    }
    virtual void errorDialog(const QObject *context, const QString &error)
    {
        Q_UNUSED(context)
        Q_UNUSED(error)
    }
    virtual void warningDialog(const QObject *context, const QString &body, const QString &confirmText,
                               std::function<void()> onOk)
    {
        Q_UNUSED(context)
        Q_UNUSED(body)
        Q_UNUSED(confirmText)
        Q_UNUSED(onOk)
    }
    virtual void playSound(const QString &asset) { Q_UNUSED(asset) }
};
// Not owned; it must outlive its installation. Null: none.
void setScreens(Screens *screens);

} // namespace Feedback
