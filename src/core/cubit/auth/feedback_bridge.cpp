#include "core/cubit/auth/feedback_bridge.h"

#include <QWidget>

#include "core/cubit/network/network_cubit.h"
#include "core/utils/log.h"
#include "ui/helper/bloc_provider.h"
#include "ui/helper/navigator.h"

namespace {
Feedback::Observer &observer()
{
    static Feedback::Observer o;
    return o;
}

void tell(const QString &kind, const QString &text)
{
    if (observer())
        observer()(kind, text);
}
} // namespace

namespace Feedback {

void toast(const QString &message, const QWidget *)
{
    qCInfo(lcApp).noquote() << "notice:" << message;
    tell(QStringLiteral("toast"), message);
}

void loginFailBar(const QWidget *)
{
    qCInfo(lcApp) << "sign-in refused";
    tell(QStringLiteral("loginFailBar"), QStringLiteral("login_fail"));
}

void errorDialog(const QWidget *, const QString &error)
{
    qCWarning(lcApp).noquote() << "error shown:" << error;
    tell(QStringLiteral("errorDialog"), error);
}

void warningDialog(const QWidget *, const QString &body, const QString &, std::function<void()>)
{
    qCInfo(lcApp).noquote() << "warning shown:" << body;
    tell(QStringLiteral("warningDialog"), body);
}

void playSound(const QString &asset)
{
    tell(QStringLiteral("sound"), asset);
}

bool isOnline()
{
    const QWidget *context = navigatorKey.currentContext();
    auto *network = context ? BlocProvider::of<NetworkCubit>(context) : nullptr;
    if (!network)
        return false;
    // With no connectivity monitor installed nothing will ever report a
    // connection: let the call go and fail on its own if it must.
    if (!NetworkCubit::monitor() && network->state() == QLatin1String("NetworkInitial"))
        return true;
    return !network->isDisconnected();
}

void setObserver(Observer o)
{
    observer() = std::move(o);
}

} // namespace Feedback
