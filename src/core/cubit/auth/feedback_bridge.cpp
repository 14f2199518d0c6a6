#include "core/cubit/auth/feedback_bridge.h"

#include <QWidget>

#include "core/network/my_connectivity.h"
#include "core/utils/log.h"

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

void toast(const QString &message, const QWidget *context)
{
    tell(QStringLiteral("toast"), message);
    screens().toast(message, context);
}

void loginFailBar(const QWidget *context)
{
    qCInfo(lcApp) << "sign-in refused";
    tell(QStringLiteral("loginFailBar"), QStringLiteral("login_fail"));
    screens().loginFailBar(context);
}

void errorDialog(const QWidget *context, const QString &error)
{
    tell(QStringLiteral("errorDialog"), error);
    screens().errorDialog(context, error);
}

void warningDialog(const QWidget *context, const QString &body, const QString &confirmText, std::function<void()> onOk)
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
    observer() = std::move(o);
}

void setScreens(Screens *s)
{
    installedScreens() = s;
}

} // namespace Feedback
